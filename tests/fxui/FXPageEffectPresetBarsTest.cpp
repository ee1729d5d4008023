// Each effect view of the compressor, delay and reverb hosts the preset bar
// of its own kind at the bar's place.
#include "EQViewFixture.h"

#include "fxui/ZnCompUIV1.h"
#include "fxui/ZnDelayUIV1.h"
#include "fxui/ZnReverbUIV1.h"

using namespace eq_view_test;

// Bar pointers are collected from the three views once, up front, then each view's tab is clicked
// before its bar is checked, because isShowing also requires every parent to be visible. The kind,
// the bounds within the view and the direct parent are compared, so a bar of another kind or one
// placed in another view fails under its case's name.
TEST (FXPageEffectPresetBars, EachViewHostsTheBarOfItsKindAtItsPlace)
{
    SKIP_WITHOUT_DISPLAY();
    EQViewFixture f;
    struct Case { const char* name; int tab; PresetComponent* bar; PresetType kind; };
    const Case cases[] = {
        { "compressor", ZnFXPanelV1::compressor, f.page->getCompView().presetBar.get(), Compressor },
        { "delay", ZnFXPanelV1::delay, f.page->getDelayView().presetBar.get(), Echo },
        { "reverb", ZnFXPanelV1::reverb, f.page->getReverbView().presetBar.get(), Reverb },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_NE (c.bar, nullptr);
        f.click (f.page->getTabButton (c.tab), { 18, 17 });
        EXPECT_EQ (c.bar->kind_, c.kind);
        EXPECT_EQ (c.bar->getBounds(), juce::Rectangle<int> (10, 258, 241, 27));
        EXPECT_TRUE (c.bar->isShowing());
        EXPECT_EQ (c.bar->getParentComponent(), f.page->getView (c.tab));
    }
}
