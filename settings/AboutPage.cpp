/*
 * Draws the credits page and connects its buttons to addresses kept in the settings store. Two
 * tables, one of images and one of keys and bounds, are read with the same index to build, place
 * and answer the link buttons. The constructor shows whatever the update check already knows and,
 * if the check is not done, starts it with a callback that hops to the message thread. Both paths
 * end in showUpdateAnswer, which sets the state a click on the notice depends on.
 */
#include "settings/AboutPage.h"

#include "foundation/LocalAppInfo.h"
#include "foundation/ZnProperty.h"
#include "plugin/ZnUpdateCheck.h"
#include "resources/BinaryDataCommon.h"
#include "settings/ZnUrlOpener.h"
#include "ui/ZnLookAndFeelV2.h"

namespace
{
using namespace BinaryDataCommon;

struct LinkImage
{
    const char* data;
    int size;
    bool hover;
};
// Row i belongs to row i of AboutPage::links, and the constructor uses one index for both, so the
// two tables must keep the same order and length. The last row has no hover image.
const LinkImage linkImages[] {
    { temp_binary_data_547, temp_binary_data_547Size, true },
    { temp_binary_data_550, temp_binary_data_550Size, true },
    { temp_binary_data_552, temp_binary_data_552Size, true },
    { temp_binary_data_551, temp_binary_data_551Size, true },
    { temp_binary_data_548, temp_binary_data_548Size, true },
    { temp_binary_data_549, temp_binary_data_549Size, false },
};
} // namespace

const std::array<AboutPage::Link, 6> AboutPage::links { {
    { "FacebookURL", "FBPage", { 377, 329, 26, 26 } },
    { "SoundCloudURL", "SCPage", { 417, 329, 26, 26 } },
    { "YouTubeURL", "YTPage", { 457, 329, 26, 26 } },
    { "TwitterURL", "TwPage", { 497, 329, 26, 26 } },
    { "ForumURL", "KVRPage", { 537, 329, 26, 26 } },
    { "WebURL", "ZnPage", { 454, 364, 107, 31 } },
} };

AboutPage::UpgradeButton::UpgradeButton()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void AboutPage::UpgradeButton::paintButton (juce::Graphics& g, bool isMouseOver, bool)
{
    if (getButtonText().isEmpty())
        return;
    g.setFont (getLookAndFeel().getTextButtonFont (*this, getHeight()));
    // The hover colour differs only in its alpha, 0xbf or 191 of 255, which is about 75 percent
    // opacity.
    g.setColour (juce::Colour (isMouseOver ? hoverColour : colour));
    // The text is also passed as the fallback, so a text without a translation entry is drawn
    // unchanged.
    g.drawText (juce::translate (getButtonText(), getButtonText()), getLocalBounds(),
                juce::Justification::centredLeft, false);
}

AboutPage::AboutPage (juce::Component* dragTarget, ZnUpdateCheck* updateCheck)
    : ZnSettingsPage (dragTarget, nullptr, nullptr)
{
    for (size_t i = 0; i < links.size(); ++i)
    {
        const auto& image = linkImages[i];
        auto& button = linkButtons[i];
        button = std::make_unique<FXClickButton> (this, image.data, image.size, image.hover);
        if (image.hover)
            button->hoverImage = juce::ImageCache::getFromMemory (temp_binary_data_463, temp_binary_data_463Size);
        button->setTooltip (juce::translate (links[i].tooltipKey));
        addAndMakeVisible (*button);
    }
    addAndMakeVisible (upgradeButton);

    // Gives the notice a text in every case; without a finished check it starts as "no update".
    showUpdateAnswer (updateCheck != nullptr && updateCheck->isDone() && updateCheck->needUpdate());
    if (updateCheck != nullptr && ! updateCheck->isDone())
    {
        // The answer comes on the check's worker thread; the page may be
        // gone by the time the message thread gets it.
        juce::Component::SafePointer<AboutPage> page (this);
        updateCheck->start ([page] (bool needUpdate)
        {
            // The pointer is tested inside the posted call, on the thread that deletes components,
            // so the page cannot vanish between the test and the use.
            juce::MessageManager::callAsync ([page, needUpdate]
            {
                if (page != nullptr)
                    page->showUpdateAnswer (needUpdate);
            });
        });
    }
    // Comes last because a size change calls resized() at once, and that dereferences every link
    // button.
    setSize (pageWidth, pageHeight);
}

AboutPage::~AboutPage() = default;

// Can be called again with a different answer. The listener is taken off first and put back only
// for an available update, so the notice follows the latest answer; removing a listener that was
// not registered does no harm.
void AboutPage::showUpdateAnswer (bool needUpdate)
{
    updateAvailable = needUpdate;
    upgradeButton.removeListener (this);
    if (needUpdate)
        upgradeButton.addListener (this);
    upgradeButton.setButtonText (juce::translate (needUpdate ? "NeedUpdate" : "AlreadyUpdate"));
    upgradeButton.repaint();
}

void AboutPage::resized()
{
    for (size_t i = 0; i < links.size(); ++i)
        linkButtons[i]->setBounds (links[i].bounds);
    upgradeButton.setBounds (188, 59, 150, 16);
}

void AboutPage::paint (juce::Graphics& g)
{
    drawFrame (g, { 17.5f, 16.5f, 543.0f, 71.0f });
    drawFrame (g, { 17.5f, 105.5f, 543.0f, 191.0f });
    const auto right = juce::Justification::centredRight;
    drawCaptions (g, {
        { "VerNum", { 23, 52, 110, 30 }, right },
        { "ProducedBy", { 23, 111, 110, 30 }, right },
        { "ProducedStaff", { 150, 111, 500, 30 } },
        { "ProgramBy", { 23, 141, 110, 30 }, right },
        { "ProgramStaff", { 150, 141, 500, 30 } },
        { "SampledBy", { 23, 171, 110, 30 }, right },
        { "SampleStaffRYW", { 150, 171, 500, 30 } },
        { "ArtDesignBy", { 23, 201, 110, 30 }, right },
        { "ProducedStaff", { 150, 201, 500, 30 } },
        { "RecordBy", { 23, 231, 110, 30 }, right },
        { "RecordStaffRYW", { 150, 231, 500, 30 } },
        { "CopyRightAt", { 261, 411, 300, 16 }, right },
    });
    // Starts at x = 150, 17 pixels after the right-aligned "VerNum" caption ends at 133, and uses
    // the font and colour g holds at this point.
    g.drawText (version, juce::Rectangle<int> (150, 52, 110, 30), juce::Justification::centredLeft, true);
}

juce::String AboutPage::storedAddress (const char* key)
{
    const auto text = ZnProperty::readKey ("info", LocalAppInfo::getInstance().getAppName(), key).toString();
    // A text containing "NotFound" counts as a failed read and becomes empty.
    return text.contains ("NotFound") ? juce::String() : text.trim();
}

void AboutPage::buttonClicked (juce::Button* b)
{
    if (b == &upgradeButton)
    {
        if (updateAvailable)
            ZnUrlOpener::open (storedAddress (accountKey));
        return;
    }
    for (size_t i = 0; i < links.size(); ++i)
        if (b == linkButtons[i].get())
            ZnUrlOpener::open (storedAddress (links[i].addressKey));
}
