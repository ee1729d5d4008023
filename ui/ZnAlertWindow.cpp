/*
 * Builds, paints and answers a modal message box. The constructor creates the buttons and gives
 * each a command id, then sets the size so that resized() can place them. Clicks, and the keys
 * that trigger clicks, end in buttonClicked(), which passes the button's id to exitModalState() as
 * the result; Escape without a Cancel button ends the modal state directly. The window draws its
 * own panel and shadow, so it is made non-opaque.
 */
#include "ui/ZnAlertWindow.h"

#include "resources/BinaryDataCommon.h"
#include "ui/WhiteComponent.h"
#include "ui/ZnLookAndFeelV2.h"

namespace
{
// The null command manager means no command is invoked: the id is only stored on the button, for
// buttonClicked() to read back as the result.
void setUpBoxButton (juce::Button& b, int commandId)
{
    b.setWantsKeyboardFocus (true);
    b.setMouseClickGrabsKeyboardFocus (false);
    b.setCommandToTrigger (nullptr, commandId, false);
}
} // namespace

ZnAlertWindow::ZnAlertWindow (const juce::String& title, const juce::String& messageIn,
                              const juce::String&, const juce::String&, const juce::String&,
                              juce::MessageBoxIconType iconType, int numButtonsIn,
                              juce::Component* associatedComponent)
    : juce::AlertWindow (title, messageIn, iconType, associatedComponent),
      message (messageIn),
      numButtons (numButtonsIn)
{
    icon = juce::ImageCache::getFromMemory (BinaryDataCommon::temp_binary_data_474,
                                            BinaryDataCommon::temp_binary_data_474Size);
    setOpaque (false);
    // paint() draws the shadow inside the window bounds, so the window's own is switched off.
    setDropShadowEnabled (false);

    okButton = std::make_unique<FXClickTextButton> (this, BinaryDataCommon::temp_binary_data_538,
                                                    BinaryDataCommon::temp_binary_data_538Size);
    closeButton = std::make_unique<FXClickButton> (this, BinaryDataCommon::temp_binary_data_503,
                                                   BinaryDataCommon::temp_binary_data_503Size, true);
    closeButton->hoverImage = juce::ImageCache::getFromMemory (BinaryDataCommon::temp_binary_data_463,
                                                               BinaryDataCommon::temp_binary_data_463Size);
    addAndMakeVisible (*okButton);
    addAndMakeVisible (*closeButton);
    if (numButtons > 1)
    {
        cancelButton = std::make_unique<FXClickTextButton> (this, BinaryDataCommon::temp_binary_data_538,
                                                            BinaryDataCommon::temp_binary_data_538Size);
        addAndMakeVisible (*cancelButton);
    }

    setUpBoxButton (*okButton, 1);
    okButton->addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
    okButton->setButtonText (juce::translate ("OK"));
    okButton->setTextColour (juce::Colour (0xff3c3c3c));

    if (cancelButton != nullptr)
    {
        setUpBoxButton (*cancelButton, 0);
        cancelButton->addShortcut (juce::KeyPress (juce::KeyPress::escapeKey));
        cancelButton->setButtonText (juce::translate ("Cancel"));
        cancelButton->setTextColour (juce::Colour (0xff3c3c3c));
    }

    // Shares id 1 with OK, so a caller cannot tell the two apart.
    setUpBoxButton (*closeButton, 1);

    // Comes last: the resize it causes lays out the buttons, which must exist by then.
    setSize (460, 180);
}

ZnAlertWindow::~ZnAlertWindow()
{
    // Children go before the members that own them.
    removeAllChildren();
}

void ZnAlertWindow::paint (juce::Graphics& g)
{
    const int W = getWidth();
    const int H = getHeight();
    const auto panel = WhiteComponent::panelArea (W, H);
    // The shadow goes first so that the panel covers its inner part.
    shadow.drawForRectangle (g, panel);
    g.setColour (juce::Colour (0xfff6f6f6));
    g.fillRoundedRectangle (panel.toFloat(), 6.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe8e8e8), 0.0f, 1.0f,
                                             juce::Colour (0xffd0d0d0), 0.0f, 49.0f, false));
    g.fillPath (WhiteComponent::makeHeaderPath ((float) W));

    g.drawImageAt (icon, 21, 21);

    g.setFont (ZnLookAndFeelWhite::textFontInfo().getFont());
    g.setColour (ZnLookAndFeelWhite::textColour_);
    // At 460 x 180 the text box is 418 x 57 and ends at y 127, 11 pixels above the buttons.
    g.drawFittedText (message, 21, 70, W - 42, H - 123, juce::Justification::centred, 2);
}

void ZnAlertWindow::resized()
{
    const int W = getWidth();
    const int H = getHeight();
    if (okButton == nullptr)
        return;   // called by the base class before the buttons exist
    if (numButtons > 1 && cancelButton != nullptr)
    {
        okButton->setBounds (250, H - 42, 90, 20);
        cancelButton->setBounds (350, H - 42, 90, 20);
    }
    else
    {
        // A lone OK takes the right-hand place that Cancel has in the two-button layout.
        okButton->setBounds (350, H - 42, 90, 20);
    }
    closeButton->setBounds (W - 41, 23, 26, 26);
}

// triggerClick() posts the click, so the result arrives later, through buttonClicked().
bool ZnAlertWindow::keyPressed (const juce::KeyPress& key)
{
    if (okButton->isRegisteredForShortcut (key))
    {
        okButton->triggerClick();
        return true;
    }
    if (cancelButton != nullptr && cancelButton->isRegisteredForShortcut (key))
    {
        cancelButton->triggerClick();
        return true;
    }
    // Shortcuts compare modifiers too; testing the key code alone also accepts Return with, say,
    // Shift held.
    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        okButton->triggerClick();
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        exitModalState (0);
        return true;
    }
    return false;
}

void ZnAlertWindow::lookAndFeelChanged()
{
    const int flags = getLookAndFeel().getAlertBoxWindowFlags();
    setUsingNativeTitleBar ((flags & juce::ComponentPeer::windowHasTitleBar) != 0);
    // The constructor clears the opaque flag, so while that holds a look change does not bring the
    // window shadow back.
    setDropShadowEnabled (isOpaque() && (flags & juce::ComponentPeer::windowHasDropShadow) != 0);
}

void ZnAlertWindow::buttonClicked (juce::Button* button)
{
    exitModalState (button->getCommandID());
}
