/*
 * Runs a tabbed settings window: it swaps the visible page, lays out and paints the frame, and
 * handles closing. One index ties together a row of tabRows, a button in tabs and an entry in
 * pages, so a click on button i shows page i. The constructor adds the pages hidden, creates the
 * buttons and then toggles the first one, so the opening page is shown by the same buttonClicked
 * code as later ones. Both ways of closing end in closeRequested.
 */
#include "settings/ZnSettingsPanelV1.h"

#include "parameters/LocalParameters.h"
#include "resources/BinaryDataCommon.h"
#include "ui/ZnLookAndFeelV2.h"

namespace
{
using namespace BinaryDataCommon;

struct Tab
{
    const char* tooltipKey;
    const char* data;
    int size;
};
// Row order must match the pages array in the constructor's initialiser list; only the shared
// index links a tooltip and its image data to a page.
const Tab tabRows[ZnSettingsPanelV1::numPages] {
    { "System", temp_binary_data_560, temp_binary_data_560Size },
    { "MIDI", temp_binary_data_557, temp_binary_data_557Size },
    { "Sample", temp_binary_data_559, temp_binary_data_559Size },
    { "Riffbox", temp_binary_data_558, temp_binary_data_558Size },
    { "Display", temp_binary_data_555, temp_binary_data_555Size },
    { "About", temp_binary_data_553, temp_binary_data_553Size },
};
} // namespace

ZnSettingsPanelV1::ZnSettingsPanelV1 (ZnPluginExtAPI* api, XRDParameterList* list, ZnInstrument* instrument,
                                      ZnPluginController* controller, ZnUpdateCheck* updateCheck)
    : WhiteComponent (nullptr, false),
      systemPage (this, api, list, instrument),
      midiPage (this, api, list, instrument),
      samplePage (this, api, list, instrument),
      riffboxPage (this, api, list, controller),
      displayPage (this, api, list, controller),
      aboutPage (this, updateCheck),
      closeButton (this, temp_binary_data_503, temp_binary_data_503Size, true),
      pages { &systemPage, &midiPage, &samplePage, &riffboxPage, &displayPage, &aboutPage }
{
    setName ("Settings");
    setLookAndFeel (&ZnLookAndFeelWhite::getDefault());
    icon = juce::ImageCache::getFromMemory (temp_binary_data_477, temp_binary_data_477Size);

    // addChildComponent, unlike addAndMakeVisible, leaves a page hidden until buttonClicked shows
    // it.
    for (int i = 0; i < numPages; ++i)
        addChildComponent (page (i));
    // Set before the first toggle so that buttonClicked has a page to hide.
    current = &systemPage;

    for (int i = 0; i < numPages; ++i)
    {
        auto& tab = tabs[(size_t) i];
        tab = std::make_unique<ZnStateButton> (this, tabRows[i].data, tabRows[i].size, nullptr, -1, nullptr,
                                               juce::String(), false);
        tab->setTooltip (juce::translate (tabRows[i].tooltipKey));
        tab->setRadioGroupId (tabRadioGroup);
        addAndMakeVisible (*tab);
    }
    tabs[0]->setToggleState (true, juce::sendNotificationSync);   // shows the System page

    closeButton.hoverImage = juce::ImageCache::getFromMemory (temp_binary_data_463, temp_binary_data_463Size);
    addAndMakeVisible (closeButton);

    if (list != nullptr)
        setAlwaysOnTop (list->dialogsOnTop_);
    // Must follow the tab loop: the size change runs resized, which dereferences each entry of
    // tabs.
    setSize (width, height);
}

ZnSettingsPanelV1::~ZnSettingsPanelV1()
{
    setLookAndFeel (nullptr);
}

juce::Component* ZnSettingsPanelV1::page (int index) const noexcept
{
    return index >= 0 && index < numPages ? pages[(size_t) index] : nullptr;
}

void ZnSettingsPanelV1::resized()
{
    WhiteComponent::resized();
    // The last tab, i = 5, spans x 129 + 47 * 5 = 364 to 391.
    for (int i = 0; i < numPages; ++i)
        tabs[(size_t) i]->setBounds (tabX + tabStep * i, tabY, tabSize, tabSize);
    closeButton.setBounds (closeBounds);
    systemPage.setBounds (ZnSettingsPage::pageX, ZnSettingsPage::pageY, ZnSettingsPage::pageWidth, SystemPage::height);
    // Starts at 1 because the System page, index 0, has a height of its own.
    for (int i = 1; i < numPages; ++i)
        page (i)->setBounds (ZnSettingsPage::pageX, ZnSettingsPage::pageY, ZnSettingsPage::pageWidth,
                             ZnSettingsPage::pageHeight);
}

void ZnSettingsPanelV1::paint (juce::Graphics& g)
{
    WhiteComponent::paint (g);
    const auto system = systemPage.getBounds();
    g.setColour (juce::Colours::white);
    g.fillRect (system.getX(), system.getBottom(), system.getWidth(), 1);
    g.drawImageAt (icon, 22, 21);
    g.setColour (ZnLookAndFeelWhite::titleColour_);
    g.setFont ((ZnLookAndFeelWhite::isChinese() ? ZnLookAndFeelWhite::titleCNFontInfo_
                                                 : ZnLookAndFeelWhite::titleENFontInfo_).getFont());
    g.drawText (juce::translate ("Settings"), juce::Rectangle<int> (59, 26, 200, 16), juce::Justification::centredLeft,
                true);
}

void ZnSettingsPanelV1::buttonClicked (juce::Button* b)
{
    if (b == &closeButton)
    {
        closeRequested();
        return;
    }
    for (int i = 0; i < numPages; ++i)
    {
        if (b != tabs[(size_t) i].get())
            continue;
        // Hiding comes first, so a click on the tab already shown still ends with its page
        // visible.
        if (current != nullptr)
            current->setVisible (false);
        current = page (i);
        current->setVisible (true);
    }
}

void ZnSettingsPanelV1::userTriedToCloseWindow()
{
    closeRequested();
}

// Can run inside the close button's own callback. The change message is delivered later by the
// message loop, so a listener may delete the window without destroying the button in mid-call.
void ZnSettingsPanelV1::closeRequested()
{
    setVisible (false);
    sendChangeMessage();
}
