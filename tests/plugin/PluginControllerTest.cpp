// The plug-in controller: queue order and bounds, commands, the note list of
// the fretboard, GUI flags and the scroll rule. The tab transport commands
// are the tab player's (tests/tab/TabPlayerClockTest.cpp).
#include "engine/ZnInstrument.h"
#include "parameters/XRDDeferredChanges.h"
#include "realtime/RealTimeDetector.h"
#include "plugin/VQLocalPluginController.h"
#include "engine/ZnControlModule.h"
#include "plugin/ZnGuiUpdateTarget.h"
#include "engine/ZnPluginExtAPI.h"
#include "plugin/ZnScrollRule.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{
/** Records every step of the road in one log. */
struct Log
{
    // Holds no lock, so one thread at a time may write it. The tests keep to that by draining the
    // controller on a single thread and reading the steps after joining the others.
    std::vector<std::string> steps;
    void add (const std::string& s) { steps.push_back (s); }
};

// The prefix it logs tells the two roads apart: "midi" for a raw event turned into a message here,
// "shape" for a posted command passed through the module.
class RecordingModule : public ZnControlModule
{
public:
    explicit RecordingModule (Log& l) : log (l) {}
    void processMidi (ZnMidiEvent& event, ZnCtrlMsg& message) override
    {
        log.add ("midi " + std::to_string (event.data1));
        message.type = ZnCtrlMsg::noteOn;
        // Carries the key into the message, so the "out" and "voices" steps that follow show the
        // same number and can be matched to their event.
        message.ext.note = event.data1;
    }
    void processCtrlMsg (ZnCtrlMsg& message) override { log.add ("shape " + std::to_string (message.ext.note)); }
    void checkAndUpdateRiff() override {}
    void checkAndUpdatePattern() override {}
    Log& log;
};

// Logs the last two steps of a handled message. Both take the note from the message as it arrives,
// so a note changed or lost on the way would show in the log.
class RecordingInstrument : public ZnInstrument
{
public:
    explicit RecordingInstrument (Log& l) : log (l) {}
    void convertMessageToMidi (const ZnCtrlMsg& m) override { log.add ("out " + std::to_string (m.ext.note)); }
    void configVoices (ZnCtrlMsg& m) override { log.add ("voices " + std::to_string (m.ext.note)); }
    Log& log;
};

// Logs parameter changes made through the audio entry and ignores the GUI one, so a "param" step
// shows which of the two a command used.
class RecordingApi : public ZnPluginExtAPI
{
public:
    explicit RecordingApi (Log& l) : log (l) {}
    void setParameterFromGUI (int, float, ZnAutomationControl*) override {}
    void setParameterFromAudio (int id, float value) override
    {
        // The cast drops the decimals std::to_string would print for a float, so the step reads
        // "param 336=1".
        log.add ("param " + std::to_string (id) + "=" + std::to_string ((int) value));
    }
    Log& log;
};

/** A controller whose "editor" is a recorder, open or closed at will. */
class TestController : public VQLocalPluginController, public ZnGuiUpdateTarget
{
public:
    // With no target the controller has nobody to serve its flags to; the flag test opens the
    // editor halfway through to see them kept and then delivered.
    ZnGuiUpdateTarget* activeEditorTarget() override { return editorOpen ? this : nullptr; }
    void guiFlagRaised (int flag, const std::vector<ZnCtrlExt>&) override { served.push_back (flag); }
    bool editorOpen = false;
    std::vector<int> served;
};

// The controller wired to recorders that share one log. The log is declared before the recorders
// because they hold a reference to it and must be destroyed first. The pointers are set in the
// constructor's body, when all the members exist.
struct Rig
{
    Rig()
    {
        instrument.controlModule = &module;
        controller.instrument = &instrument;
        controller.extApi = &api;
        controller.audioThreads = &audioThreads;
    }
    Log log;
    RecordingModule module { log };
    RecordingInstrument instrument { log };
    RecordingApi api { log };
    TestController controller;
    // A thread that calls enter() on this posts as the audio side; the test's own thread never
    // does, so its posts count as the editor's.
    XRDAudioThreads audioThreads;
};

// preProcessed marks a message as already shaped: the controller then sends it to the instrument
// without calling the module.
ZnCtrlMsg message (int type, int note = 0, bool preProcessed = false)
{
    ZnCtrlMsg m;
    m.type = type;
    m.ext.note = note;
    m.preProcessed = preProcessed;
    return m;
}

// Goes through the byte parser, so the status is the full MIDI byte: 0x90 for a note-on, 0x80 for
// a note-off, 0xB0 for a controller, all on the first channel.
ZnMidiEvent noteEvent (int status, int key, int velocity)
{
    ZnMidiEvent e;
    const uint8_t bytes[] { (uint8_t) status, (uint8_t) key, (uint8_t) velocity };
    ZnMidiEvent::fromBytes (bytes, 3, 0, false, e);
    return e;
}
} // namespace

// The commands are posted before the events on purpose: the events must still come out first,
// which posting order alone would not give.
TEST (PluginController, EventsGoFirstThenCommandsInOrderAndShapedMessagesSkipTheModule)
{
    Rig rig;
    rig.controller.postCtrlMsg (message (ZnCtrlMsg::noteOn, 50));
    rig.controller.postCtrlMsg (message (ZnCtrlMsg::noteOff, 51, true));
    rig.controller.postMidiEvent (noteEvent (0x90, 40, 100));
    rig.controller.postMidiEvent (noteEvent (0x90, 41, 100));
    rig.controller.processProcUpdate();

    // Each event or command runs to its end before the next starts. Note 51 was posted as already
    // shaped, so it has no "shape" step.
    const std::vector<std::string> expected { "midi 40", "out 40", "voices 40", "midi 41", "out 41", "voices 41",
                                              "shape 50", "out 50", "voices 50", "out 51", "voices 51" };
    EXPECT_EQ (rig.log.steps, expected);

    rig.log.steps.clear();
    rig.controller.processProcUpdate();
    EXPECT_TRUE (rig.log.steps.empty()) << "the queues were drained";
}

TEST (PluginController, AudioThreadPostsTakeNoLockAndFollowTheEditorsOfTheirKind)
{
    Rig rig;   // this thread plays the editor
    rig.controller.postCtrlMsg (message (ZnCtrlMsg::noteOn, 50));
    rig.controller.postMidiEvent (noteEvent (0x90, 40, 100));

    // The parameter dispatch and the players post during a block.
    realtime_check::reset();
    std::thread audio ([&rig]
    {
        // Must come before the posts, which would otherwise count as the editor's. It also stands
        // before the span, so the detector watches just the three posts.
        rig.audioThreads.enter();
        const realtime_check::AudioSpan span;
        rig.controller.postCtrlMsg (message (ZnCtrlMsg::noteOn, 60));
        rig.controller.postMidiEvent (noteEvent (0x90, 41, 100));
        rig.controller.postCtrlMsg (message (ZnCtrlMsg::noteOff, 61, true));
    });
    audio.join();
    EXPECT_TRUE (realtime_check::noViolation());

    rig.controller.processProcUpdate();
    // Both sides' events come before both sides' commands, and within each kind the editor's go
    // first: 40 then 41, then 50 before 60 and 61.
    const std::vector<std::string> expected { "midi 40", "out 40", "voices 40", "midi 41", "out 41", "voices 41",
                                              "shape 50", "out 50", "voices 50", "shape 60", "out 60", "voices 60",
                                              "out 61", "voices 61" };
    EXPECT_EQ (rig.log.steps, expected);

    // The audio side is bounded as the editor's: full, it drops and counts
    // but keeps room for releases.
    using C = ZnPluginController;
    size_t accepted = 0;
    bool releaseFits = false;
    std::thread flood ([&]
    {
        rig.audioThreads.enter();
        // Ends at the first refusal, and that refused post is the single drop counted below. The
        // audio queue starts empty because the drain above took its messages.
        while (rig.controller.postCtrlMsg (message (ZnCtrlMsg::noteOn)))
            ++accepted;
        releaseFits = rig.controller.postCtrlMsg (message (ZnCtrlMsg::noteOff));
    });
    flood.join();
    EXPECT_EQ (accepted, C::queueCapacity - C::reservedForReleases);
    EXPECT_TRUE (releaseFits);
    EXPECT_EQ (rig.controller.droppedCtrlMsgs.load(), 1u);
    EXPECT_TRUE (rig.controller.postCtrlMsg (message (ZnCtrlMsg::noteOn))) << "the editor's queue is apart";
}

TEST (PluginController, ConcurrentEditorAndAudioPostsAreEachHandledOnceInTheirOrder)
{
    // The editor posts while the audio thread posts and drains: each side's
    // messages arrive once each, in the order posted. (The editor retries
    // when its queue is full, so drops are counted there.)
    Rig rig;
    constexpr int perSide = 2000;
    // Lies above perSide, so the note alone tells who posted it: 0 to 1999 is the editor, 10000 to
    // 11999 the audio thread.
    constexpr int audioBase = 10000;
    std::atomic<bool> editorDone { false };
    std::thread editor ([&]
    {
        for (int i = 0; i < perSide; ++i)
            while (! rig.controller.postCtrlMsg (message (ZnCtrlMsg::noteOn, i)))
                std::this_thread::yield();
        // Set after the last post has been accepted. Once the audio thread sees it, everything
        // from the editor is queued, and one more drain is enough to collect the rest.
        editorDone = true;
    });
    std::thread audio ([&]
    {
        rig.audioThreads.enter();
        for (int i = 0; i < perSide; ++i)
        {
            rig.controller.postCtrlMsg (message (ZnCtrlMsg::noteOn, audioBase + i));
            // Draining every 16 posts keeps the audio queue short, as these posts are not retried.
            // It also makes room for the editor, which spins while its own queue is full.
            if (i % 16 == 15)
                rig.controller.processProcUpdate();
        }
        while (! editorDone)
        {
            rig.controller.processProcUpdate();
            std::this_thread::yield();
        }
        // Needed because the editor may post its last messages between the previous drain and the
        // moment the flag is seen.
        rig.controller.processProcUpdate();
    });
    editor.join();
    audio.join();

    std::vector<int> fromEditor, fromAudio;
    // Each message logs three steps with the same note; taking just the "shape" one counts it
    // once. The number starts after the six characters of the prefix.
    for (const auto& step : rig.log.steps)
        if (step.rfind ("shape ", 0) == 0)
        {
            const int note = std::stoi (step.substr (6));
            (note >= audioBase ? fromAudio : fromEditor).push_back (note);
        }
    std::vector<int> expectedEditor (perSide), expectedAudio (perSide);
    for (int i = 0; i < perSide; ++i)
    {
        expectedEditor[(size_t) i] = i;
        expectedAudio[(size_t) i] = audioBase + i;
    }
    EXPECT_EQ (fromEditor, expectedEditor);
    EXPECT_EQ (fromAudio, expectedAudio);
}

TEST (PluginController, CommandTable)
{
    struct Case { int type; std::vector<std::string> steps; };
    const Case cases[] {
        { 2, {} }, { 6, {} }, { 10, {} }, { 13, {} }, { 17, {} }, { 27, {} }, { 30, {} }, { -1, {} },
        { 3, { "shape 7", "out 7", "voices 7" } },
        { 4, { "shape 7", "out 7", "voices 7" } },
        { 5, { "shape 7", "out 7", "voices 7" } },
        { 11, { "param 336=1" } },
        { 12, { "param 336=0" } },
        // Without a tab player the tab commands go nowhere.
        { 18, {} }, { 19, {} }, { 20, {} }, { 26, {} },
    };
    for (const auto& c : cases)
    {
        // A fresh rig for each case, so no queued message or logged step carries over to the next
        // type.
        Rig rig;
        rig.controller.postCtrlMsg (message (c.type, 7));
        rig.controller.processProcUpdate();
        EXPECT_EQ (rig.log.steps, c.steps) << "type " << c.type;
    }
}

TEST (PluginController, FullQueuesDropAndCountButKeepRoomForReleases)
{
    using C = ZnPluginController;
    Rig rig;
    auto& controller = rig.controller;

    size_t accepted = 0;
    while (controller.postCtrlMsg (message (ZnCtrlMsg::noteOn)))
        ++accepted;
    EXPECT_EQ (accepted, C::queueCapacity - C::reservedForReleases);
    EXPECT_EQ (controller.droppedCtrlMsgs.load(), 1u);
    // The second drop: the first was the refusal that ended the loop above. The releases that
    // follow must leave the count at 2.
    EXPECT_FALSE (controller.postCtrlMsg (message (ZnCtrlMsg::riffPlayOn)));

    // These four types may use the reserved places, so all of them are accepted although a note-on
    // was just refused.
    for (int type : { 1, 3, 4, 5 })
        EXPECT_TRUE (controller.postCtrlMsg (message (type))) << "type " << type;
    EXPECT_EQ (controller.droppedCtrlMsgs.load(), 2u);

    accepted = 0;
    while (controller.postMidiEvent (noteEvent (0x90, 40, 100)))
        ++accepted;
    EXPECT_EQ (accepted, C::queueCapacity - C::reservedForReleases);
    EXPECT_TRUE (controller.postMidiEvent (noteEvent (0x80, 40, 0)));
    EXPECT_TRUE (controller.postMidiEvent (noteEvent (0x90, 40, 0))) << "a note-on of velocity 0 is a note-off";
    // A controller event is no release, so the reserve is closed to it. With the refusal that
    // ended the loop this makes two drops.
    EXPECT_FALSE (controller.postMidiEvent (noteEvent (0xB0, 1, 5)));
    EXPECT_EQ (controller.droppedMidiEvents.load(), 2u);

    // Draining makes room again.
    controller.processProcUpdate();
    EXPECT_TRUE (controller.postCtrlMsg (message (ZnCtrlMsg::noteOn)));
    EXPECT_TRUE (controller.postMidiEvent (noteEvent (0x90, 40, 100)));
}

// Type 0 adds a note, type 1 removes the one that matches exactly, and types 4 and 5 clear the
// list. Changes are queued and reach soundingNotes in processGuiUpdate, here with the editor
// closed throughout.
TEST (PluginController, SoundingNotesFollowTheNoteQueueWithOrWithoutAnEditor)
{
    Rig rig;
    auto& controller = rig.controller;
    auto note = [] (int type, int string, int fret, int shift = 0)
    {
        ZnCtrlMsg m;
        m.type = type;
        m.ext.playString = string;
        m.ext.playFret = fret;
        m.ext.pitchShift = shift;
        return m;
    };

    controller.notifyUiNoteUpdate (note (0, 0, 3));
    controller.notifyUiNoteUpdate (note (0, 1, 5));
    // Same string and fret as the note before, but another shift, so it is an entry of its own:
    // three in all.
    controller.notifyUiNoteUpdate (note (0, 1, 5, 2));
    controller.processGuiUpdate();
    EXPECT_EQ (controller.soundingNotes.size(), 3u);

    controller.notifyUiNoteUpdate (note (1, 1, 5));    // only the exact string, fret and shift
    controller.notifyUiNoteUpdate (note (3, 2, 7));    // never stored: removes nothing
    controller.notifyUiNoteUpdate (note (30, 0, 3));   // other types change nothing
    controller.processGuiUpdate();
    // An assertion that ends the test, since the next lines index into the list. What is left is
    // string 0 fret 3, then string 1 fret 5 with shift 2, in the order they were added.
    ASSERT_EQ (controller.soundingNotes.size(), 2u);
    EXPECT_EQ (controller.soundingNotes[0].playString, 0);
    EXPECT_EQ (controller.soundingNotes[1].pitchShift, 2);

    for (int type : { 4, 5 })
    {
        controller.notifyUiNoteUpdate (note (0, 3, 1));
        // String and fret -1 match no stored note, so an empty list shows that these types clear
        // everything without looking at the position.
        controller.notifyUiNoteUpdate (note (type, -1, -1));
        controller.processGuiUpdate();
        EXPECT_TRUE (controller.soundingNotes.empty()) << "type " << type;
    }

    // A full note queue still takes the releases.
    size_t accepted = 0;
    // Runs until the first drop, which leaves the queue full for ordinary notes. The release
    // posted next must still get in, so the count stays at 1.
    while (controller.droppedUiNotes.load() == 0)
    {
        controller.notifyUiNoteUpdate (note (0, 0, 1));
        ++accepted;
    }
    controller.notifyUiNoteUpdate (note (4, -1, -1));
    EXPECT_EQ (controller.droppedUiNotes.load(), 1u);
    controller.processGuiUpdate();
    EXPECT_TRUE (controller.soundingNotes.empty());
}

TEST (PluginController, FlagsWaitForAnEditorAndAreServedInOrder)
{
    Rig rig;
    auto& controller = rig.controller;
    // Raised in a mixed order, so that the order of serving cannot come from the order of raising.
    for (int flag : { 13, 0, 19, 14, 6, 23, 16, 1 })
        controller.raiseGuiFlag (flag);
    controller.raiseGuiFlag (24);   // outside the flags: ignored
    controller.raiseGuiFlag (-1);

    controller.processGuiUpdate();
    EXPECT_TRUE (controller.served.empty());
    EXPECT_TRUE (controller.isGuiFlagRaised (19)) << "flags survive while no editor is open";

    controller.editorOpen = true;
    controller.processGuiUpdate();
    // The order is the controller's own, neither numeric nor that of raising: 14 and 16 come
    // before 6, and 13 is last. The extra parentheses keep the macro from splitting the list at
    // its commas.
    EXPECT_EQ (controller.served, (std::vector<int> { 0, 1, 14, 16, 6, 23, 19, 13 }));
    for (int flag = 0; flag < ZnPluginController::numGuiFlags; ++flag)
        EXPECT_FALSE (controller.isGuiFlagRaised (flag)) << flag;

    controller.served.clear();
    controller.processGuiUpdate();
    EXPECT_TRUE (controller.served.empty()) << "a served flag is not served again";
}

// With a width of 400 the margin works out at 40, so from view 0 the view stays up to 360 and
// moves at 361. Centring gives x minus half the width: 500 - 200 = 300. Near the end, 1900 - 200 =
// 1700 would pass the last position, 2000 - 400 = 1600, so the result is 1900 - 40 = 1860. Near
// the start, 100 - 200 is negative and becomes 0.
TEST (ScrollRule, ViewPositionTable)
{
    struct Case { double x, w, v, W, expected; };
    const Case cases[] {
        { 500, 400, 0, 2000, 300 },     // right of the view: centred
        { 1900, 400, 1500, 2000, 1860 }, // too near the content's end to centre: margin
        { 361, 400, 0, 2000, 161 },     // just past the right margin
        { 360, 400, 0, 2000, 0 },       // on the right margin: stays
        { 100, 400, 80, 2000, 0 },      // left of the margin, near the start: to 0
        { 700, 400, 680, 2000, 500 },   // left of the margin, room to centre
        { 300, 400, 100, 2000, 100 },   // inside: stays
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (ZnScrollRule::viewPosition (c.x, c.w, c.v, c.W), c.expected)
            << "x " << c.x << " w " << c.w << " v " << c.v << " W " << c.W;
}

// While playing, the target is the whole step before the count, wrapped into the length, at 34 per
// step: 5.7 gives 5 - 1 = 4; 17.0 gives 16, which wraps to 0; 0.5 gives -1, which wraps to 15. The
// selection counts only when stopped: the second case has note 3 selected and still expects 0.
TEST (ScrollRule, RiffTargetTable)
{
    struct Case { bool on; double stepCount; int length; int selected; double expected; };
    const Case cases[] {
        { true, 5.7, 16, -1, 4 * 34.0 },
        { true, 17.0, 16, 3, 0.0 },       // wraps into the riff
        { true, 0.5, 16, -1, 15 * 34.0 }, // the step before the first
        { false, 9.0, 16, 3, 3 * 34.0 },  // stopped: the first selected note
        { false, 9.0, 16, -1, 0.0 },      // stopped, nothing selected
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (ZnScrollRule::riffTarget (c.on, c.stepCount, c.length, c.selected), c.expected)
            << "on " << c.on << " step " << c.stepCount;
}
