#pragma once

#include "RunnerPlugFrame.h"
#include "RunnerScreen.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <string>

/** The plug-in's edit controller, connected to its component as a host
    connects them, and its editor view embedded in a window of the runner's
    own; the view's run loop is pumped only while the runner waits on it.

    close() takes everything down at once, with no event handled between the
    steps, as a host that closes the editor and unloads the plug-in in one go.
    Main thread only. */
class RunnerEditor
{
public:
    RunnerEditor (RunnerScreen& screen, RunnerPlugFrame& frame) : screen (screen), frame (frame) {}
    ~RunnerEditor() { close(); }

    /** Creates and connects the controller and shows its editor; "" or the
        step that failed. */
    std::string open (Steinberg::IPluginFactory& factory, Steinberg::Vst::IComponent& component,
                      Steinberg::FUnknown* hostContext);

    /** Opens the settings window by the editor's Settings button and closes
        it by the same button, which starts its fade-out; returns as soon as
        the window is gone, the fade still running. "" or what failed. */
    std::string openAndCloseSettings();

    /** The view removed and released, its window destroyed, the controller
        disconnected, terminated and released; nothing pumped in between. */
    void close();

private:
    RunnerScreen& screen;
    RunnerPlugFrame& frame;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::Vst::IConnectionPoint* componentPoint = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerPoint = nullptr;
    Steinberg::IPlugView* view = nullptr;
    RunnerScreen::WindowId window = 0;
    bool initialised = false;
};
