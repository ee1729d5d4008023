// The effects page opened and closed on each of its compressor, delay and
// reverb views, with OpenGL attached and every effect on and watched while
// the audio thread renders: the views stop their feeds when they go, no
// blocking call reaches the audio thread, and the AddressSanitizer runner
// repeats it for memory errors.
#include "EditorFixture.h"
#include "RenderingThread.h"

#include "dsp/ZnFxModuleV1.h"
#include "editor/ZnFXPage.h"
#include "fxui/ZnCompUIV1.h"
#include "fxui/ZnDelayUIV1.h"
#include "fxui/ZnReverbUIV1.h"

using namespace editor_test;

TEST (EditorEffectViewsLifetime, FiftyPagesOnTheCompressorDelayAndReverbWithGLAndAudio)
{
    SKIP_WITHOUT_DISPLAY();
    setenv ("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    ScopedEditorRegistration registration;
    auto p = processor_test::makeReady();
    DisplayFlagsGuard flags (p->parameterList);
    p->parameterList.animationDisabled_ = true;
    for (int id : { FX_Bypassed, FX_Comp_Toggle, FX_Delay_Toggle, FX_Reverb_Toggle })
        p->setParameterFromAudio (id, 1.0f);
    p->setNonRealtime (false);
    RenderingThread audio (*p);
    auto& rack = p->fxModule;

    const int views[] = { ZnFXPanelV1::compressor, ZnFXPanelV1::delay, ZnFXPanelV1::reverb };
    int attached = 0, watched = 0;
    for (int cycle = 0; cycle < 50; ++cycle)
    {
        p->parameterList.currentPage_ = "fx";
        auto editor = openEditor (*p);
        ASSERT_NE (editor, nullptr);
        showOnDesktop (*editor);
        auto& page = editor->fxPanel_->page();
        const int view = views[cycle % 3];
        if (page.currentPage() != view)
            clickChild (*editor, page.getTabButton (view));
        if (UiTest::pumpUntil ([&page] { return page.getContext().isAttached() && page.renderedFrames() > 1; }, 4000))
            ++attached;
        const bool watching[] = { rack.compressor.history.watching.load(), rack.delay.history.watching.load(),
                                  rack.reverb.watching.load() };
        if (watching[cycle % 3])
            ++watched;
        if (cycle % 5 == 0)
            UiTest::pumpMessages (60);   // a few timer ticks with the feeds running
        editor.reset();
        UiTest::pumpMessages (5);
        EXPECT_FALSE (rack.compressor.history.watching.load() || rack.delay.history.watching.load()
                      || rack.reverb.watching.load()) << "a closed page watches nothing";
    }
    EXPECT_EQ (attached, 50) << "no OpenGL context came up (Mesa/GLX missing?)";
    EXPECT_EQ (watched, 50);
    EXPECT_GT (audio.blocks.load(), 0);
}
