#pragma once

#include "ui/FXClickButton.h"
#include "ui/FXClickTextButton.h"

/** The message box of the white look: a 460 x 180 white panel with a grey
    title band, a blue "i" icon, the message in at most two lines, OK (and
    Cancel) and a close button. The title is only the window's name. Results:
    OK 1, Cancel 0, close button 1, Return 1, Escape 0. Created by
    ZnLookAndFeelWhite::createAlertWindow for every framework message box
    whose associated component carries the white look. Message thread only. */
class ZnAlertWindow : public juce::AlertWindow,
                      public juce::Button::Listener
{
public:
    /** The three button texts are not used: the buttons show the
        translations of "OK" and "Cancel". numButtons > 1 adds Cancel. */
    ZnAlertWindow (const juce::String& title, const juce::String& message,
                   const juce::String& button1Text, const juce::String& button2Text,
                   const juce::String& button3Text, juce::MessageBoxIconType iconType,
                   int numButtons, juce::Component* associatedComponent);
    ~ZnAlertWindow() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    void lookAndFeelChanged() override;
    void buttonClicked (juce::Button*) override;

    FXClickTextButton* getOkButton() const noexcept { return okButton.get(); }
    FXClickTextButton* getCancelButton() const noexcept { return cancelButton.get(); }
    FXClickButton* getCloseButton() const noexcept { return closeButton.get(); }
    const juce::String& getMessageText() const noexcept { return message; }

private:
    std::unique_ptr<FXClickTextButton> okButton;
    std::unique_ptr<FXClickTextButton> cancelButton;
    std::unique_ptr<FXClickButton> closeButton;
    juce::String message;
    juce::DropShadow shadow { juce::Colour (0xff000000), 10, { 0, 0 } };
    juce::Image icon;
    int numButtons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnAlertWindow)
};
