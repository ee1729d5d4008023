#pragma once

#include "riffbox/ZnRiffNote.h"
#include "ui/FXClickButton.h"

#include <functional>
#include <mutex>

/** The floating editor of one riff note's bend: up to four points on a grid
    of five levels (0..4) along the note (0..1), drawn at x = 34 + 340 p,
    y = 151 - 26 v. Which point may take a new level depends on the bend
    type; every point may slide along the note, keeping its order and a gap
    of more than 0.02 to its neighbours. Dragging the bottom strip moves the
    whole map. Edits the note in place and calls onChange after each edit;
    the close button sends a change message and the owner closes the map.
    Message thread only; the note must outlive the map. */
class ZnBendMap : public juce::Component, public juce::Button::Listener, public juce::ChangeBroadcaster
{
public:
    static constexpr float gridLeft = 34.0f;
    static constexpr float gridWidth = 340.0f;
    static constexpr int baselineY = 151;
    static constexpr int levelStep = 26;

    ZnBendMap (juce::Image background, ZnRiffNote& note);
    ~ZnBendMap() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    static float xOf (double position) { return gridLeft + gridWidth * (float) position; }
    static float yOf (int value) { return (float) (baselineY - levelStep * value); }

    juce::Image background;
    FXClickButton closeButton;
    ZnRiffNote& note;
    std::function<void()> onChange;
    /** Called at the release of a press that changed the points: one edit
        per drag, however many levels it crossed. */
    std::function<void()> onEditEnded;
    /** Set by the owner when the note may be replaced on another thread:
        returns the held lock under which the note is read for a paint or
        an input event, or an empty lock when the note is gone (the map then
        draws only its background and ignores input until the owner closes
        it). Unset: the note is always there. */
    std::function<std::unique_lock<std::recursive_mutex>()> lockNote;
    bool changedInPress = false;
    int selectedPoint = -1;
    bool moving = false;
    juce::ComponentDragger dragger;

private:
    /** Takes lockNote's lock into lock; false when the note may not be read. */
    bool noteReadable (std::unique_lock<std::recursive_mutex>& lock);
    /** Whether point k may take a new level under the note's bend type. */
    bool takesLevel (int k) const;

    JUCE_DECLARE_NON_COPYABLE (ZnBendMap)
};
