// The names drawn into the main page's pictures sit beside the controls they
// name and under none of the page's children.
#include "MainPanelFixture.h"

#include "../../tools/ui-art/ArtCaptions.h"

using namespace main_panel_test;

TEST (MainPanelCaptions, EachNameSitsBesideItsControlAndUnderNoChild)
{
    SKIP_WITHOUT_DISPLAY();
    MainPanelFixture f;
    auto& page = f.page();
    const juce::Rectangle<int> plate (ArtCaptions::plateX, ArtCaptions::plateY, 716, 86);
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
        for (auto* child : page.getChildren())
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
