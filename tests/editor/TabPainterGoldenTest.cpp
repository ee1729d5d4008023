// Golden pictures of the tablature painter: short measures that show each
// kind of mark. TORVELL_UPDATE_GOLDEN=1 rewrites them (tests/ui/golden).
#include "TabPainterFixture.h"

#include "ui/UiTestSupport.h"

#include <functional>

using namespace tabpaint;

namespace
{
// Takes the note by value, lets set edit the effect of that copy and returns it, so a note with
// effects can be written inline in a beat's braced list.
ZnTabNote withEffect (ZnTabNote n, const std::function<void (ZnTabNoteEffect&)>& set)
{
    set (n.effect);
    return n;
}

// Two measures with the same seven values, first plain, then dotted. The empty note list makes
// TrackBuilder::beat mark the voice empty, which is what makes these beats rests.
void rests (TrackBuilder& b)
{
    for (bool dotted : { false, true })
    {
        b.measure();
        for (int value : { 1, 2, 4, 8, 16, 32, 64 })
            b.beat (value, {}, 30).voices[0].duration.dotted = dotted;
    }
}

void stemsAndFlags (TrackBuilder& b)
{
    b.measure();
    for (int value : { 1, 2, 4, 8, 16, 32, 64 })
        b.beat (value, { note (1, 3) }, 26);
    // The dotted flag goes on through the reference beat() returns, so the flagged beats stay
    // one-liners.
    b.beat (16, { note (2, 5) }, 26).voices[0].duration.dotted = true;
    b.beat (1, { note (3, 7) }, 26).voices[0].duration.dotted = true;
    b.beat (4, { note (1, 5), note (3, 7) }, 26);
    b.beat (8, { note (2, 0), note (4, 3) }, 26);
}

// Groups of mixed values, joined by beat index within the measure, counted from 0. Each beam call
// has to follow the beats it names, because it writes to them at once. The last beat of a group
// takes a 26 pixel step against 18 or 20 inside it, which sets the groups apart.
void beams (TrackBuilder& b)
{
    b.measure();
    b.beat (8, { note (1, 3) }, 20);
    b.beat (16, { note (1, 5) }, 26);
    b.beam (0, 1);
    b.beat (16, { note (2, 3) }, 20);
    b.beat (8, { note (2, 5) }, 26);
    b.beam (2, 3);
    b.beat (16, { note (3, 3) }, 18);
    b.beat (8, { note (3, 5) }, 18);
    b.beat (32, { note (3, 7) }, 26);
    b.beam (4, 6);
    b.beat (32, { note (4, 3) }, 18);
    b.beat (32, { note (4, 5) }, 26);
    b.beam (7, 8);
    b.beat (64, { note (4, 3) }, 18);
    b.beat (64, { note (4, 5) }, 26);
    b.beam (9, 10);
}

void bends (TrackBuilder& b)
{
    b.measure();
    // Pairs of bend type and amount: type 1 runs through five amounts, types 2 to 5 get one each.
    const std::pair<int, int> cases[] { { 1, 50 }, { 1, 100 }, { 1, 150 }, { 1, 200 }, { 1, 30 }, { 2, 75 }, { 3, 100 }, { 4, 25 }, { 5, 250 } };
    // A bend is set in two places, on the note's effect (type and amount) and as hasBend on the
    // beat.
    for (const auto& [type, amount] : cases)
        b.beat (4, { withEffect (note (3, 5), [type, amount] (ZnTabNoteEffect& e) {
                    e.bend = true;
                    e.bendType = type;
                    e.bendValue = amount;
                }) }, 40).hasBend = true;
}

void ghostAndDead (TrackBuilder& b)
{
    b.measure();
    b.beat (4, { withEffect (note (1, 5), [] (ZnTabNoteEffect& e) { e.ghostNote = true; }) }, 30);
    b.beat (4, { withEffect (note (2, 12), [] (ZnTabNoteEffect& e) { e.ghostNote = true; }) }, 30);
    b.beat (4, { withEffect (note (3, 0), [] (ZnTabNoteEffect& e) { e.deadNote = true; }) }, 30);
    // Both flags on one note, so the picture pins how the two marks combine.
    b.beat (4, { withEffect (note (4, 0), [] (ZnTabNoteEffect& e) { e.deadNote = e.ghostNote = true; }) }, 30);
    // One chord with four velocities, 127 by default, then 15, 63 and 95, so differences by
    // velocity show side by side.
    b.beat (4, { note (1, 12), note (2, 7, 15), note (3, 7, 63), note (4, 7, 95) }, 30);
    b.beat (4, { withEffect (note (2, 5), [] (ZnTabNoteEffect& e) {
                e.grace = true;
                e.graceFret = 3;
            }) }, 34);
    b.beat (4, { withEffect (note (3, 5), [] (ZnTabNoteEffect& e) {
                e.trill = true;
                e.trillFret = 7;
            }) }, 40).hasTrill = true;
}

void slides (TrackBuilder& b)
{
    auto sliding = [] (int string, int fret, int type) {
        return withEffect (note (string, fret), [type] (ZnTabNoteEffect& e) {
            e.slide = true;
            e.slideType = type;
        });
    };
    b.measure();
    // Types 0 and 1 are set on the note alone, and a plain note on the same string follows as the
    // target: up from 3 to 5, down from 7 to 5, and up from the open string.
    b.beat (4, { sliding (2, 3, 0) }, 34);
    b.beat (4, { note (2, 5) }, 34);
    b.beat (4, { sliding (2, 7, 1) }, 34);
    b.beat (4, { note (2, 5) }, 34);
    b.beat (4, { sliding (3, 0, 1) }, 34);
    b.beat (4, { note (3, 5) }, 34);
    const int types[] { 2, 3, 4, 5 };
    for (int type : types)
    {
        // Types 2 to 5 are set on the beat as well as on the note.
        auto& beat = b.beat (4, { sliding (2, 5, type) }, 34);
        beat.hasSlide = true;
        beat.slideType = type;
    }
}

void hammers (TrackBuilder& b)
{
    auto hammer = [] (int string, int fret) { return withEffect (note (string, fret), [] (ZnTabNoteEffect& e) { e.hammer = true; }); };
    b.measure();
    b.beat (4, { hammer (2, 5) }, 34);
    b.beat (4, { note (2, 7) }, 34);
    b.beat (4, { hammer (2, 7) }, 34);
    b.beat (4, { note (2, 5) }, 34);
    b.beat (4, { hammer (4, 5) }, 34);
    b.beat (4, { note (4, 7) }, 34);
    b.beat (4, { note (3, 5) }, 34);
    auto tied = note (3, 5);
    tied.tied = true;
    // Measure and beat index of the note this one is tied to: beat 6 is the plain note on string 3
    // added just before. Beats inserted earlier in the measure would shift that index.
    tied.tieMeasure = 0;
    tied.tieBeat = 6;
    b.beat (4, { tied }, 34).hasTie = 1;
}

void tuplets (TrackBuilder& b)
{
    b.measure();
    for (int j = 0; j < 3; ++j)
        b.beat (8, { note (1, 3 + j) }, 22);
    b.beam (0, 2);
    b.tuplet (0, 2, 3, 2);
    for (int j = 0; j < 11; ++j)
        b.beat (16, { note (2, j % 5) }, 16);
    // The triplet took beats 0 to 2, so the eleven sixteenths are beats 3 to 13, both ends
    // included, for the beam and the tuplet alike.
    b.beam (3, 13);
    b.tuplet (3, 13, 11, 8);
}

// Flags on neighbouring beats, to show where a run goes on and where it ends. Palm mute sits on
// beats 0 and 2 with a tied beat between them, and the harmonics are two of kind 0 followed by one
// of kind 1.
void runs (TrackBuilder& b)
{
    b.measure();
    b.beat (4, { note (1, 3) }, 34).hasPalmMute = true;
    auto tied = note (1, 3);
    tied.tied = true;
    tied.tieMeasure = 0;
    tied.tieBeat = 0;
    b.beat (4, { tied }, 34).hasTie = 1;
    b.beat (4, { note (1, 5) }, 34).hasPalmMute = true;
    b.beat (4, { note (2, 5) }, 34);
    for (int kind : { 0, 0, 1 })
    {
        auto& beat = b.beat (4, { note (2, 12) }, 34);
        beat.hasHarmonic = true;
        beat.harmonicType = kind;
    }
    b.measure();
    // One vibrato beat alone, a gap, then three in a row. The beat after those sets effect.vibrato
    // instead, a separate field from hasVibrato.
    b.beat (4, { note (3, 5) }, 34).hasVibrato = true;
    b.beat (4, { note (3, 5) }, 34);
    b.beat (4, { note (3, 7) }, 30).hasVibrato = true;
    b.beat (4, { note (3, 7) }, 30).hasVibrato = true;
    b.beat (4, { note (3, 7) }, 34).hasVibrato = true;
    b.beat (4, { note (4, 3) }, 34).effect.vibrato = true;
    b.beat (4, { note (4, 3) }, 34);
}

void markersAndRepeats (TrackBuilder& b)
{
    // The references to the measures stay usable while more are added because TrackBuilder
    // reserves its capacity up front.
    auto& intro = b.measure (4, 4, true);
    intro.header.markerName = "*Intro";
    intro.header.tripletFeel = 1;
    b.beat (2, { note (1, 3) }, 40);
    b.beat (2, { note (1, 5) }, 40);
    auto& second = b.measure();
    // A bit mask: bits 0 and 2 here, bit 1 alone in the next measure.
    second.header.repeatAlternative = 0b101;
    second.header.markerName = juce::String::fromUTF8 ("*Coda \xc3\xa9");
    second.header.tripletFeel = 1;
    b.beat (1, { note (2, 3) }, 60);
    // Comes after the measure's beats, since it moves the cursor on by 8 pixels and a later beat
    // would start behind that space.
    b.closeRepeat (3);
    // The signature changes and a repeat opens, so the first beat starts 8 + 40 = 48 pixels into
    // the measure; the second measure, with neither, needs 20.
    auto& third = b.measure (3, 4, true);
    third.header.repeatAlternative = 0b10;
    b.beat (2, { note (3, 3) }, 40);
    b.beat (4, { note (3, 5) }, 40);
    b.closeRepeat (1);
}

void marks (TrackBuilder& b)
{
    b.measure();
    b.beat (4, { note (2, 3) }, 34).hasStaccato = true;
    b.beat (4, { note (2, 3) }, 34).hasAccent = true;
    b.beat (4, { note (2, 3) }, 34).effect.fadeIn = true;
    for (int type : { 6, 7, 8, 9, 10, 11 })
    {
        auto& beat = b.beat (4, { note (2, 5) }, 40);
        beat.effect.hasTremoloBar = true;
        beat.effect.tremoloBarType = type;
        // Type 6 gets 50, type 7 gets 100 and types 8 to 11 get 150.
        beat.effect.tremoloBarValue = type == 6 ? 50 : (type == 7 ? 100 : 150);
    }
    b.measure();
    for (int value : { 8, 16, 32 })
    {
        // The beat itself stays a quarter; only the picking duration changes, from 8 to 32.
        auto& beat = b.beat (4, { note (3, 5) }, 34);
        beat.hasTremoloPicking = true;
        beat.tremoloPickingDuration.value = value;
    }
    b.beat (4, { note (1, 3), note (2, 5) }, 34).effect.strokeDirection = 2;
    b.beat (4, { note (1, 3), note (2, 5) }, 34).effect.strokeDirection = 1;
    b.beat (4, { withEffect (note (3, 5), [] (ZnTabNoteEffect& e) { e.letRing = true; }) }, 34);
    auto& chord = b.beat (4, { note (1, 2), note (2, 2), note (3, 0) }, 60);
    chord.effect.chord.name = "*Am7";
    chord.text = "*let it ring";
}

struct Case
{
    const char* name;
    void (*build) (TrackBuilder&);
    int current;   // index of the highlighted beat in the first measure, -1 for none
};

// The name is also part of the golden picture's name, so renaming a case makes it look for another
// picture. The highlighted beats are the quarter in "stems-flags" and the first ghost note in
// "ghost-dead".
const Case cases[] {
    { "rests", rests, -1 },          { "stems-flags", stemsAndFlags, 2 }, { "beams", beams, -1 },
    { "bends", bends, -1 },          { "ghost-dead", ghostAndDead, 0 },   { "slides", slides, -1 },
    { "hammers-ties", hammers, -1 }, { "tuplets", tuplets, -1 },          { "runs", runs, -1 },
    { "markers-repeats", markersAndRepeats, -1 }, { "marks", marks, -1 },
};
} // namespace

TEST (TabPainterGolden, ShortMeasures)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new builder for each case, so the cursor and the measure and beat indices start at 0,
        // as the ties and the highlight index expect.
        TrackBuilder b;
        c.build (b);
        // Taken only after build has added all beats, and it points into b.track, the same track
        // that is painted.
        const auto* current = c.current >= 0 ? &b.track.measures[0].beats[(size_t) c.current] : nullptr;
        EXPECT_TRUE (UiTest::matchesGolden (paint (b.track, current), juce::String ("tab-") + c.name));
    }
}
