// The compressor, delay and reverb views watching their effects in a real
// editor with OpenGL attached while a host's audio thread renders notes:
// the meters, histories, echo rings and the response spectrum get their
// data, the views change their effects as a click would, and the real-time
// detector finds no allocation, lock, sleep or I/O in any rendered block.
#include "EditorFixture.h"
#include "RenderingThread.h"

#include "dsp/ZnFxModuleV1.h"
#include "editor/ZnFXPage.h"
#include "fxui/ZnCompUIV1.h"
#include "fxui/ZnDelayUIV1.h"
#include "fxui/ZnReverbUIV1.h"

#include <functional>

using namespace editor_test;

TEST (EditorEffectViewsRealTime, NoBlockingCallOnTheAudioThreadWhileTheViewsWatch)
{
    SKIP_WITHOUT_DISPLAY();
    if (! realtime_check::compiledIn)
        GTEST_SKIP() << "the real-time detector is compiled out in this runner";
    setenv ("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    ScopedEditorRegistration registration;
    auto p = processor_test::makeReady();
    DisplayFlagsGuard flags (p->parameterList);
    p->parameterList.animationDisabled_ = true;
    for (int id : { FX_Bypassed, FX_Comp_Toggle, FX_Delay_Toggle, FX_Delay_Activated1, FX_Delay_Enabled1, FX_Reverb_Toggle })
        p->setParameterFromAudio (id, 1.0f);
    p->setParameterFromAudio (FX_Comp_Thres, -40.0f);
    p->setNonRealtime (false);
    p->parameterList.currentPage_ = "fx";
    auto editor = openEditor (*p);
    ASSERT_NE (editor, nullptr);
    showOnDesktop (*editor);
    auto& page = editor->fxPanel_->page();
    ASSERT_TRUE (UiTest::pumpUntil ([&page] { return page.getContext().isAttached() && page.renderedFrames() > 1; }, UiTest::glStartTimeoutMs))
        << "no OpenGL context came up (Mesa/GLX missing?)";

    realtime_check::reset();
    RenderingThread audio (*p);
    auto& comp = page.getCompView();
    auto& delay = page.getDelayView();
    auto& reverb = page.getReverbView();

    // Each view: its tab, when it has data from the audio side, and a change
    // made from the screen while the blocks run (one of them reshapes and
    // republishes the reverb's response).
    struct View
    {
        const char* name;
        int tab;
        std::function<bool()> watching, hasData;
        int changedId;
        float changes[3];
    };
    const View views[] = {
        { "compressor", ZnFXPanelV1::compressor, [&] { return comp.isWatching() && p->fxModule.compressor.history.watching.load(); },
          [&] { return comp.inMeter.level1 > -60.0f && comp.newestValues()[1] > -60.0f; }, FX_Comp_Thres, { -30.0f, -20.0f, -35.0f } },
        { "delay", ZnFXPanelV1::delay, [&] { return delay.isWatching() && p->fxModule.delay.history.watching.load(); },
          [&] { return delay.inMeter.level1 > -60.0f && ! delay.isIdle(); }, FX_Delay_Send, { -6.0f, 0.0f, -3.0f } },
        { "reverb", ZnFXPanelV1::reverb, [&] { return reverb.isWatching() && p->fxModule.reverb.watching.load(); },
          [&] { return reverb.inMeter.level1 > -60.0f; }, FX_Reverb_Size, { 70.0f, 120.0f, 90.0f } },
    };
    for (const auto& v : views)
    {
        SCOPED_TRACE (v.name);
        clickChild (*editor, page.getTabButton (v.tab));
        EXPECT_TRUE (UiTest::pumpUntil (v.watching, 3000)) << "watching";
        const int blocksBefore = audio.blocks.load();
        const int framesBefore = page.renderedFrames();
        EXPECT_TRUE (UiTest::pumpUntil (v.hasData, 5000)) << "no data reached the view";
        for (float value : v.changes)
        {
            p->setParameterFromGUI (v.changedId, value, nullptr);
            UiTest::pumpMessages (100);
        }
        EXPECT_TRUE (v.watching());
        EXPECT_GT (audio.blocks.load() - blocksBefore, 10) << "blocks rendered while the view watched";
        EXPECT_GT (page.renderedFrames() - framesBefore, 2) << "frames drawn while the view watched";
    }
    const auto published = p->fxModule.reverb.getPublishedIR();
    ASSERT_NE (published, nullptr);
    EXPECT_EQ (published->type, (int) p->parameterList.getParameter (FX_Reverb_IRType));
    EXPECT_TRUE (realtime_check::noViolation());
    editor.reset();
    UiTest::pumpMessages (5);
}
