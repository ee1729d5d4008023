// The players on a real instrument while its blocks render on an audio
// thread: song installs and riff re-timing from another thread reach the
// audio side whole and in order, and the replaced songs are freed by the
// loading thread.
#include "TabTestSupport.h"

#include "engine/ZnInstrument.h"
#include "engine/ZnPluginExtAPI.h"
#include "foundation/LocalAppInfo.h"
#include "foundation/XRDParametersEnum.h"
#include "parameters/LocalParameters.h"
#include "realtime/RealTimeDetector.h"
#include "riffbox/XRDRiffbox.h"
#include "tab/ZnTabPlayer.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
/** The players' neighbours on a real instrument: its clock list and gate,
    MIDI out and voices. Control messages are only counted; parameter writes
    go into the list and run the tab dispatch, as the processor's would.
    Nothing here allocates on the audio side. */
class InstrumentLink : public ZnTabEngineLink, public ZnPluginExtAPI
{
public:
    InstrumentLink()
        : list (std::make_unique<XRDParameterList> (this, &instrument, nullptr,
              [] (const juce::String&) { return juce::String ("KeyNotFound"); }, LocalAppInfo::getInstance()))
    {
        for (int id = 0; id < ZnParameterList::numParameters; ++id)
            if (auto* p = list->getParam (id))
                p->setValueAsFloat (p->default_);
        list->preparedState_ = 1;
        list->hostBpm_ = 90.0;
        list->qnIncrement_ = 90.0 / 60.0 / 44100.0;
    }

    void processCtrlMsg (ZnCtrlMsg&) override { ++ctrlMessages; }
    void processMidi (ZnMidiEvent&, ZnCtrlMsg&) override { ++ctrlMessages; }
    void convertMessageToMidi (ZnCtrlMsg& m) override { instrument.convertMessageToMidi (m); }
    void configVoices (ZnCtrlMsg& m) override { instrument.configVoices (m); }
    void addClock (ZnClock* clock) override { instrument.addClock (clock); }
    void removeClock (ZnClock* clock) override { instrument.removeClock (clock); }
    void setParameterFromAudio (int id, float value) override
    {
        if (auto* p = list->getParam (id))
            p->setValueAsFloat (value);
        if ((id >= T_Sync_Toggle && id <= T_Duration) || (id >= T_Play_Toggle && id <= T_Track_Index))
            list->doSetTabParameter (id, value);
    }
    void setParameterFromGUI (int id, float value, ZnAutomationControl*) override { setParameterFromAudio (id, value); }
    void raiseGuiUpdateFlag (int) override {}
    void postCtrlMsgToAudio (const ZnCtrlMsg&) override {}
    void postMidiEventToAudio (const ZnMidiEvent&) override {}
    ZnClockGate& clockGate() override { return instrument.clockGate; }

    /** One audio block as the processor renders it: the gate first, then the
        riff snapshot, then the frames; restarts tab play a swap has stopped. */
    void renderBlock (XRDRiffbox& riff, ZnTabPlayer& tab)
    {
        float* channels[] { left.data(), right.data() };
        if (! instrument.beginBlock())
            return;
        riff.checkAndUpdateRiff();
        if (! tab.isPlaying())
            setParameterFromAudio (T_Play_Toggle, 1.0f);
        instrument.processAudio (channels, 2, (int) left.size());
        instrument.midiOut.clear();
        instrument.endBlock();
    }

    ZnInstrument instrument;
    std::unique_ptr<XRDParameterList> list;
    std::atomic<int> ctrlMessages { 0 };
    std::array<float, 256> left {}, right {};
};
} // namespace

TEST (TabClockHandOver, ConcurrentSongInstallsAndRiffSyncWhileBlocksRender)
{
    TAB_REQUIRE_DATA();
    InstrumentLink link;
    const int openStrings[ZnRiffbox::numStrings] { 40, 45, 50, 55 };
    XRDRiffbox riff (link, openStrings);
    ZnTabPlayer tab (link, *link.list, &riff);
    link.list->riffPlayer_ = &riff;
    link.list->tabPlayer_ = &tab;

    ZnRiff edited;
    riff.setEditedRiff (&edited);
    riff.retime (true, 90.0);
    riff.addNote (0, 0, 3, 100);
    riff.addNote (4, 1, 5, 100);
    ASSERT_TRUE (riff.notifyRiffChanged());

    const auto song = tabtest::withoutTitle (tabtest::loadBytes ("Demo v5.gp5"));
    ASSERT_TRUE (tab.loadFromMemory (song.data(), song.size(), "Song start.gp5"));
    // Both players run (this link keeps riff play on when the tab starts).
    link.list->setParameter (R_Play_Toggle, 1.0f);
    link.setParameterFromAudio (T_Play_Toggle, 1.0f);
    ASSERT_TRUE (riff.isPlaying());
    ASSERT_TRUE (tab.isPlaying());

    realtime_check::reset();
    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        while (! done.load())
        {
            {
                const realtime_check::AudioSpan span;
                link.renderBlock (riff, tab);
            }
            ++blocks;
        }
    });

    constexpr int installs = 24;
    for (int k = 0; k < installs; ++k)
    {
        const juce::String name ("Song " + juce::String (k) + ".gp5");
        EXPECT_TRUE (tab.loadFromMemory (song.data(), song.size(), name)) << k;
        link.list->setParameter (R_Sync_Toggle, (k + 1) % 2 == 0 ? 0.0f : 1.0f);
        // The hand-over never waits; this thread may, so that the queue keeps room.
        while (link.instrument.clockGate.numQueued() > ZnClockGate::queueCapacity / 2)
            std::this_thread::yield();
    }
    // Let the audio side take the last changes in a block of its own.
    const int seen = blocks.load();
    while (blocks.load() < seen + 2)
        std::this_thread::yield();
    done = true;
    audio.join();
    link.instrument.clockGate.noteStopped();

    EXPECT_TRUE (realtime_check::noViolation());   // no free, allocation or lock in a block
    EXPECT_EQ (link.instrument.clockGate.getDropped(), 0);
    EXPECT_EQ (link.instrument.clockGate.numQueued(), 0u);
    // While blocks keep coming the loading thread only queues: no block found
    // the gate taken.
    EXPECT_EQ (link.instrument.getDeferredBlocks(), 0);

    // The last song is the one installed, with its own track.
    ASSERT_NE (tab.getSong(), nullptr);
    EXPECT_EQ (tab.getSong()->title, "tSong " + juce::String (installs - 1));
    ASSERT_GE (tab.getTrackIndex(), 0);
    EXPECT_EQ (tab.getTrack().get(), &tab.getSong()->tracks[(size_t) tab.getTrackIndex()]);
    EXPECT_EQ (tab.getSong().get(), tab.song.get());
    EXPECT_TRUE (tab.isPlaying());

    // The last re-timing holds: sync off, host 90 against the riff's 120.
    EXPECT_DOUBLE_EQ (riff.interval, 90.0 / 120.0);
    EXPECT_TRUE (riff.isPlaying());

    // The songs the audio side replaced wait for a loading thread, which
    // frees them at its next load.
    link.setParameterFromAudio (T_Play_Toggle, 0.0f);
    ASSERT_TRUE (tab.loadFromMemory (song.data(), song.size(), "Song end.gp5"));
    EXPECT_EQ (tab.getRetiredSongCount(), 0u);
    EXPECT_EQ (tab.getSong()->title, "tSong end");
    link.instrument.removeClock (&riff);
}
