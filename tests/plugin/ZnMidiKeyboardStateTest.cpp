// The keyboard state's two note queues: on-screen notes spread over the next
// block, host notes shown once the message thread drains them, and what a
// full queue drops.
#include "plugin/ZnMidiKeyboardState.h"
#include "realtime/RealTimeDetector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
// One event as a block plays it, cut down to what the tests compare: the status byte with its
// channel, the first data byte and the sample position. Velocity is not part of the comparison.
struct BlockEvent
{
    int status, data1, position;
    bool operator== (const BlockEvent& o) const { return status == o.status && data1 == o.data1 && position == o.position; }
};

// Lets GoogleTest print an event in a failure message. The stream goes back to decimal after the
// status, so that note and position are not printed in hex.
std::ostream& operator<< (std::ostream& s, const BlockEvent& e)
{
    return s << "{" << std::hex << e.status << std::dec << " " << e.data1 << " @" << e.position << "}";
}

/** Runs one block the way the processor does and returns what it plays. */
std::vector<BlockEvent> runBlock (ZnMidiKeyboardState& state, const juce::MidiBuffer& host, int numSamples)
{
    std::vector<BlockEvent> events;
    events.reserve (4096);
    // beginBlock() gets the block length and comes first; forEachBlockEvent() is then given the
    // same host buffer and yields its events merged with the on-screen notes.
    state.beginBlock (host, numSamples);
    state.forEachBlockEvent (host, [&events] (const juce::uint8* data, int numBytes, int position)
    {
        // A one-byte message has no data[1] to read; -1 takes its place, a value no data byte can
        // have.
        events.push_back ({ data[0], numBytes > 1 ? data[1] : -1, position });
    });
    return events;
}

std::vector<int> positionsOf (const std::vector<BlockEvent>& events)
{
    std::vector<int> positions;
    for (const auto& e : events)
        positions.push_back (e.position);
    return positions;
}

/** Key i of 2048: channel 1 + i / 128, note i % 128. */
juce::MidiMessage noteOnKey (int i) { return juce::MidiMessage::noteOn (1 + i / 128, i % 128, (juce::uint8) 100); }
// Key 2000, for example, is channel 16 (2000 / 128 = 15) and note 80 (2000 - 1920). Keys past 2047
// would need a seventeenth channel.
juce::MidiMessage noteOffKey (int i) { return juce::MidiMessage::noteOff (1 + i / 128, i % 128); }

/** Counts what the display state's listeners hear. */
struct Heard : juce::MidiKeyboardState::Listener
{
    void handleNoteOn (juce::MidiKeyboardState*, int, int, float) override { ++ons; }
    void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override { ++offs; }
    int ons = 0, offs = 0;
};

// Counts the lit keys over all 2048 pairs of channel and note. Host notes still waiting in the
// queue are not lit yet and do not count.
int notesShown (const ZnMidiKeyboardState& state)
{
    int shown = 0;
    for (int note = 0; note < 128; ++note)
        for (int channel = 1; channel <= 16; ++channel)
            shown += state.isNoteOn (channel, note) ? 1 : 0;
    return shown;
}
} // namespace

TEST (ZnMidiKeyboardState, OnScreenNotesAreSpreadOverTheNextBlockByQueueTime)
{
    struct Case
    {
        const char* name;
        std::vector<juce::uint32> times;
        int blockLength;
        std::vector<int> positions;   // of the notes kept, the last ones queued
    };
    // The positions follow (time - first kept time) * blockLength / (last - first + 1), rounded
    // and held below blockLength. For 100, 110, 120 in 512 samples the divisor is 21: 243.8 gives
    // 244 and 487.6 gives 488. For ten clicks in 4 samples the last comes to 3.6, rounds to 4 and
    // is clamped to 3.
    const Case cases[] {
        { "a single note", { 5000 }, 512, { 0 } },
        { "two notes at the same moment", { 5000, 5000 }, 512, { 0, 0 } },
        { "one millisecond apart", { 7, 8 }, 512, { 0, 256 } },
        { "three, 10 ms apart", { 100, 110, 120 }, 512, { 0, 244, 488 } },
        { "more milliseconds than samples: the last clamped", { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }, 4,
          { 0, 0, 1, 1, 2, 2, 2, 3, 3, 3 } },
        { "a one-sample block", { 0, 50, 100 }, 1, { 0, 0, 0 } },
        { "the millisecond counter wraps", { 0xFFFFFFF6u, 0, 10 }, 512, { 0, 244, 488 } },
        { "a time before the previous one counts as it", { 100, 90, 120 }, 210, { 0, 0, 200 } },
        { "clicks over 500 ms older than the newest are forgotten", { 100, 299, 300, 800 }, 512, { 0, 511 } },
    };
    for (const auto& c : cases)
    {
        ZnMidiKeyboardState state;
        // Note 40 + i marks the i-th click, so the data1 check below can tell which clicks were
        // lost and whether the rest kept their order.
        for (size_t i = 0; i < c.times.size(); ++i)
            ASSERT_TRUE (state.queueScreenEvent (noteOnKey (40 + (int) i), c.times[i])) << c.name;
        const auto events = runBlock (state, {}, c.blockLength);
        EXPECT_EQ (positionsOf (events), c.positions) << c.name;
        // For 100, 299, 300, 800 the second click is 501 ms older than the newest and the third
        // exactly 500, so two are forgotten and notes 42 and 43 remain.
        const size_t forgotten = c.times.size() - events.size();
        EXPECT_EQ (state.droppedScreenEvents(), forgotten) << c.name;
        for (size_t i = 0; i < events.size(); ++i)
            EXPECT_EQ (events[i].data1, 40 + (int) (forgotten + i)) << c.name << ": queue order kept";
        EXPECT_TRUE (runBlock (state, {}, c.blockLength).empty()) << c.name << ": the queue is then empty";
    }
}

TEST (ZnMidiKeyboardState, HostEventsComeFirstAtTheSamePositionAndAnEmptyBlockTakesNothing)
{
    ZnMidiKeyboardState state;
    // One millisecond apart in 512 samples, the two clicks land at 0 and 256, just where the
    // host's note-ons sit, so the order at equal positions is put to the test.
    state.queueScreenEvent (juce::MidiMessage::noteOn (1, 50, (juce::uint8) 90), 1000);
    state.queueScreenEvent (juce::MidiMessage::noteOff (1, 50), 1001);
    juce::MidiBuffer host;
    host.addEvent (juce::MidiMessage::noteOn (2, 40, (juce::uint8) 100), 0);
    host.addEvent (juce::MidiMessage::noteOn (2, 41, (juce::uint8) 100), 256);
    host.addEvent (juce::MidiMessage::programChange (2, 3), 300);

    EXPECT_EQ (runBlock (state, host, 0).size(), 3u) << "no samples: the on-screen notes wait";
    // The low nibble of a status is the channel less one: 0x91 and 0xC1 are the host's channel 2,
    // 0x90 and 0x80 the clicks on channel 1.
    const std::vector<BlockEvent> expected {
        { 0x91, 40, 0 }, { 0x90, 50, 0 }, { 0x91, 41, 256 }, { 0x80, 50, 256 }, { 0xC1, 3, 300 },
    };
    EXPECT_EQ (runBlock (state, host, 512), expected);
}

TEST (ZnMidiKeyboardState, AFullScreenQueueDropsNoteOnsWithTheirNoteOffsAndKeepsOtherNoteOffs)
{
    ZnMidiKeyboardState state;
    // Note-ons may fill the queue only up to the reserve; the last screenReserve slots are kept
    // for note-offs, so that keys already sounding can still be released.
    const int fitting = (int) (ZnMidiKeyboardState::screenQueueSize - ZnMidiKeyboardState::screenReserve);
    const int reserve = (int) ZnMidiKeyboardState::screenReserve;
    // Every click at the same moment: only the queue's room decides.
    auto click = [&state] (const juce::MidiMessage& m) { return state.queueScreenEvent (m, 1000); };
    for (int i = 0; i < fitting; ++i)
        EXPECT_TRUE (click (noteOnKey (i))) << i;

    EXPECT_FALSE (click (noteOnKey (2000)));
    // The reserve still has room at this point, so the refusal comes from the key's dropped
    // note-on and not from a full queue.
    EXPECT_FALSE (click (noteOffKey (2000))) << "a dropped note-on takes its note-off with it";
    EXPECT_EQ (state.droppedScreenEvents(), 2u);

    for (int i = 0; i < reserve; ++i)
        EXPECT_TRUE (click (noteOffKey (i))) << "note-offs use the reserve: " << i;
    EXPECT_FALSE (click (noteOffKey (reserve))) << "past the reserve even a note-off is dropped";
    // Three in all: the note-on and note-off of key 2000 and the one note-off past the reserve.
    EXPECT_EQ (state.droppedScreenEvents(), 3u);

    const auto events = runBlock (state, {}, 512);
    ASSERT_EQ (events.size(), (size_t) (fitting + reserve));
    for (int i = 0; i < fitting; ++i)
        EXPECT_EQ (events[(size_t) i], (BlockEvent { 0x90 + i / 128, i % 128, 0 }));
    for (int i = 0; i < reserve; ++i)
        EXPECT_EQ (events[(size_t) (fitting + i)], (BlockEvent { 0x80 + i / 128, i % 128, 0 }));

    // Room again: the key whose note-on was dropped plays when clicked again.
    EXPECT_TRUE (click (noteOnKey (2000)));
    // The note-on was accepted this time, so its earlier loss no longer holds this note-off back.
    EXPECT_TRUE (click (noteOffKey (2000)));
    EXPECT_EQ (runBlock (state, {}, 512), (std::vector<BlockEvent> { { 0x9F, 2000 % 128, 0 }, { 0x8F, 2000 % 128, 0 } }));
}

TEST (ZnMidiKeyboardState, AFullDisplayQueueDropsNoteOnsAndNeverLeavesAKeyLit)
{
    ZnMidiKeyboardState state;
    Heard heard;
    state.addListener (&heard);
    const int fitting = (int) (ZnMidiKeyboardState::hostQueueSize - ZnMidiKeyboardState::hostReserve);
    const int reserve = (int) ZnMidiKeyboardState::hostReserve;

    juce::MidiBuffer ons, offs, oneMoreOff;
    // Ten note-ons more than may enter the queue, so keys fitting to fitting + 9 are the ones
    // lost.
    for (int i = 0; i < fitting + 10; ++i)
        ons.addEvent (noteOnKey (i), 0);
    for (int i = 0; i < reserve; ++i)
        offs.addEvent (noteOffKey (i), 0);
    oneMoreOff.addEvent (juce::MidiMessage::controllerEvent (1, 123, 0), 0);   // all notes off

    runBlock (state, ons, 512);
    EXPECT_EQ (state.droppedHostEvents(), 10u);
    // Nothing was drained in between: the note-ons still occupy their slots, and these note-offs
    // go into the reserve.
    runBlock (state, offs, 512);
    EXPECT_EQ (state.droppedHostEvents(), 10u) << "note-offs use the reserve";
    EXPECT_EQ (notesShown (state), 0) << "nothing shown before the drain";

    state.drainHostNotes();
    EXPECT_EQ (heard.ons, fitting);
    EXPECT_EQ (heard.offs, reserve);
    EXPECT_EQ (notesShown (state), fitting - reserve);
    // The four keys sit on the edges of the lit range: reserve - 1 was turned off, reserve is the
    // first still lit, fitting - 1 the last lit and fitting the first one dropped.
    for (int i : { reserve - 1, reserve, fitting - 1, fitting })
        EXPECT_EQ (state.isNoteOn (1 + i / 128, i % 128), i >= reserve && i < fitting) << "key " << i;

    // Fill the queue to the last slot, then lose an all-notes-off: the drain
    // turns every shown note off rather than leave some lit.
    juce::MidiBuffer filler;
    // Note-offs may use the reserve too, so hostQueueSize of them take the last slot. Key 2047 is
    // not lit, so they change nothing on the display themselves.
    for (int i = 0; i < (int) ZnMidiKeyboardState::hostQueueSize; ++i)
        filler.addEvent (noteOffKey (2047), 0);
    runBlock (state, filler, 512);
    runBlock (state, oneMoreOff, 512);
    // The ten note-ons from before plus the all-notes-off.
    EXPECT_EQ (state.droppedHostEvents(), 11u);
    state.drainHostNotes();
    EXPECT_EQ (notesShown (state), 0);
    // The reserve note-offs heard earlier plus the fitting - reserve keys that this drain turned
    // off.
    EXPECT_EQ (heard.offs, fitting);
    state.removeListener (&heard);
}

TEST (ZnMidiKeyboardState, PrepareDropsQueuedClicksAndClearsTheDisplayAtTheNextDrain)
{
    ZnMidiKeyboardState state;
    Heard heard;
    state.addListener (&heard);
    juce::MidiBuffer host;
    host.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100), 0);
    runBlock (state, host, 512);
    state.drainHostNotes();
    // A click lights its key at once and is also queued for the next block, so the display shows
    // two notes before any further drain.
    state.noteOn (1, 50, 0.8f);
    ASSERT_EQ (notesShown (state), 2);

    state.prepare();
    EXPECT_TRUE (runBlock (state, {}, 512).empty()) << "the click queued before preparation is dropped";
    EXPECT_EQ (notesShown (state), 2) << "the display waits for the message thread";
    state.drainHostNotes();
    EXPECT_EQ (notesShown (state), 0);
    EXPECT_EQ (heard.offs, 2) << "listeners hear every shown note go off";
    state.removeListener (&heard);
}

TEST (ZnMidiKeyboardState, BlocksNeitherLockNorAllocate)
{
    ZnMidiKeyboardState state;
    juce::MidiBuffer host;
    for (int i = 0; i < (int) ZnMidiKeyboardState::hostQueueSize + 8; ++i)   // drops too
        host.addEvent (i % 2 == 0 ? noteOnKey (i) : noteOffKey (i - 1), i % 512);
    for (int i = 0; i < (int) ZnMidiKeyboardState::screenQueueSize + 8; ++i)
        state.queueScreenEvent (i % 2 == 0 ? noteOnKey (i) : noteOffKey (i - 1), (juce::uint32) i);
    int seen = 0;

    // Clears what was recorded earlier, so that the final check judges the span below alone.
    realtime_check::reset();
    {
        const realtime_check::AudioSpan span;
        // The second block meets a display queue that is still full, since nothing drains it here,
        // so dropping is exercised from its first event on.
        for (int block = 0; block < 2; ++block)
        {
            state.beginBlock (host, 512);
            state.forEachBlockEvent (host, [&seen] (const juce::uint8*, int, int) { ++seen; });
        }
        state.prepare();
    }
    EXPECT_TRUE (realtime_check::noViolation());
    // The host buffer alone would give exactly twice its size over two blocks; more than that
    // proves the clicks were rendered as well.
    EXPECT_GT (seen, host.getNumEvents() * 2);
}

// A message thread clicks keys and drains the display while an audio thread
// renders blocks with host notes: every click arrives once or is counted as
// dropped, in order, and every host note is shown once or counted.
TEST (ZnMidiKeyboardStateConcurrent, ClicksWhileBlocksRender)
{
    ZnMidiKeyboardState state;
    Heard heard;
    state.addListener (&heard);
    constexpr int clicks = 3000;
    std::atomic<bool> done { false };

    std::thread ui ([&]
    {
        for (int i = 0; i < clicks; ++i)
        {
            state.noteOn (1, i % 128, 0.8f);
            state.noteOff (1, i % 128, 0.0f);
            if (i % 16 == 0)
                state.drainHostNotes();
        }
        done.store (true);
    });

    // Host note-ons only, so that only note-ons can be dropped on that side.
    juce::MidiBuffer host;
    host.addEvent (juce::MidiMessage::noteOn (2, 40, (juce::uint8) 100), 0);
    // lastOnNote is the clicked note still sounding, or -1 when there is none. These counters
    // belong to the rendering thread alone and need no atomics.
    int ons = 0, offs = 0, blocks = 0, lastOnNote = -1;
    bool paired = true;
    auto audioBlock = [&]
    {
        state.beginBlock (host, 64);
        state.forEachBlockEvent (host, [&] (const juce::uint8* data, int, int)
        {
            if ((data[0] & 0x0F) != 0)
                return;   // the host's channel-2 notes
            if ((data[0] & 0xF0) == 0x90)
            {
                // A note-on while another click still sounds would mean that a note-off was lost
                // or came out of order.
                paired = paired && lastOnNote < 0;
                lastOnNote = data[1];
                ++ons;
            }
            else
            {
                // A note-off alone: its note-on was forgotten as stale.
                paired = paired && (lastOnNote < 0 || lastOnNote == data[1]);
                lastOnNote = -1;
                ++offs;
            }
        });
        ++blocks;
    };
    while (! done.load())
    {
        audioBlock();
        std::this_thread::yield();
    }
    ui.join();
    // The clicking thread has ended, so this block takes the clicks it left in the queue and the
    // drain then shows the remaining host notes. The sums below hold only after both.
    audioBlock();
    state.drainHostNotes();

    EXPECT_EQ (ons + offs + (int) state.droppedScreenEvents(), 2 * clicks);
    // A stale or dropped note-on may leave fewer note-ons than note-offs, but a rendered note-on
    // must not lack its note-off.
    EXPECT_LE (ons, offs);
    EXPECT_TRUE (paired) << "every note-on is followed by its own note-off";
    // The listener hears the clicks too, so they are subtracted; the host notes shown and those
    // dropped must then add up to the blocks rendered.
    EXPECT_EQ (heard.ons - clicks + (int) state.droppedHostEvents(), blocks) << "one host note-on per block";
    state.removeListener (&heard);
}
