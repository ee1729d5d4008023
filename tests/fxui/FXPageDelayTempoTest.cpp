// The delay view's tempo box inside a real editor: with sync on it shows
// the host tempo, and a host tempo change reaches it at the controller's
// next update.
#include "FXPageFixture.h"

#include "foundation/XRDParametersEnum.h"
#include "fxui/ZnDelayUIV1.h"

using namespace fx_page_test;

TEST_F (FXPageTest, TheDelayTempoBoxFollowsTheHostTempoWhileSynced)
{
    SKIP_WITHOUT_DISPLAY();
    openOnEffects();
    ASSERT_NE (editor, nullptr);
    clickTab (ZnFXPanelV1::delay);
    auto& v = page().getDelayView();
    ASSERT_TRUE (v.isVisible());

    p->updateBpm (140.0, 4);
    p->controller.applyHostTempo();
    poll();
    if (! v.bpmSyncButton.getToggleState())
        editor_test::clickChild (*editor, v.bpmSyncButton);
    ASSERT_TRUE (v.bpmSyncButton.getToggleState());
    EXPECT_EQ (v.bpmText.getValue(), 140.0);
    EXPECT_FALSE (v.bpmText.active) << "read-only while synced";

    p->updateBpm (96.0, 4);
    p->controller.applyHostTempo();
    EXPECT_EQ (v.bpmText.getValue(), 140.0) << "not before the update";
    poll();
    EXPECT_EQ (v.bpmText.getValue(), 96.0);

    // Unsynced, the box shows the delay's own tempo and a host change leaves it.
    editor_test::clickChild (*editor, v.bpmSyncButton);
    const double own = p->parameterList.getParameter (ZnDelayUIV1::bpmId);
    EXPECT_EQ (v.bpmText.getValue(), own);
    p->updateBpm (170.0, 4);
    p->controller.applyHostTempo();
    poll();
    EXPECT_EQ (v.bpmText.getValue(), own);
}
