// Value and combo boxes show plain text at rest; the page backgrounds around
// them draw their resting outlines: the riff page's tool row and the tab
// page's track box.
#include "RiffPageFixture.h"
#include "TabPageFixture.h"

#include "resources/BinaryDataCommon.h"
#include "ui/RestingOutline.h"

namespace
{
juce::Image pageImage (const char* data, int size) { return juce::ImageCache::getFromMemory (data, size); }
} // namespace

TEST_F (RiffPage, TheToolRowsBoxesHaveTheirRestingOutlineInThePageBackground)
{
    const auto background = pageImage (BinaryDataCommon::temp_binary_data_490, BinaryDataCommon::temp_binary_data_490Size);
    const std::pair<const char*, juce::Component*> boxes[] = {
        { "insert velocity", &page->insertVelocityTextSlider }, { "riff tempo", &page->riffBpmTextSlider },
        { "time signature", &page->timeSignatureCombo },        { "quantize", &page->quantizeCombo },
    };
    for (const auto& [name, box] : boxes)
        EXPECT_TRUE (UiTest::showsRestingOutline (background, box->getBounds())) << name << " " << box->getBounds().toString();
}

TEST_F (TabPage, TheTrackBoxHasItsRestingOutlineInThePageBackground)
{
    const auto background = pageImage (BinaryDataCommon::temp_binary_data_616, BinaryDataCommon::temp_binary_data_616Size);
    EXPECT_TRUE (UiTest::showsRestingOutline (background, page->trackBox.getBounds())) << page->trackBox.getBounds().toString();
}
