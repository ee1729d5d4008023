#pragma once

#include "ui/FXClickButton.h"
#include "ui/FXComboBox.h"
#include "ui/ZnCircle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class XRDParameterList;
class ZnPluginExtAPI;
class ZnRiffbox;

/** The dice window's content (205 x 307): note count, key, template, style
    and velocity variation combos, the circle of the twelve pitch classes of
    the dice scale (C at the top, clockwise), the roll button and a close
    button. The background drags the window.

    The four bound combos write "R-Dice Numbers", "R-Dice Key", "R-Dice
    Style" and "R-Dice Vel Var" through the plug-in's GUI path. The template
    combo offers the chord shapes (ids 48..81) and scales (82..120) of the
    scale presets and "User" (122); a template is moved to the dice key,
    "User" changes no flag. The circle shows a copy of the riffbox's scale
    flags, reloaded before each paint (the audio thread's scale recording
    may change them); a click toggles one pitch class through the riffbox,
    which keeps the key's own pitch class on, and the template becomes
    "User".

    Roll runs the dice, calls onRolled (the page reloads) and gives the
    keyboard focus to the page. Close sends a change message: the page
    destroys the window. While it exists the riffbox's dice-panel-open flag
    is set.

    Threads: message thread only. Ownership: the riff page owns the panel
    (and the desktop window it is); the riffbox, the parameter list and the
    plug-in interface outlive it. */
class ZnRiffDicePanelV3 : public juce::Component,
                          public juce::ChangeListener,
                          public juce::Button::Listener,
                          public juce::ComboBox::Listener,
                          public juce::ChangeBroadcaster
{
public:
    static constexpr int panelWidth = 205;
    static constexpr int panelHeight = 307;
    static constexpr int userItemId = 122;
    static constexpr int firstTemplateId = 48;
    static constexpr int lastTemplateId = 120;
    /** Where the page shows the window: its top-left corner relative to the
        page's screen position. */
    static constexpr int offsetX = 500;
    static constexpr int offsetY = -249;

    static const juce::StringArray numberNames_;       // "1" .. "16", "Random"
    static const juce::StringArray styleNames_;        // "Default", "Blues", "Funk", "Metal", "Pop"
    static const juce::StringArray styleNamesGuitar_;  // "Arp1", "Arp2", "Strum1", "Strum2"
    static const juce::StringArray velVarNames_;       // "0", "5", .. "50"

    /** page: the riff page, the listener of the close message and the
        keyboard focus after a roll (may be null in tests). */
    ZnRiffDicePanelV3 (ZnRiffbox& riffbox, ZnPluginExtAPI* api, XRDParameterList& list, juce::Component* page);
    ~ZnRiffDicePanelV3() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    /** Shows the riffbox's dice scale again: the circle and the template
        (after a scale recording or a key change from elsewhere). */
    void refresh();

    /** Called after a roll changed the edited riff. */
    std::function<void()> onRolled;

    std::unique_ptr<FXComboBox> noteCountCombo;
    std::unique_ptr<FXComboBox> keyCombo;
    std::unique_ptr<FXComboBox> scaleCombo;
    std::unique_ptr<FXComboBox> styleCombo;
    std::unique_ptr<FXComboBox> velocityVariationCombo;
    std::unique_ptr<ZnCircle> scaleCircle;
    std::unique_ptr<FXClickButton> rollButton;
    std::unique_ptr<FXClickButton> closeButton;

private:
    /** Copies the riffbox's flags into the circle's copy. */
    void reloadFlags();
    /** Hands every pitch class the circle toggled to the riffbox. */
    void applyCircleToggles();

    juce::Image background;
    ZnRiffbox& riffbox;
    ZnPluginExtAPI* api;
    XRDParameterList& list;
    juce::Component* page;
    std::array<bool, 12> flags {};
    juce::ComponentDragger dragger;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnRiffDicePanelV3)
};
