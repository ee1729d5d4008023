// The effects page and the channel-equaliser windows built and destroyed
// with their OpenGL contexts attached while the audio thread renders with
// every view watching: no blocking call on the audio thread, nothing left
// behind (the AddressSanitizer runner repeats it).
#include "EditorFixture.h"
#include "RenderingThread.h"

#include "dsp/ZnFxModuleV1.h"
#include "editor/XRDMainPanel.h"
#include "editor/ZnFXPage.h"

using namespace editor_test;
using Page = Qel2AudioProcessorEditor::Page;

// Even cycles open the effects page, odd ones a channel-equaliser window from the main page; each
// waits for its OpenGL context before the editor is destroyed under the running audio thread.
TEST (EditorEffectsLifetime, FiftyPagesAndWindowsWithGLAttachedAndAudioRunning)
{
    SKIP_WITHOUT_DISPLAY();
    // The final 0 keeps a value already set in the environment. It is set before the first editor
    // opens so that Mesa finds it when the first context is created.
    setenv ("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    ScopedEditorRegistration registration;
    auto p = processor_test::makeReady();
    DisplayFlagsGuard flags (p->parameterList);
    p->parameterList.animationDisabled_ = true;
    for (int id : { FX_EQ_Toggle, FX_Bypassed, FX_ChannelEQ_1_Toggle, FX_ChannelEQ_2_Toggle })
        p->setParameterFromAudio (id, 1.0f);
    p->setNonRealtime (false);
    // Declared after the processor, so it is destroyed first and does not outlive what it renders.
    RenderingThread audio (*p);

    int attached = 0;
    for (int cycle = 0; cycle < 50; ++cycle)
    {
        p->parameterList.currentPage_ = cycle % 2 == 0 ? "fx" : "main";
        auto editor = openEditor (*p);
        ASSERT_NE (editor, nullptr);
        showOnDesktop (*editor);
        if (cycle % 2 == 0)
        {
            auto& page = editor->fxPanel_->page();
            // Cycles 2, 10 and 18 switch to the compressor, 6, 14 and 22 to the reverb; 0, 4 and 8
            // stay on the tab the page opened with.
            if (cycle % 4 == 2)
                clickChild (*editor, page.getTabButton (cycle % 8 == 2 ? ZnFXPanelV1::compressor : ZnFXPanelV1::reverb));
            if (UiTest::pumpUntil ([&page] { return page.getContext().isAttached() && page.renderedFrames() > 1; }, 4000))
                ++attached;
            // The main equaliser is expected to be watched exactly when its own tab is the one
            // shown.
            EXPECT_EQ (p->fxModule.mainEQ.watching.load(), page.currentPage() == ZnFXPanelV1::equaliser);
        }
        else
        {
            auto& main = *editor->mainPanel_;
            const int channel = (cycle / 2) % 2;
            clickChild (*editor, *main.channelEQButtons[(size_t) channel].get());
            auto* window = main.getChannelEQWindow (channel);
            ASSERT_NE (window, nullptr);
            if (UiTest::pumpUntil ([window] { return window->content.getContext().isAttached()
                                                     && window->content.programReady.load(); }, 4000))
                ++attached;
            // True for cycles 3, 9, 15 and so on; in the other odd cycles the window is still open
            // when the editor goes.
            if (cycle % 3 == 0)
                clickChild (*editor, *main.channelEQButtons[(size_t) channel].get());   // closed before the editor
        }
        editor.reset();
        UiTest::pumpMessages (5);
    }
    EXPECT_EQ (attached, 50) << "no OpenGL context came up (Mesa/GLX missing?)";
    EXPECT_GT (audio.blocks.load(), 0);
    EXPECT_FALSE (p->fxModule.mainEQ.watching.load());
    EXPECT_FALSE (p->fxModule.channelEQ1.watching.load());
    EXPECT_FALSE (p->fxModule.channelEQ2.watching.load());
}
