#pragma once

#include "ui/DraggableComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class XRDParameterList;
class ZnPluginExtAPI;
class ZnPluginController;

/** The ground of every settings page: a plain component placed by the
    settings window, which a press on its empty area drags (the window is the
    drag target). It paints its groups' frames and captions in the white look
    and writes options to the settings store.

    For the parameter-bound sliders and value boxes on a page it is the
    listener: a value change goes through the processor's setParameterFromGUI
    with the control as sender, a drag is one host gesture (the parameter
    list ignores ids it does not publish). It is a change listener of its
    value boxes and ignores their messages.

    Message thread only. api, list and controller are not owned and outlive
    the page; any of them may be null (nothing is then sent or raised). */
class ZnSettingsPage : public DraggableComponent, public juce::Slider::Listener, public juce::ChangeListener
{
public:
    /** The bounds of every page in the window, except the System page's. */
    static constexpr int pageX = 11, pageY = 60, pageWidth = 598, pageHeight = 493;
    /** Frames of the bar sliders' image strip. */
    static constexpr int barFrames = 96;
    /** The light grey of the group frames. */
    static constexpr juce::uint32 frameColour = 0xffd4d4d4;

    ZnSettingsPage (juce::Component* dragTarget, ZnPluginExtAPI* api, XRDParameterList* list,
                    ZnPluginController* controller = nullptr);
    ~ZnSettingsPage() override;

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

    /** One option of the settings store, section "info", this product:
        written at once; nothing is stored when the settings file is missing. */
    static void writeOption (const juce::String& key, const juce::String& value);
    /** "true" or "false". */
    static juce::String switchText (bool on) { return on ? "true" : "false"; }

    /** A rounded group frame (corner 3, line 1) in the frame colour. */
    static void drawFrame (juce::Graphics&, juce::Rectangle<float> area);
    /** Sets the caption colour and the white look's text font of the
        language in use. */
    static void useCaptionFont (juce::Graphics&);
    /** The translation of key in area, vertically centred, shortened with an
        ellipsis (justification left unless given). */
    static void drawCaption (juce::Graphics&, const char* key, juce::Rectangle<int> area,
                             juce::Justification justification = juce::Justification::centredLeft);

    /** One caption of a page's table: its key, area and alignment, and the
        control its area reaches under, if any. */
    struct Caption
    {
        const char* key;
        juce::Rectangle<int> area;
        juce::Justification justification = juce::Justification::centredLeft;
        const juce::Component* control = nullptr;
    };
    /** Pixels between a caption's room and the control beside it. */
    static constexpr int captionGap = 4;
    /** Smallest height the caption font shrinks to; a longer text is then
        shortened with an ellipsis. */
    static constexpr float smallestCaptionHeight = 9.0f;
    /** The captions in the caption font. A caption with a control has the
        room up to captionGap pixels before the control's left edge; when its
        text is wider than that, it is drawn in a smaller size of the same
        face, so that the controls of a page stay in line whatever their
        captions' length. */
    static void drawCaptions (juce::Graphics&, std::initializer_list<Caption> captions);

    /** One control and its bounds in the page. */
    struct Placement
    {
        juce::Component& control;
        juce::Rectangle<int> bounds;
    };
    static void place (std::initializer_list<Placement> placements);

protected:
    /** Sets a parameter from a switch: +1 when on, -1 when off, never 0. */
    void sendSwitch (int id, bool on, class ZnAutomationControl* sender);
    /** Raises GUI update flag n of the controller (handled on its next tick). */
    void raiseFlag (int n);
    /** Adds the controls as visible children, in order. */
    void addAll (std::initializer_list<juce::Component*> controls);

    ZnPluginExtAPI* api;
    XRDParameterList* list;
    ZnPluginController* controller;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnSettingsPage)
};
