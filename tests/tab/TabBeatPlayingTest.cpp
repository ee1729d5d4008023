// What the tab player sends for one beat.
#include "TabPlayerFixture.h"
#include "TabTestSupport.h"

#include "tab/ZnGPIFReader.h"

#include <climits>

using namespace tabplay;

namespace
{
// Edits its own copy and hands it back, so a table row can build a changed note in one expression.
// The plain function pointer accepts the rows' lambdas because they capture nothing.
ZnTabNote with (ZnTabNote n, void (*edit) (ZnTabNote&))
{
    edit (n);
    return n;
}

/** Plays the song's first beats: starts and runs frames. */
void play (PlayerFixture& f, std::unique_ptr<ZnTabSong> s, long frames)
{
    // The song is moved in, so a test has to set the capo or edit notes before calling this;
    // afterwards its own pointer is empty. Installing comes first so that the start finds a song
    // to play.
    f.install (std::move (s));
    f.start();
    f.engine.run (frames);
}
} // namespace

TEST (TabBeatPlaying, Velocities)
{
    // Nothing is sent for a note off the neck: a negative fret, or capo +
    // fret (summed without overflow) below 0 or above 22.
    struct Case { const char* name; ZnTabNote note; const char* sent; int capo = 0; };
    // Accents replace the note's own level: 47 accented and 95 heavily accented both come out as
    // 126, while a dead note with an accent gives 63. The negative fret needs its own check, since
    // capo 2 + fret -1 = 1 would pass a test of the sum alone. The two INT_MAX rows put the large
    // value once in the capo and once in the fret, so neither order of adding may wrap.
    const Case cases[] = {
        { "plain 95", note (4, 3, 95), "ctrl t0 s0 f3 v95 " },
        { "127 through the table", note (4, 3, 127), "ctrl t0 s0 f3 v125 " },
        { "31 through the table", note (4, 3, 31), "ctrl t0 s0 f3 v30 " },
        { "accent", with (note (4, 3, 47), [] (ZnTabNote& n) { n.effect.accentuated = true; }), "ctrl t0 s0 f3 v126 " },
        { "heavy accent", with (note (4, 3, 95), [] (ZnTabNote& n) { n.effect.heavyAccentuated = true; }),
          "ctrl t0 s0 f3 v126 " },
        { "dead accented", with (note (4, 3, 95), [] (ZnTabNote& n) { n.effect.deadNote = n.effect.accentuated = true; }),
          "ctrl t0 s0 f3 v63 " },
        { "fret above 22 with capo", note (4, 21, 95), nullptr, 2 },
        { "negative fret", note (4, -1, 95), nullptr, 2 },
        { "open string below a capo of -1", note (4, 0, 95), nullptr, -1 },
        { "capo -12 under fret 12", note (4, 5, 95), nullptr, -12 },
        { "capo + fret overflows", note (4, 1, 95), nullptr, INT_MAX },
        { "fret + capo overflows", note (4, INT_MAX, 95), nullptr, 1 },
    };
    // A fresh fixture per row keeps the recorded calls of one case out of the next. Five frames
    // are enough, as the first beat starts at about frame 1.
    for (const auto& c : cases)
    {
        PlayerFixture f;
        auto s = song ({ measure ({ beat (1, { c.note }) }) });
        s->tracks[0].capo = c.capo;
        play (f, std::move (s), 5);
        const auto ons = f.engine.callsWith ("ctrl t0");
        if (c.sent == nullptr)
        {
            EXPECT_TRUE (ons.empty()) << c.name;
            continue;
        }
        // Stops the test unless there is exactly one note-on, because the next line indexes the
        // first entry.
        ASSERT_EQ (ons.size(), 1u) << c.name;
        EXPECT_NE (ons[0].find (c.sent), std::string::npos) << c.name << ": " << ons[0];
    }

    // Proportion and humanisation: 50 % of 95 is 47, within +-10.
    PlayerFixture f;
    f.engine.setParameterFromAudio (42, 50.0f);
    f.engine.setParameterFromAudio (43, 10.0f);
    // The result varies from call to call, so the bounds are tried over 200 draws: 47 - 10 = 37
    // and 47 + 10 = 57. This checks the limits, not that the values spread.
    for (int k = 0; k < 200; ++k)
    {
        const int v = f.player.humanizeVel (95);
        EXPECT_GE (v, 37);
        EXPECT_LE (v, 57);
    }
    // At full proportion a variation of 50 could lift 127 to 177, beyond the largest MIDI
    // velocity, so the upper end has to be clamped.
    f.engine.setParameterFromAudio (42, 100.0f);
    f.engine.setParameterFromAudio (43, 50.0f);
    for (int k = 0; k < 200; ++k)
        EXPECT_LE (f.player.humanizeVel (127), 127);
}

TEST (TabBeatPlaying, Harmonics)
{
    // Builds the note on string 1, which the player's messages name s3: the tab counts strings
    // from the highest, starting at 1, and the messages from the lowest, starting at 0.
    auto harmonic = [] (int fret, int type, int data)
    {
        ZnTabNote n = note (1, fret);
        n.effect.harmonic = true;
        n.effect.harmonicType = type;
        n.effect.harmonicData = data;
        return n;
    };
    struct Case { const char* name; ZnTabNote note; int capo; const char* sent; };
    // A row expects either a control message with string and fret or a MIDI note by pitch. The
    // natural harmonic at 12 goes out as a fret without a capo, but as pitch 69 with capo 2. For
    // the artificial ones the data picks the interval added to 55: 7 adds 19 and gives 74, 3 adds
    // 31 and gives 86, and 40 adds nothing.
    const Case cases[] = {
        { "natural at 12", harmonic (12, 0, 0), 0, "ctrl t0 s3 f12 " },
        { "natural at 4 is dropped", harmonic (4, 0, 0), 0, nullptr },
        { "natural with capo 2 by pitch", harmonic (12, 0, 0), 2, "midi 90 n69 " },   // 0 + 2 + 55 + 12
        { "artificial at 7 by pitch", harmonic (2, 1, 7), 0, "midi 90 n74 " },        // 0 + 0 + 55 + 19
        { "artificial data outside the table", harmonic (2, 1, 40), 0, "midi 90 n55 " },
        { "pitch in the effect range is dropped", harmonic (2, 1, 3), 0, nullptr },     // 55 + 31 = 86
        { "natural at 12 under a capo of -13", harmonic (12, 0, 0), -13, nullptr },    // off the neck
    };
    for (const auto& c : cases)
    {
        PlayerFixture f;
        auto s = song ({ measure ({ beat (1, { c.note }) }) });
        s->tracks[0].capo = c.capo;
        play (f, std::move (s), 5);
        // Key switch 25 is expected in the dropped cases too: leaving out the note does not leave
        // out the switch sent for the beat.
        EXPECT_FALSE (f.engine.callsWith ("midi 90 n25 ").empty()) << c.name;
        if (c.sent == nullptr)
        {
            EXPECT_TRUE (f.engine.callsWith ("ctrl t0").empty()) << c.name;
            // A harmonic may also be sent by pitch, so a missing control message does not prove it
            // was dropped. The note number is read from behind " n", and whatever remains must lie
            // below 34, where the key switches are; the pitches in the table start at 55.
            for (const auto& call : f.engine.callsWith ("midi 90"))
                EXPECT_LT (std::stoi (call.substr (call.find (" n") + 2)), 34) << c.name << ": " << call;
            continue;
        }
        EXPECT_EQ (f.engine.callsWith (c.sent).size(), 1u) << c.name;
    }
}

TEST (TabBeatPlaying, KeySwitchesAndEffectSounds)
{
    auto dead = [] (int string)
    {
        ZnTabNote n = note (string, 0, 79);
        n.effect.deadNote = true;
        return n;
    };
    // The beats come from std::function and not from plain function pointers as in with(), because
    // some rows capture the helper above.
    struct Case { const char* name; std::function<ZnTabBeat()> make; std::vector<const char*> present;
                  std::vector<const char*> absent; };
    // 90 and 80 are MIDI's note-on and note-off, so the palm mute row wants key switches 24 and 26
    // pressed and also released within the five frames. Dead notes that are slapped or popped
    // sound as effect notes (92, 91 with a ghost note, 95 when popped), which is why those rows
    // forbid a normal note-on.
    const std::vector<Case> cases = {
        { "slapped dead note on string 3", [&] { auto b = beat (4, { dead (3) }); b.effect.slapping = true; return b; },
          { "midi 90 n31 ", "midi 90 n26 ", "midi 90 n92 v80" }, { "ctrl t0" } },
        { "with a ghost note", [&] { auto g = dead (3); g.effect.ghostNote = true; auto b = beat (4, { g });
                                     b.effect.slapping = true; return b; },
          { "midi 90 n91 " }, { "midi 90 n92 " } },
        { "popped dead note on string 2", [&] { auto b = beat (4, { dead (2) }); b.effect.popping = true; return b; },
          { "midi 90 n33 ", "midi 90 n95 " }, { "ctrl t0" } },
        { "popped note", [&] { auto b = beat (4, { note (2, 5) }); b.effect.popping = true; return b; },
          { "ctrl t0 s2 f5 v95 a34" }, {} },
        { "palm mute, staccato, tapping", [&] { auto n = note (4, 5); n.effect.palmMute = n.effect.staccato = true;
                                               auto b = beat (4, { n }); b.effect.tapping = true; return b; },
          { "midi 90 n24 ", "midi 80 n24 ", "midi 90 n26 ", "midi 80 n26 ", "midi 90 n30 ", "midi 90 n32 " }, {} },
        { "slide in from below", [&] { auto n = note (4, 5); n.effect.slide = true; n.effect.slideType = 4;
                                       return beat (4, { n }); },
          { "ctrl t4", "midi 90 n27 " }, {} },
        { "fade in, vibrato", [&] { auto n = note (4, 5); n.effect.vibrato = true; auto b = beat (4, { n });
                                    b.effect.fadeIn = true; return b; },
          { "ctrl t0 s0 f5 v95 a-1 vib fade" }, {} },
    };
    for (const auto& c : cases)
    {
        PlayerFixture f;
        play (f, song ({ measure ({ c.make() }) }), 5);
        for (const auto* text : c.present)
            EXPECT_FALSE (f.engine.callsWith (text).empty()) << c.name << ": " << text;
        for (const auto* text : c.absent)
            EXPECT_TRUE (f.engine.callsWith (text).empty()) << c.name << ": " << text;
    }
}

TEST (TabBeatPlaying, TiedBeatsAndRestrikes)
{
    // A tied beat: no key switch 24, no reset, no new note, no note-off between.
    {
        PlayerFixture f;
        auto origin = note (4, 5);
        origin.tieOrigin = true;
        auto tied = note (4, 5);
        tied.tied = true;
        // A quarter lasts 22050 frames here and the first beat starts at frame 1, so the beats
        // begin at 1, 22051 and 44101. The run ends just after the third start, soon enough that
        // the release of fret 7 plays no part.
        play (f, song ({ measure ({ beat (4, { origin }), beat (4, { tied }), beat (2, { note (4, 7) }) }) }),
              22050L * 2 + 10);
        // Three beats but two key switches and two note-ons: the first and the last beat send
        // them, the tied one in the middle adds none.
        EXPECT_EQ (f.engine.callsWith ("midi 90 n24 ").size(), 2u);
        EXPECT_EQ (f.engine.callsWith ("ctrl t0").size(), 2u);
        const auto offs = f.engine.callsWith ("ctrl t1 s0 f5");
        ASSERT_EQ (offs.size(), 1u);
        // A recorded call begins with its frame number, which std::stol reads before stopping at
        // the text behind it.
        EXPECT_NEAR ((double) std::stol (offs[0]), (double) 44101, 1.0);   // ended when fret 7 starts
        for (const auto& write : f.engine.paramWrites (19))
            EXPECT_NE (write.frame, 22051) << "the tied beat keeps the pitch bend";
    }
    // The same fret struck again: no note-off in between.
    {
        PlayerFixture f;
        play (f, song ({ measure ({ beat (4, { note (4, 5) }), beat (4, { note (4, 5) }), beat (2, { note (4, 7) }) }) }),
              22050L * 2 + 10);
        const auto offs = f.engine.callsWith ("ctrl t1 s0 f5");
        // A single release at the third beat means the first strike was not released at 22051,
        // when the same fret was struck again.
        ASSERT_EQ (offs.size(), 1u);
        EXPECT_NEAR ((double) std::stol (offs[0]), (double) 44101, 1.0);
    }
}

TEST (TabBeatPlaying, LetRingLastsUntilTheStringIsPlayedARestOrTheBarLine)
{
    auto ring = [] (int fret)
    {
        auto n = note (4, fret);
        n.effect.letRing = true;
        return n;
    };
    struct Case { const char* name; std::vector<ZnTabMeasure> measures; const char* end; long frame; };
    // The end message differs with the cause: type 3 when the next note on the string cuts the
    // ringing one, type 1 at a rest or a bar line. The bar line falls four quarters after frame 1,
    // at 4 * 22050 + 1 = 88201.
    const Case cases[] = {
        { "next note on the string", { measure ({ beat (4, { ring (5) }), beat (4, { note (3, 2) }),
                                                  beat (2, { note (4, 7) }) }) },
          "ctrl t3 s0 f5", 44101 },
        { "a rest", { measure ({ beat (4, { ring (5) }), beat (4, { note (3, 2) }), beat (2) }) }, "ctrl t1 s0 f5", 44101 },
        { "the bar line", { measure ({ beat (4, { ring (5) }), beat (4, { note (3, 2) }), beat (2, { note (3, 4) }) }),
                            measure ({ beat (1, { note (3, 2) }) }) },
          "ctrl t1 s0 f5", 88201 },
    };
    // The same notes two frets lower under a capo of 2 sound where these do:
    // every message, the let-ring releases included, names capo + fret.
    const auto underCapo = [] (std::vector<ZnTabMeasure> measures)
    {
        // Works on a copy, so the caller's measures stay as written for the run without a capo.
        // The lowest fret in the table is 2, so lowering by two reaches the open string but never
        // a negative fret, which would be dropped.
        for (auto& m : measures)
            for (auto& b : m.beats)
                for (auto& n : b.voices[0].notes)
                    n.fret -= 2;
        auto s = song (std::move (measures));
        s->tracks[0].capo = 2;
        return s;
    };
    for (const auto& c : cases)
    {
        PlayerFixture f;
        play (f, song (c.measures), 22050L * 4 + 10);
        PlayerFixture capo;
        play (capo, underCapo (c.measures), 22050L * 4 + 10);
        // Compares the complete call lists, frame numbers included, so a message that is late,
        // missing or extra fails as well as a wrong fret.
        EXPECT_EQ (capo.engine.calls, f.engine.calls) << c.name << " under a capo of 2";
        const auto ends = f.engine.callsWith (c.end);
        ASSERT_FALSE (ends.empty()) << c.name;
        EXPECT_NEAR ((double) std::stol (ends[0]), (double) c.frame, 1.0) << c.name;
        // Nothing ended it before.
        for (const auto& call : f.engine.calls)
        {
            // The margin of one frame matches the tolerance above; without it a release one frame
            // early would pass there and fail here.
            if (std::stol (call) < c.frame - 1)
            {
                EXPECT_TRUE (call.find ("ctrl t1 s0 f5") == std::string::npos
                             && call.find ("ctrl t3 s0 f5") == std::string::npos)
                    << c.name << ": " << call;
            }
        }
    }
    // A let-ring note off the neck (capo 2 + fret 21) never sounded: the
    // next note on its string releases nothing.
    {
        PlayerFixture f;
        auto s = song ({ measure ({ beat (4, { ring (21) }), beat (4, { note (4, 3) }), beat (2) }) });
        s->tracks[0].capo = 2;
        play (f, std::move (s), 22050L * 2 + 10);
        // 2 + 21 = 23 lies above the last fret, so the string must not be remembered as ringing.
        // The one note-on counted below is that of the second beat.
        EXPECT_TRUE (f.engine.callsWith ("ctrl t3").empty());
        EXPECT_EQ (f.engine.callsWith ("ctrl t0").size(), 1u);
    }
}

TEST (TabBeatPlaying, HammerOnUsesLegatoKeySwitchAndNoShortening)
{
    PlayerFixture f;
    // Sets the note length to 50 %, so that a shortened note can be told from one held for its
    // full value.
    f.engine.setParameterFromAudio (45, 50.0f);
    auto first = note (4, 5);
    first.effect.hammer = true;
    play (f, song ({ measure ({ beat (4, { first }), beat (4, { note (4, 7, 79) }), beat (2, { note (3, 0) }) }) }),
          22050L * 3);
    // The legato key switch comes with the second beat and carries the velocity of the note being
    // reached, 79, not that of the note hammered from.
    const auto legato = f.engine.callsWith ("midi 90 n29 v79");
    ASSERT_EQ (legato.size(), 1u);
    EXPECT_NEAR ((double) std::stol (legato[0]), (double) 22051, 1.0);
    // The first note ends when the second starts (beatOff after the new note).
    const auto offFirst = f.engine.callsWith ("ctrl t1 s0 f5");
    ASSERT_FALSE (offFirst.empty());
    EXPECT_NEAR ((double) std::stol (offFirst.back()), (double) 22051, 1.0);
    // The hammered note was not shortened; the next plain note was (50 % of a half).
    const auto offSecond = f.engine.callsWith ("ctrl t1 s0 f7");
    // The fret 7 note starts at 22051 and is held a whole quarter, to 44101; at 50 % it would have
    // ended near 33076. The last note, a half of 44100 frames, does end after 22050 of them.
    ASSERT_EQ (offSecond.size(), 1u);
    EXPECT_NEAR ((double) std::stol (offSecond[0]), (double) 44101, 1.0);
    const auto offThird = f.engine.callsWith ("ctrl t1 s1 f0");
    ASSERT_FALSE (offThird.empty());
    EXPECT_NEAR ((double) std::stol (offThird[0]), 44101 + 22050, 1.0);
}

TEST (TabBeatPlaying, StopEndsEverySoundingNote)
{
    // Notes struck again in the next beat, tied and let-ring notes all end at a stop.
    PlayerFixture f;
    auto ringing = note (3, 2);
    ringing.effect.letRing = true;
    auto origin = note (2, 4);
    origin.tieOrigin = true;
    auto tied = note (2, 4);
    tied.tied = true;
    play (f, song ({ measure ({ beat (4, { note (4, 5), ringing, origin }), beat (4, { note (4, 5), tied }),
                                beat (2, { note (1, 1) }) }) }),
          100);
    // Only 100 frames of the first quarter have passed, so the releases counted below come from
    // the stop and not from the next beat. One per string means that none is forgotten and none is
    // sent twice.
    f.engine.setParameterFromAudio (337, 0.0f);
    for (const auto* off : { "ctrl t1 s0 f5", "ctrl t1 s1 f2", "ctrl t1 s2 f4" })
        EXPECT_EQ (f.engine.callsWith (off).size(), 1u) << off;
}

TEST (TabBeatPlaying, ANoteListedManyTimesSoundsOnce)
{
    // Two beats: string 4 fret 5 listed `listings` times (with string 3 fret
    // 2 after it), then fret 7. Whether the song is built or read from a
    // score document, the player sends what one listing sends: voices
    // stacked on one string would sound many times too loud.
    auto built = [] (int listings)
    {
        // The parentheses matter: they ask for `listings` copies of the note, where braces would
        // list elements. The note on string 3 comes last, so it must still sound however many
        // duplicates stand before it.
        std::vector<ZnTabNote> notes (size_t (listings), note (4, 5));
        notes.push_back (note (3, 2));
        return song ({ measure ({ beat (4, notes), beat (4, { note (4, 7) }), beat (2) }) });
    };
    auto read = [] (int listings)
    {
        // Repeats the reference to note 0 in the beat's note list instead of repeating the note
        // itself. The document counts strings from the lowest, so its string 0 is string 4 of the
        // built song.
        std::string ids;
        for (int i = 0; i < listings; ++i)
            ids += "0 ";
        auto noteXml = [] (int id, int string, int fret)
        {
            return "<Note id=\"" + std::to_string (id) + "\"><Properties><Property name=\"String\"><String>"
                   + std::to_string (string) + "</String></Property><Property name=\"Fret\"><Fret>"
                   + std::to_string (fret) + "</Fret></Property></Properties></Note>";
        };
        const std::string pitches = "<Property name=\"Tuning\"><Pitches>28 33 38 43</Pitches></Property>";
        const std::string text =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GPIF><Score/><MasterTrack><Automations/></MasterTrack>"
            "<Tracks><Track id=\"0\"><Instrument ref=\"e-bass\"/><Properties>" + pitches + "</Properties>"
            "<GeneralMidi table=\"Instruments\"/></Track></Tracks>"
            "<MasterBars><MasterBar><Time>4/4</Time></MasterBar></MasterBars>"
            "<Bars><Bar id=\"0\"><Voices>0 -1 -1 -1</Voices></Bar></Bars>"
            "<Voices><Voice id=\"0\"><Beats>0 1 2</Beats></Voice></Voices>"
            "<Beats><Beat id=\"0\"><Dynamic>F</Dynamic><Rhythm ref=\"0\"/><Notes>" + ids + "1</Notes></Beat>"
            "<Beat id=\"1\"><Dynamic>F</Dynamic><Rhythm ref=\"0\"/><Notes>2</Notes></Beat>"
            "<Beat id=\"2\"><Rhythm ref=\"1\"/></Beat></Beats>"
            "<Notes>" + noteXml (0, 0, 5) + noteXml (1, 1, 2) + noteXml (2, 0, 7) + "</Notes>"
            "<Rhythms><Rhythm id=\"0\"><NoteValue>Quarter</NoteValue></Rhythm>"
            "<Rhythm id=\"1\"><NoteValue>Half</NoteValue></Rhythm></Rhythms></GPIF>";
        auto s = std::make_unique<ZnTabSong>();
        ZnGPIFReader (ZnGPIFReader::Dialect::gpx, true).readSong (juce::String::fromUTF8 (text.c_str()), *s);
        return s;
    };
    auto sent = [] (std::unique_ptr<ZnTabSong> s)
    {
        PlayerFixture f;
        play (f, std::move (s), 22050L * 2 + 10);
        return f.engine.calls;
    };
    struct Case { const char* name; std::unique_ptr<ZnTabSong> (*make) (int); };
    // The two lambdas have different types; the unary plus turns them into plain function
    // pointers, which fit the one member type.
    const Case cases[] = { { "built", +built }, { "read", +read } };
    for (const auto& c : cases)
    {
        const auto once = sent (c.make (1));
        // Pins down the reference run first: frets 5 and 2 in the first beat and fret 7 in the
        // second make three note-ons. Without this, a player that sent nothing would pass the
        // comparisons below.
        ASSERT_EQ (std::count_if (once.begin(), once.end(),
                                  [] (const std::string& m) { return m.find ("ctrl t0 ") != std::string::npos; }),
                   3)
            << c.name;
        for (const int listings : { 2, 33, 40 })
            EXPECT_EQ (sent (c.make (listings)), once) << c.name << " " << listings;
    }
}

TEST (TabBeatPlaying, TheDemoSongLetRingUnderACapoSoundsAsTwoFretsUp)
{
    // The demo song's bass track with every note let ring, played as written
    // under a capo of 2 and two frets up without one: the player sends the
    // same messages at the same frames (the let-ring releases included).
    TAB_REQUIRE_DATA();
    const auto bytes = tabtest::loadBytes ("Demo v5.gp5");
    const auto read = [&] (int capo, int raise)
    {
        auto s = std::make_unique<ZnTabSong>();
        EXPECT_EQ (tabtest::readBytes (bytes, *s), "");
        auto bass = std::find_if (s->tracks.begin(), s->tracks.end(), [] (const ZnTabTrack& t) { return t.strings.size() == 4; });
        EXPECT_NE (bass, s->tracks.end());
        // Copies the track out, because the song's track list is replaced further down and the
        // iterator points into it.
        ZnTabTrack track = *bass;
        track.capo = capo;
        for (auto& m : track.measures)
            for (auto& b : m.beats)
                for (auto& n : b.voices[0].notes)
                {
                    // Grace and trill frets are raised along with the main fret, since the capo
                    // shifts them too; left as written, ornaments would differ between the two
                    // runs.
                    n.effect.letRing = true;
                    n.fret += raise;
                    n.effect.graceFret += raise;
                    n.effect.trillFret += raise;
                }
        s->tracks = { std::move (track) };
        return s;
    };
    const auto sent = [] (std::unique_ptr<ZnTabSong> s)
    {
        PlayerFixture f;
        play (f, std::move (s), 44100L * 240);   // past the song's end
        return f.engine.calls;
    };
    const auto plain = sent (read (0, 2));
    // Makes sure the song really produces let-ring releases, so the equality below covers them.
    EXPECT_GT (std::count_if (plain.begin(), plain.end(), [] (const std::string& m) { return m.find (" ctrl t3 ") != std::string::npos; }),
               0);
    EXPECT_EQ (sent (read (2, 0)), plain);
}
