#pragma once

#include "settings/ZnSettingsPage.h"
#include "ui/ZnSimpleComboBox.h"
#include "ui/ZnSimpleStateButton.h"

/** The Display page: dialogs on top, disable animation, disable OpenGL,
    disable tooltips and the keyboard skin. Each is written to the settings
    store at once ("DlgAlwaysOnTop", "AnimationEnabled", "GLEnabled",
    "TooltipEnabled" with the inverse of their box, "KBSkin" with the chosen
    name); all but "GLEnabled" are mirrored into the parameter list, which
    the editor reads. Dialogs on top applies to the settings window at once
    and, through GUI update flag 12, to the other open windows; tooltips
    through flag 13 and the skin through flag 1, at the controller's next
    tick. "GLEnabled" is read from the store by this page and changes only
    editors opened later.

    Message thread only. api, list and controller are not owned and outlive
    the page. */
class DisplayPage : public ZnSettingsPage, public juce::Button::Listener, public juce::ComboBox::Listener
{
public:
    static constexpr const char* dialogsOnTopTooltip = "Set if pop up windows are always on top";

    DisplayPage (juce::Component* dragTarget, ZnPluginExtAPI* api, XRDParameterList* list, ZnPluginController* controller);
    ~DisplayPage() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    ZnSimpleStateButton dialogsOnTopBox;
    ZnSimpleStateButton disableAnimationBox;
    ZnSimpleStateButton disableTooltipsBox;
    ZnSimpleComboBox keyboardSkinBox;
    ZnSimpleStateButton disableOpenGLBox;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DisplayPage)
};
