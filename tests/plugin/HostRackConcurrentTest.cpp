// The effects rack worked on by a host thread (preparing, restoring) and by
// the editor and the drain on the message thread at once, and an offline
// block's drain against a voice pool rebuilt on other threads.
#include "tests/plugin/HostThreadsFixture.h"
#include "foundation/XRDParametersEnum.h"
#include "parameters/XRDPresetBinding.h"

#include <atomic>

using namespace processor_test;

/** Files the editor loads into the rack: reverb presets that name user
    impulse responses of different lengths, and equaliser presets with
    other band types, frequencies and gains. */
class HostRackConcurrent : public HostThreadsFixture
{
protected:
    /** A reverb preset that switches the reverb on with the user response
        read from a WAV of `frames` frames; both files are written now. */
    juce::String reverbPreset (const juce::String& name, int frames, float size)
    {
        const auto wav = writeResponseWav (temp.get().getChildFile (name + ".wav"), frames);
        const auto preset = temp.get().getChildFile (name + ".fxreverbstate");
        preset.replaceWithText ("<Reverb Author=\"\" Category=\"Rock\" Rating=\"0\">"
                                "<Parameter Name=\"FX-Reverb-Toggle\" Value=\"1\"/>"
                                "<Parameter Name=\"FX-Reverb-Size\" Value=\"" + juce::String (size) + "\"/>"
                                "<Parameter Name=\"FX-Reverb-IRType\" Value=\"4\"/>"
                                "<third_IR path=\"" + wav.getFullPathName() + "\"/></Reverb>");
        return preset.getFullPathName();
    }

    /** An equaliser preset with bands 1..3 switched on, of the types given. */
    juce::String eqPreset (const juce::String& name, std::array<int, 3> types, float frequency, float gain)
    {
        juce::String parameters = "<Parameter Name=\"FX-EQ-Toggle\" Value=\"1\"/>";
        for (int band = 1; band <= 3; ++band)
        {
            const auto set = [&] (const char* what, float value)
            { parameters << "<Parameter Name=\"FX-EQ-" << what << band << "\" Value=\"" << value << "\"/>"; };
            set ("Activated", 1.0f);
            set ("Enabled", 1.0f);
            set ("FilterType", (float) types[(size_t) band - 1]);
            set ("Freq", frequency * (float) band);
            set ("Gain", gain);
            set ("Q", 0.7f + 0.3f * (float) band);
            set ("Order", band == 1 ? 4.0f : 2.0f);
        }
        const auto preset = temp.get().getChildFile (name + ".fxeqstate");
        preset.replaceWithText ("<EQ Author=\"\" Category=\"Rock\" Rating=\"0\">" + parameters + "</EQ>");
        return preset.getFullPathName();
    }

    /** The preset browser's load of an effect preset on the message thread
        (ui/PresetFileLoader.cpp calls this for the four effect kinds). */
    static void loadFromEditor (Qel2AudioProcessor& p, const juce::String& path, PresetType kind)
    {
        EXPECT_TRUE (XRDPresetBinding::loadFXPreset (p.parameterList, path, kind)) << path;
    }

    /** The reverb holds the user response `preset` names and has it chosen. */
    static void expectUserResponseOf (Qel2AudioProcessor& p, const juce::String& preset)
    {
        const auto wav = juce::File (preset).withFileExtension ("wav").getFullPathName();
        EXPECT_EQ (p.fxModule.reverb.userIRPath, wav);
        const auto* held = p.fxModule.reverb.getIR (ZnReverbV1::userType);
        ASSERT_NE (held, nullptr);
        EXPECT_TRUE (held->name.equalsIgnoreCase (wav)) << held->name;
        EXPECT_EQ (p.fxModule.reverb.getIRType(), ZnReverbV1::userType);
    }
};

namespace
{
constexpr double hostRates[] { 48000.0, 44100.0 };

/** One block as the paced audio thread plays it (a note on every eighth
    block, off six blocks later), on the host's offline rendering thread;
    returns its peak. */
float renderOfflineBlock (Qel2AudioProcessor& p, int block)
{
    juce::MidiBuffer midi;
    if (block % 8 == 0)
        midi.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100), 0);
    else if (block % 8 == 6)
        midi.addEvent (juce::MidiMessage::noteOff (1, 40), 0);
    return renderBlock (p, midi, PacedAudioThread::blockFrames);
}
} // namespace

TEST_F (HostRackConcurrent, PreparingWhileTheEditorLoadsReverbPresetsWithUserResponses)
{
    auto p = makeLive();
    const juce::String presets[] { reverbPreset ("Hall", 900, 60.0f), reverbPreset ("Plate", 2500, 30.0f) };
    const auto audio = startAudio (*p);

    int last = 0;
    runAtOnce ({ [&] (int round) { p->prepareToPlay (hostRates[round % 2], blockFrames); } },
               [&] (int round) { loadFromEditor (*p, presets[last = round % 2], Reverb); });

    expectUserResponseOf (*p, presets[last]);
    expectPlayingAfterTheRun (*audio);
}

TEST_F (HostRackConcurrent, RestoringStatesWithUserResponsesWhileTheEditorLoadsReverbPresets)
{
    auto p = makeLive();
    const juce::String presets[] { reverbPreset ("Hall", 900, 60.0f), reverbPreset ("Plate", 2500, 30.0f) };
    // States that name responses of their own, as a saved state writes them
    // ("third_IR"): every restore and every preset load reads a file anew.
    juce::MemoryBlock states[2];
    for (int i = 0; i < 2; ++i)
    {
        loadFromEditor (*p, reverbPreset ("State" + juce::String (i), 1500 + 1000 * i, 45.0f), Reverb);
        states[i] = chunkOf (*p);
        const auto state = XRDParameterList::stateFromBlock (states[i].getData(), (int) states[i].getSize());
        ASSERT_NE (state, nullptr);
        const auto* userIR = state->getChildByName ("third_IR");
        ASSERT_NE (userIR, nullptr);
        ASSERT_EQ (userIR->getStringAttribute ("path"), temp.get().getChildFile ("State" + juce::String (i) + ".wav").getFullPathName());
    }
    const auto audio = startAudio (*p);

    runAtOnce ({ [&] (int round) { restore (*p, states[round % 2]); } },
               [&] (int round) { loadFromEditor (*p, presets[round % 2], Reverb); });

    // Whichever came last, the chosen response is the one held and its path.
    const auto path = p->fxModule.reverb.userIRPath;
    const auto* held = p->fxModule.reverb.getIR (ZnReverbV1::userType);
    ASSERT_NE (held, nullptr);
    EXPECT_TRUE (held->name.equalsIgnoreCase (path)) << held->name << " held for " << path;
    expectPlayingAfterTheRun (*audio);
}

TEST_F (HostRackConcurrent, PreparingWhileTheEditorLoadsEqualiserPresetsChoosesBandTypesAndSolosBands)
{
    auto p = makeLive();
    const juce::String presets[] { eqPreset ("Scoop", { 4, 2, 3 }, 120.0f, -6.0f), eqPreset ("Bright", { 1, 2, 0 }, 300.0f, 9.0f) };
    const auto audio = startAudio (*p);

    auto& eq = p->fxModule.mainEQ;
    runAtOnce ({ [&] (int round) { p->prepareToPlay (hostRates[round % 2], blockFrames); } },
               [&] (int round)
               {
                   // The EQ window's work: a preset from its browser, a band
                   // type chosen and a band soloed (fxui/EQUICore.cpp) and a
                   // band added (fxui/EQControlPanel.cpp), the last three as
                   // the window makes them: under the rack's owner, as rack work.
                   auto& list = p->parameterList;
                   switch (round % 4)
                   {
                       case 0: loadFromEditor (*p, presets[(round / 4) % 2], EQ); break;
                       case 1:
                           list.runEffectsWorkExclusive ([&]
                               { eq.setBandType (round % 8, round % 5, (float) (round % 13) - 6.0f, round % 2 == 0 ? 2 : 4); });
                           break;
                       case 2:
                           list.runEffectsWorkExclusive ([&] { eq.setSoloInstanceIndex ((round / 4) % 3 == 2 ? -1 : round % 8); });
                           break;
                       default:
                           list.runEffectsWorkExclusive ([&]
                               { eq.addBand ((round + 4) % 8, (round + 2) % 5, 200.0f + 50.0f * (float) (round % 20), 3.0f, 1.0f, 2); });
                           break;
                   }
               });

    // The equaliser runs at the rate of the last preparation, and every band
    // is the filter its own settings give at that rate.
    const auto settings = eq.getSnapshot();
    EXPECT_EQ (settings.sampleRate, (float) p->ctrlModule.sampleRate);
    for (int band = 0; band < ZnEQV1::numInstances; ++band)
    {
        const auto* filter = eq.getFilter (band);
        if (filter == nullptr)
            continue;
        const auto expected = ZnEQV1::makeBandFilter (settings.bands[(size_t) band], settings.sampleRate);
        for (const float hz : { 60.0f, 500.0f, 4000.0f })
        {
            const float w = 2.0f * juce::MathConstants<float>::pi * hz / settings.sampleRate;
            EXPECT_NEAR (filter->magnitudeResponse (w), expected->magnitudeResponse (w), 0.01f)
                << "band " << band << " at " << hz << " Hz is not the filter of its settings and rate";
        }
    }
    expectPlayingAfterTheRun (*audio);
}

TEST_F (HostRackConcurrent, AnOfflineBlocksDrainWhileTheEditorLoadsReverbPresets)
{
    auto p = makeReady (rate);   // offline
    const juce::String presets[] { reverbPreset ("Hall", 900, 60.0f), reverbPreset ("Plate", 2500, 30.0f) };
    const int ids[] { FX_Reverb_IRType, FX_Reverb_Size, FX_Reverb_PreDelay, FX_Reverb_BassGain };

    // The host renders offline on its own thread: its changes before each
    // block are left to that block's drain, which redesigns the reverb.
    runAtOnce ({ [&] (int round)
                 {
                     for (const int id : ids)
                         p->parameterList.setParameter (id, p->parameterList.convertFromNormValue (id, (float) (round % 5) / 4.0f));
                     EXPECT_LT (renderOfflineBlock (*p, round), 4.0f);
                 } },
               [&] (int round) { loadFromEditor (*p, presets[round % 2], Reverb); });

    // What came last reaches the reverb.
    p->parameterList.drainDeferredChanges();
    EXPECT_EQ (p->fxModule.reverb.getIRType(), (int) p->parameterList.getParameter (FX_Reverb_IRType));
}

TEST_F (HostRackConcurrent, AnOfflineBlockWaitingOnTheDrainWhileOtherThreadsRebuildTheVoicePool)
{
    // The host renders offline on one thread (its block's drain takes the
    // drain's lock) and restores states with other voice counts on another,
    // which rebuilds the pool at once and keeps blocks out meanwhile; the
    // message thread changes the count at once too. No thread may wait for
    // another forever: the watch ends the test if they are not all done.
    auto p = makeReady (rate);
    juce::MemoryBlock states[2];
    for (int i = 0; i < 2; ++i)
    {
        p->setParameterFromGUI (Max_Voices, i == 0 ? 32.0f : 96.0f, nullptr);
        states[i] = chunkOf (*p);
    }
    const int ids[] { FX_Reverb_Size, FX_EQ_Freq3, FX_Comp_Ratio };

    std::atomic<int> restores { 0 }, blocks { 0 };
    runAtOnce ({ [&] (int round)
                 {
                     for (const int id : ids)
                         p->parameterList.setParameter (id, p->parameterList.convertFromNormValue (id, (float) (round % 5) / 4.0f));
                     EXPECT_LT (renderOfflineBlock (*p, round), 4.0f);
                     ++blocks;
                 },
                 [&] (int round)
                 {
                     restore (*p, states[round % 2]);
                     ++restores;
                 } },
               [&] (int round)
               {
                   if (round % 4 == 0)
                       p->setParameterFromGUI (Max_Voices, round % 8 == 0 ? 48.0f : 112.0f, nullptr);
               });

    EXPECT_GT (restores.load(), 0);
    EXPECT_GT (blocks.load(), 0);
    p->waitForLoad();
    EXPECT_EQ (p->instrument.maxVoices, (int) p->parameterList.getParameter (Max_Voices)) << "the pool has the count set last";
    EXPECT_EQ (p->instrument.audioModule.voiceCount, p->instrument.maxVoices);
    EXPECT_GT (playNote (*p, 40, 20), 0.001f) << "the instance plays once the threads are done";
}
