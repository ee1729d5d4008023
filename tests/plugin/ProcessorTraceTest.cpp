// Tracing on, with host automation of the equaliser and the reverb arriving
// on the audio thread: every trace line is written by a control thread.
#include "ProcessorFixture.h"
#include "foundation/ZnTrace.h"
#include "foundation/XRDParametersEnum.h"

#include <algorithm>
#include <thread>

using namespace processor_test;

TEST (ProcessorTrace, NoLineIsWrittenFromTheAudioThread)
{
    auto p = makeReady();
    p->setNonRealtime (false);   // offline, the rendering thread does the effects work before its block
    p->setParameterFromGUI (FX_EQ_Toggle, 1.0f, nullptr);
    p->setParameterFromGUI (FX_Reverb_Toggle, 1.0f, nullptr);

    std::vector<juce::String> fromAudio, fromControl;
    const ZnTrace::ScopedOverride tracing (true, [&] (const juce::String& line)
                                           { (p->parameterList.audioThreads_.isAudioThread() ? fromAudio : fromControl).push_back (line); });
    auto audioThread = [&p] (auto&& automation)
    {
        std::thread audio ([&]
        {
            p->parameterList.audioThreads_.enter();
            automation();
            playNote (*p, 40, 40);   // long enough for the equaliser's crossfade to end
        });
        audio.join();
    };

    audioThread ([&p]
    {
        p->setParameterFromAudio (FX_EQ_FilterType1, 1.0f);
        p->setParameterFromAudio (FX_EQ_Gain1, 6.0f);
        p->setParameterFromAudio (FX_Reverb_PreDelay, 40.0f);
    });
    EXPECT_GE (p->parameterList.drainDeferredChanges(), 3);
    audioThread ([] {});              // the switch the drain started ends in these blocks
    p->fxModule.mainEQ.flushAudioLines();

    EXPECT_TRUE (fromAudio.empty()) << fromAudio.front();
    for (const char* prefix : { "set filter type:1", "set filter gain:6", "load ir:", "switching finished" })
        EXPECT_TRUE (std::any_of (fromControl.begin(), fromControl.end(), [prefix] (const juce::String& l) { return l.startsWith (prefix); }))
            << prefix;
}
