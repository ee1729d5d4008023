#pragma once

#include "editor/ZnOpenGLPage.h"
#include "fxui/FXPanelWrapped.h"

/** The effects page with the editor's OpenGL switch: the switch reaches the
    page inside the frame, and the calls are counted so that the editor's
    switching can be followed. Message thread only. */
class ZnFXPage : public FXPanelWrapped, public ZnOpenGLPage
{
public:
    using FXPanelWrapped::FXPanelWrapped;
    ~ZnFXPage() override = default;

    void enableOpenGL() override
    {
        ++enableCalls;
        page().enableOpenGL();
    }

    void disableOpenGL() override
    {
        ++disableCalls;
        page().disableOpenGL();
    }

    int enableCalls = 0;
    int disableCalls = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnFXPage)
};
