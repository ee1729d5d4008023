// The on-screen keyboard and the audio callback: clicks join the host's
// notes in the next block, host notes reach the keyboard's display on the
// message thread.
#include "tests/plugin/ProcessorFixture.h"

#include <thread>
#include <tuple>
#include <vector>

using namespace processor_test;

namespace
{
/** (status, data1, sample offset) of every event the engine hands to the
    control module while it is installed. */
struct Played : ZnControlModule
{
    // Remembers the module that was installed and puts itself in its place, so the engine's MIDI
    // ends in this recorder. The destructor puts the old one back, so a Played has to die before
    // its processor; the tests get that by declaring it after p.
    explicit Played (Qel2AudioProcessor& p) : processor (p), previous (p.instrument.controlModule)
    {
        // Room for 256 events up front, so recording does not allocate inside the audio callback.
        events.reserve (256);
        processor.instrument.controlModule = this;
    }
    ~Played() override { processor.instrument.controlModule = previous; }

    // Status and channel are joined into one byte. The tests send on JUCE channel 1 and expect
    // 0x90, so the engine's channel counts from 0.
    void processMidi (ZnMidiEvent& e, ZnCtrlMsg&) override { events.emplace_back (e.status | e.channel, e.data1, e.sampleOffset); }
    void processCtrlMsg (ZnCtrlMsg&) override {}
    void checkAndUpdateRiff() override {}
    void checkAndUpdatePattern() override {}

    using Event = std::tuple<int, int, int>;
    Qel2AudioProcessor& processor;
    ZnControlModule* previous;
    std::vector<Event> events;
};

/** What the display state's listeners hear, and on which thread. */
struct Shown : juce::MidiKeyboardState::Listener
{
    // Note-offs are stored as negative numbers, so one list shows both the kind and the order of
    // what was heard.
    void handleNoteOn (juce::MidiKeyboardState*, int, int note, float) override { heard (note); }
    void handleNoteOff (juce::MidiKeyboardState*, int, int note, float) override { heard (-note); }
    void heard (int signedNote)
    {
        notes.push_back (signedNote);
        // Sticky: one call from a foreign thread keeps the flag set, whatever thread the later
        // calls come from.
        onOtherThread = onOtherThread || std::this_thread::get_id() != testThread;
    }
    std::vector<int> notes;
    // Taken when the object is constructed, so a Shown must be made on the thread that is expected
    // to drain.
    std::thread::id testThread = std::this_thread::get_id();
    bool onOtherThread = false;
};

juce::MidiBuffer hostNote (bool on, int note, int position)
{
    juce::MidiBuffer midi;
    midi.addEvent (on ? juce::MidiMessage::noteOn (1, note, (juce::uint8) 100) : juce::MidiMessage::noteOff (1, note), position);
    return midi;
}
} // namespace

TEST (ProcessorKeyboard, OnScreenNotesJoinTheHostNotesSpreadOverTheNextBlock)
{
    struct Case
    {
        const char* name;
        std::vector<juce::uint32> clickTimes;   // notes 50, 51, ...
        std::vector<int> hostPositions;         // notes 40, 41, ...
        std::vector<Played::Event> played;
    };
    // The expected offsets fit 512 frames spread over last minus first plus one ticks. Times 1000,
    // 1010 and 1020 span 21 ticks: 10 * 512 / 21 rounds to 244 and 20 * 512 / 21 to 488, so the
    // host note at 300 falls between them. Equal times all give 0, where the host's note comes
    // first.
    const Case cases[] {
        { "two notes queued at the same moment land on sample 0, after the host's", { 1000, 1000 }, { 0, 7 },
          { { 0x90, 40, 0 }, { 0x90, 50, 0 }, { 0x90, 51, 0 }, { 0x90, 41, 7 } } },
        { "spread in proportion to their queue times", { 1000, 1010, 1020 }, { 300 },
          { { 0x90, 50, 0 }, { 0x90, 51, 244 }, { 0x90, 40, 300 }, { 0x90, 52, 488 } } },
        { "no host notes", { 2000 }, {}, { { 0x90, 50, 0 } } },
    };
    auto p = makeReady();
    for (const auto& c : cases)
    {
        juce::MidiBuffer midi;
        for (size_t i = 0; i < c.hostPositions.size(); ++i)
            midi.addEvent (juce::MidiMessage::noteOn (1, 40 + (int) i, (juce::uint8) 100), c.hostPositions[i]);
        for (size_t i = 0; i < c.clickTimes.size(); ++i)
            p->keyboardState.queueScreenEvent (juce::MidiMessage::noteOn (1, 50 + (int) i, (juce::uint8) 100), c.clickTimes[i]);
        // Made anew for each case, so the processor has its own control module back before the
        // next case begins.
        Played played (*p);
        renderBlock (*p, midi);
        EXPECT_EQ (played.events, c.played) << c.name;

        played.events.clear();
        juce::MidiBuffer none;
        renderBlock (*p, none);
        EXPECT_TRUE (played.events.empty()) << c.name << ": each click plays once";
        p->instrument.reset();
    }
}

TEST (ProcessorKeyboard, ClicksReachTheNextBlockAndTheDisplayFollowsThemAtOnce)
{
    auto p = makeReady();
    Played played (*p);
    auto& keys = p->keyboardState;

    keys.noteOn (1, 45, 100.0f / 127.0f);
    EXPECT_TRUE (keys.isNoteOn (1, 45));
    EXPECT_TRUE (played.events.empty());
    juce::MidiBuffer midi;
    renderBlock (*p, midi);
    EXPECT_EQ (played.events, (std::vector<Played::Event> { { 0x90, 45, 0 } }));

    keys.noteOff (1, 45, 0.0f);
    EXPECT_FALSE (keys.isNoteOn (1, 45));
    // The same buffer goes in a second time. One note-on in the expected list also shows that the
    // first block left no click behind in it that would play twice.
    renderBlock (*p, midi);
    EXPECT_EQ (played.events, (std::vector<Played::Event> { { 0x90, 45, 0 }, { 0x80, 45, 0 } }));
}

TEST (ProcessorKeyboard, HostNotesReachTheDisplayOnlyWhenTheMessageThreadDrains)
{
    auto p = makeReady();
    auto& keys = p->keyboardState;
    Shown shown;
    keys.addListener (&shown);
    Played played (*p);

    auto on40 = hostNote (true, 40, 10);
    auto on43 = hostNote (true, 43, 20);
    renderBlock (*p, on40);
    // Two blocks run without a drain between them, so the notes of both have to wait until the
    // single drain below delivers them.
    renderBlock (*p, on43);
    EXPECT_FALSE (keys.isNoteOn (1, 40)) << "not during the block";
    EXPECT_TRUE (shown.notes.empty());
    keys.drainHostNotes();
    EXPECT_TRUE (keys.isNoteOn (1, 40));
    EXPECT_TRUE (keys.isNoteOn (1, 43));

    auto off40 = hostNote (false, 40, 0);
    renderBlock (*p, off40);
    // The note-off has been rendered but not drained, so the display still shows the key as down.
    EXPECT_TRUE (keys.isNoteOn (1, 40));
    keys.drainHostNotes();
    EXPECT_FALSE (keys.isNoteOn (1, 40));

    juce::MidiBuffer allOff;
    // JUCE sends this as controller 123, recorded below as 0xB0, 123. Key 40 is already up by now,
    // so the display reports a release for 43 alone.
    allOff.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    renderBlock (*p, allOff);
    keys.drainHostNotes();
    EXPECT_FALSE (keys.isNoteOn (1, 43));
    EXPECT_EQ (shown.notes, (std::vector<int> { 40, 43, -40, -43 }));
    EXPECT_FALSE (shown.onOtherThread);

    // What the display showed is not played again as on-screen notes.
    juce::MidiBuffer none;
    renderBlock (*p, none);
    EXPECT_EQ (played.events, (std::vector<Played::Event> { { 0x90, 40, 10 }, { 0x90, 43, 20 }, { 0x80, 40, 0 }, { 0xB0, 123, 0 } }));
    // The keyboard state belongs to p, which outlives shown, so the listener has to be taken off
    // before shown goes out of scope.
    keys.removeListener (&shown);
}

TEST (ProcessorKeyboard, PrepareToPlayDropsQueuedClicksAndClearsTheDisplay)
{
    auto p = makeReady();
    auto& keys = p->keyboardState;
    auto on40 = hostNote (true, 40, 0);
    renderBlock (*p, on40);
    keys.drainHostNotes();
    // Key 50 is both shown and queued for the next block, while key 40 came from the host and is
    // only shown. Preparation has to clear both kinds.
    keys.noteOn (1, 50, 0.8f);
    ASSERT_TRUE (keys.isNoteOn (1, 40) && keys.isNoteOn (1, 50));

    p->prepareToPlay (44100.0, 512);
    Played played (*p);
    juce::MidiBuffer none;
    renderBlock (*p, none);
    EXPECT_TRUE (played.events.empty()) << "the click queued before preparation";
    // Drains once more, so a host note still waiting from before the preparation would show up in
    // the checks below.
    keys.drainHostNotes();
    EXPECT_FALSE (keys.isNoteOn (1, 40));
    EXPECT_FALSE (keys.isNoteOn (1, 50));
}
