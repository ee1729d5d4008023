// The main page's pictures and the children over them: the names drawn into
// the pictures sit beside the controls they name and under none of the
// page's children, and the control plate holds the controls placed on it.
#include "MainPanelFixture.h"

#include "../../tools/ui-art/ArtCaptions.h"
#include "ui/CatalogueArt.h"

#include <optional>

using namespace main_panel_test;

namespace
{
/** The main page, and where it draws its control plate at the plate image's
    own size. */
struct MainPanelCaptions : ::testing::Test
{
    void SetUp() override
    {
        SKIP_WITHOUT_DISPLAY();
        fixture.emplace();
        plate = page().controlPlateImage.getBounds().withPosition (ArtCaptions::plateX, ArtCaptions::plateY);
        ASSERT_FALSE (plate.isEmpty());
    }

    XRDMainPanel& page() { return fixture->page(); }

    std::optional<MainPanelFixture> fixture;
    juce::Rectangle<int> plate;
};
} // namespace

TEST_F (MainPanelCaptions, EachNameSitsBesideItsControlAndUnderNoChild)
{
    int checked = 0;
    for (const auto& c : ArtCaptions::table)
    {
        const juce::String symbol (c.symbol);
        if (symbol != "temp_binary_data_432" && symbol != "temp_binary_data_433")
            continue;
        SCOPED_TRACE (c.text);
        ++checked;
        const juce::Rectangle<int> box (c.x, c.y, c.w, c.h);
        if (symbol == "temp_binary_data_433")
        {
            EXPECT_TRUE (plate.contains (box)) << "drawn outside the control plate";
        }
        bool beside = false;
        for (auto* child : page().getChildren())
        {
            EXPECT_FALSE (child->getBounds().intersects (box)) << "hidden under " << child->getBounds().toString();
            auto* binding = dynamic_cast<ZnAutomationControl*> (child);
            if (binding == nullptr || binding->paramList_ == nullptr || binding->paramId_ != c.parameterId)
                continue;
            const auto b = child->getBounds();
            const int gap = box.getBottom() <= b.getY() ? b.getY() - box.getBottom() : box.getY() - b.getBottom();
            beside = beside || (b.getX() <= box.getCentreX() && box.getCentreX() < b.getRight() && gap >= 0 && gap <= 20);
        }
        EXPECT_TRUE (beside) << "no control of parameter " << c.parameterId << " next to " << box.toString();
    }
    EXPECT_GT (checked, 0);
}

// The page's pictures hold what lies on them, each inside an inset section
// (its 1-pixel border excluded): the background's upper section holds the
// control plate, and the plate's section every control that reaches onto the
// plate, so no fader fill or button hangs over a border.
TEST_F (MainPanelCaptions, ThePlateAndItsSectionHoldWhatLiesOnThem)
{
    EXPECT_TRUE (UiTest::insetHolding (UiTest::artOf ("temp_binary_data_432"), plate, {}).has_value())
        << "the background has no section around the plate " << plate.toString();

    const auto plateArt = UiTest::artOf ("temp_binary_data_433");
    int onPlate = 0;
    for (auto* child : page().getChildren())
    {
        const auto b = child->getBounds();
        if (! child->isVisible() || ! b.intersects (plate))
            continue;
        ++onPlate;
        EXPECT_TRUE (UiTest::insetHolding (plateArt, b, plate.getPosition()).has_value())
            << b.toString() << " runs past the plate's section";
    }
    // four mixer faders, their six buttons, four knobs, the buzz and capo-logic
    // switches and four gain faders
    EXPECT_EQ (onPlate, 20);
}
