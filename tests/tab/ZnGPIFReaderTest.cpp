// The score document reader on hand-written documents.
#include "TabTestSupport.h"

#include "tab/ZnGP3Reader.h"
#include "tab/ZnGPIFReader.h"

#include <climits>

using namespace tabtest;

namespace
{
/** A score document from its collections (each the inner XML of one element). */
struct Doc
{
    // The defaults form the smallest document that reads: a 4/4 master bar, then bar 0, voice 0,
    // beat 0 and a quarter note at fret 5, each found through the id named by the one before it. A
    // test replaces one collection and leaves the rest valid.
    std::string score, masterTrack, tracks, masterBars = "<MasterBar><Time>4/4</Time><Bars>0</Bars></MasterBar>",
        bars = "<Bar id=\"0\"><Voices>0 -1 -1 -1</Voices></Bar>", voices = "<Voice id=\"0\"><Beats>0</Beats></Voice>",
        beats = "<Beat id=\"0\"><Rhythm ref=\"0\"/><Notes>0</Notes></Beat>",
        notes = "<Note id=\"0\"><Properties><Property name=\"String\"><String>0</String></Property>"
                "<Property name=\"Fret\"><Fret>5</Fret></Property></Properties></Note>",
        rhythms = "<Rhythm id=\"0\"><NoteValue>Quarter</NoteValue></Rhythm>";

    Doc()
    {
        tracks = bassTrack();
    }

    // The tuning, lowest pitch first, is written twice, in the track's own properties and in those
    // of its first staff, so that one track serves both dialects. Instrument and GeneralMidi must
    // be present for the gpx dialect, as RefusedDocuments shows.
    static std::string bassTrack (const std::string& instrument = "e-bass", const std::string& pitches = "28 33 38 43")
    {
        return "<Track id=\"0\"><Instrument ref=\"" + instrument + "\"/><Properties><Property name=\"Tuning\"><Pitches>"
               + pitches + "</Pitches></Property></Properties><GeneralMidi table=\"Instruments\"/>"
               "<Staves><Staff><Properties><Property name=\"Tuning\"><Pitches>" + pitches
               + "</Pitches></Property></Properties></Staff></Staves><InstrumentSet><Type>electricBass</Type>"
               "</InstrumentSet></Track>";
    }

    // Puts the collections into the document unescaped, so callers supply well-formed XML unless a
    // refusal is wanted. The order matters to the reader: tracks stand before the bars that are
    // dealt out to them.
    std::string text() const
    {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GPIF><Score>" + score + "</Score><MasterTrack><Automations>"
               + masterTrack + "</Automations></MasterTrack><Tracks>" + tracks + "</Tracks><MasterBars>" + masterBars
               + "</MasterBars><Bars>" + bars + "</Bars><Voices>" + voices + "</Voices><Beats>" + beats
               + "</Beats><Notes>" + notes + "</Notes><Rhythms>" + rhythms + "</Rhythms></GPIF>";
    }
};

// Returns the message thrown, or an empty string on success. Each call builds its own reader, so
// nothing carries over between documents. The text passes through c_str() and ends at a first NUL,
// which is why the byte tests at the end call the reader directly.
std::string parse (const std::string& text, ZnTabSong& song, ZnGPIFReader::Dialect dialect = ZnGPIFReader::Dialect::gpx,
                   bool fourString = true)
{
    return thrown ([&] { ZnGPIFReader (dialect, fourString).readSong (juce::String::fromUTF8 (text.c_str()), song); });
}

// For documents that have to read: an error fails the test but does not end it, and the song comes
// back either way.
ZnTabSong read (const Doc& doc, ZnGPIFReader::Dialect dialect = ZnGPIFReader::Dialect::gpx, bool fourString = true)
{
    ZnTabSong song;
    EXPECT_EQ (parse (doc.text(), song, dialect, fourString), "");
    return song;
}

std::string noteXml (int id, const std::string& inner)
{
    return "<Note id=\"" + std::to_string (id) + "\">" + inner + "</Note>";
}

std::string props (const std::string& inner) { return "<Properties>" + inner + "</Properties>"; }
std::string prop (const std::string& name, const std::string& inner)
{
    return "<Property name=\"" + name + "\">" + inner + "</Property>";
}
std::string floatProp (const std::string& name, int v) { return prop (name, "<Float>" + std::to_string (v) + "</Float>"); }

/** count ids, each id, separated by single spaces (a space after the last
    would name one more, id 0). */
std::string listed (int count, int id = 0)
{
    // The separator goes in front of each id but the first, so listed (3) is "0 0 0" and names
    // exactly three.
    std::string ids;
    for (int i = 0; i < count; ++i)
        ids += (i > 0 ? " " : "") + std::to_string (id);
    return ids;
}

// Takes the string as the file counts it, with 0 for the lowest. The extra XML goes behind the
// properties as a sibling, where elements such as Accent belong.
std::string noteOn (int id, int string, int fret, const std::string& more = {})
{
    return noteXml (id, props (prop ("String", "<String>" + std::to_string (string) + "</String>")
                               + prop ("Fret", "<Fret>" + std::to_string (fret) + "</Fret>"))
                            + more);
}

// Uses at () on each level, so a song without tracks, measures or beats throws and fails the test.
// The reference lasts as long as the song: with a temporary from read it may be used only within
// the same expression.
const ZnTabBeat& firstBeat (const ZnTabSong& song)
{
    return song.tracks.at (0).measures.at (0).beats.at (0);
}
const ZnTabNote& firstNote (const ZnTabSong& song) { return firstBeat (song).voices[0].notes.at (0); }
} // namespace

TEST (GPIFReader, ConventionsIntegersAndTokens)
{
    // Leading blanks are skipped, the sign is taken and reading stops at the first character that
    // is not a digit. The same rule turns "2.5" into 2.
    EXPECT_EQ (ZnGPIFReader::toInt ("  -12abc"), -12);
    EXPECT_EQ (ZnGPIFReader::toInt ("2.5"), 2);
    EXPECT_EQ (ZnGPIFReader::toInt (""), 0);
    // Too large a number stops at the limit of int instead of wrapping round. The clamps tested
    // further down rely on this.
    EXPECT_EQ (ZnGPIFReader::toInt ("99999999999"), INT_MAX);
    // An empty text gives no tokens at all, whereas an empty place between two separators counts
    // as a 0, as the next line shows.
    EXPECT_EQ (ZnGPIFReader::toTokens (""), std::vector<int> {});
    EXPECT_EQ (ZnGPIFReader::toTokens ("1  2"), (std::vector<int> { 1, 0, 2 }));
    // Line breaks and tabs separate ids just as spaces do.
    EXPECT_EQ (ZnGPIFReader::toTokens ("0 -1\n3\t4"), (std::vector<int> { 0, -1, 3, 4 }));
}

TEST (GPIFReader, ScoreTextsTempoTuning)
{
    Doc doc;
    // A DOCTYPE is refused as a declaration, but these two are plain content, one inside CDATA and
    // one in a comment, and the document must still read.
    doc.score = "<Title><![CDATA[Song]]></Title><Artist>Me</Artist><Tabber><![CDATA[]]></Tabber>"
                "<FirstPageHeader><![CDATA[<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\"><html/>]]>"
                "</FirstPageHeader><!-- <!DOCTYPE x> -->";
    // Two tempo automations: the later one decides, so the song gets 120. The second number of the
    // value plays no part in the tempo.
    doc.masterTrack = "<Automation><Type>Tempo</Type><Value>90 2</Value></Automation>"
                      "<Automation><Type>Tempo</Type><Value>120 2</Value></Automation>";
    // No Time element here, so the signature checks below see what a header holds when the file
    // gives none: 4 over 1.
    doc.masterBars = "<MasterBar><Section><Text><![CDATA[]]></Text></Section></MasterBar>";
    const auto song = read (doc);
    // The title gets a leading "t" while artist and tabAuthor do not. The marker gets it too, so
    // an empty marker text still gives "t".
    EXPECT_EQ (song.title, "tSong");
    EXPECT_EQ (song.artist, "Me");
    EXPECT_EQ (song.tabAuthor, "");
    EXPECT_EQ (song.tempo, 120);
    ASSERT_EQ (song.measureHeaders.size(), 1u);
    // The tempo is kept on the song alone; the header stays at 0.
    EXPECT_EQ (song.measureHeaders[0].tempo, 0);
    EXPECT_EQ (song.measureHeaders[0].markerName, "t");
    EXPECT_EQ (song.measureHeaders[0].timeSignature.numerator, 4);
    EXPECT_EQ (song.measureHeaders[0].timeSignature.denominator.value, 1);
    const auto& track = song.tracks.at (0);
    // The file lists 28 33 38 43 from the lowest string up, while the model runs from the highest
    // down, so the order is reversed.
    const int expected[] = { 43, 38, 33, 28 };
    ASSERT_EQ (track.strings.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (track.strings[(size_t) i].value, expected[i]);
    // File string 0 is the lowest: string 4 of the model.
    EXPECT_EQ (firstNote (song).string, 4);
    EXPECT_EQ (firstNote (song).fret, 5);

    // The tempo the document ends on, within 0..999 (0: none given, played
    // at 120), however fast the automations before it.
    struct Case { std::vector<std::string> values; int tempo; };
    // The limits apply to the last automation: "10000000 2" before "165 2" gives 165, and after
    // "120 2" it gives 999. The eleven-digit value first stops at the limit of int and is then cut
    // to 999.
    const Case cases[] = {
        { { "999 2" }, 999 },                  { { "1000 2" }, 999 },
        { { "10000000 2" }, 999 },             { { "99999999999" }, 999 },
        { { "1 2" }, 1 },                      { { "0 2" }, 0 },
        { { "-5 2" }, 0 },                     { {}, 0 },
        { { "10000000 2", "165 2" }, 165 },    { { "120 2", "10000000 2" }, 999 },
    };
    for (const auto& c : cases)
    {
        Doc tempos;
        for (const auto& value : c.values)
            tempos.masterTrack += "<Automation><Type>Tempo</Type><Value>" + value + "</Value></Automation>";
        const auto got = read (tempos);
        EXPECT_EQ (got.tempo, c.tempo) << tempos.masterTrack;
        EXPECT_EQ (got.measureHeaders.at (0).tempo, 0);
    }
}

TEST (GPIFReader, CapoAndFretBoundedAsTheBinaryReadersDo)
{
    // A track's capo within 0..22 (clamped: below the nut none, past the
    // last fret a capo there); a note's fret within -1..99, any negative
    // fret meaning no fretted note. Both dialects, where each keeps its capo.
    struct Case { const char* capoText; int capo; const char* fretText; int fret; };
    // Both edges and the first value past each of them, then the limits of int. The eleven-digit
    // capo has to survive the number parsing before it can be clamped to 22.
    const Case cases[] = {
        { "0", 0, "0", 0 },                { "22", 22, "99", 99 },
        { "23", 22, "100", 99 },           { "-2", 0, "-1", -1 },
        { "2147483647", 22, "2147483647", 99 },
        { "-2147483648", 0, "-2147483648", -1 },
        { "99999999999", 22, "-2", -1 },
    };
    for (const auto dialect : { ZnGPIFReader::Dialect::gpx, ZnGPIFReader::Dialect::gp7 })
        for (const auto& c : cases)
        {
            Doc doc;
            const auto capo = prop ("CapoFret", std::string ("<Fret>") + c.capoText + "</Fret>");
            // Into both property lists of the track: its own, and its first staff's.
            const juce::String tuning ("<Property name=\"Tuning\">");
            // The replace hits both occurrences of the Tuning property, so the capo lands in each
            // list and the dialect under test finds it in the one it reads.
            doc.tracks = juce::String (doc.tracks).replace (tuning, capo.c_str() + tuning).toStdString();
            doc.notes = noteXml (0, props (prop ("String", "<String>0</String>")
                                           + prop ("Fret", std::string ("<Fret>") + c.fretText + "</Fret>")));
            const auto song = read (doc, dialect);
            ASSERT_EQ (song.tracks.size(), 1u);
            EXPECT_EQ (song.tracks[0].capo, c.capo) << c.capoText;
            EXPECT_EQ (firstNote (song).fret, c.fret) << c.fretText;
        }
}

TEST (GPIFReader, MasterBarFields)
{
    Doc doc;
    // The first bar has a repeat end without a count, the second one with a count and two
    // AlternateEndings elements, and the third nothing but the absence of a triplet feel.
    doc.masterBars = "<MasterBar><Time>7/8</Time><Repeat start=\"true\" end=\"TRUE\"/><AlternateEndings>1 2"
                     "</AlternateEndings><TripletFeel>Triplet16th</TripletFeel></MasterBar>"
                     "<MasterBar><Repeat start=\"false\" end=\"true\" count=\"3\"/><AlternateEndings>1 2"
                     "</AlternateEndings><AlternateEndings>3 40</AlternateEndings><TripletFeel>Triplet8th"
                     "</TripletFeel></MasterBar>"
                     "<MasterBar><TripletFeel>NoTripletFeel</TripletFeel></MasterBar>";
    const auto song = read (doc);
    ASSERT_EQ (song.measureHeaders.size(), 3u);
    const auto& a = song.measureHeaders[0];
    EXPECT_EQ (a.timeSignature.numerator, 7);
    EXPECT_EQ (a.timeSignature.denominator.value, 8);
    EXPECT_TRUE (a.repeatOpen);
    // The model holds the count less one: count 3 gives 2 in the second bar, and no count gives -1
    // here.
    EXPECT_EQ (a.repeatClose, -1);
    // Endings 1 and 2 set bits 0 and 1: 1 + 2 = 3.
    EXPECT_EQ (a.repeatAlternative, 3);
    EXPECT_EQ (a.tripletFeel, 2);
    const auto& b = song.measureHeaders[1];
    EXPECT_FALSE (b.repeatOpen);
    EXPECT_EQ (b.repeatClose, 2);
    // The later element replaces the earlier one: ending 3 alone is bit 2, the value 4. Ending 40
    // lies outside the mask and adds nothing.
    EXPECT_EQ (b.repeatAlternative, 4);
    EXPECT_EQ (b.tripletFeel, 1);
    EXPECT_EQ (song.measureHeaders[2].tripletFeel, 0);
    EXPECT_EQ (song.measureHeaders[2].number, 3);
}

TEST (GPIFReader, RhythmsAndWidths)
{
    // Ticks are the beat's length and width is its share of the measure's layout. The length is
    // note value, dot and tuplet together: a quarter in 3:2 is 960 x 2 / 3 = 640.
    struct Case { std::string rhythm; int value; bool dotted; int ticks; int width; };
    // The second dot of the half note adds nothing: 1920 x 3 / 2 = 2880. A 128th is not among the
    // known names and reads as a quarter, while a rhythm without any NoteValue is a whole.
    const Case cases[] = {
        { "<NoteValue>Quarter</NoteValue>", 4, false, 960, 21 },
        { "<NoteValue>Half</NoteValue><AugmentationDot/><AugmentationDot/>", 2, true, 2880, 24 },
        { "<NoteValue>Quarter</NoteValue><PrimaryTuplet num=\"3\" den=\"2\"/>", 4, false, 640, 20 },
        { "<NoteValue>64th</NoteValue>", 64, false, 60, 13 },
        // The shortest beat read: one tick.
        { "<NoteValue>64th</NoteValue><PrimaryTuplet num=\"60\" den=\"1\"/>", 64, false, 1, 13 },
        // The longest: a dotted whole in the time of 64.
        { "<NoteValue>Whole</NoteValue><AugmentationDot/><PrimaryTuplet num=\"1\" den=\"64\"/>", 1, true, 368640, 25 },
        { "<NoteValue>128th</NoteValue>", 4, false, 960, 21 },
        { "", 1, false, 3840, 25 },
    };
    for (const auto& c : cases)
    {
        Doc doc;
        doc.rhythms = "<Rhythm id=\"0\">" + c.rhythm + "</Rhythm>";
        const auto song = read (doc);
        const auto& beat = firstBeat (song);
        const auto& d = beat.voices[0].duration;
        EXPECT_EQ (d.value, c.value) << c.rhythm;
        EXPECT_EQ (d.dotted, c.dotted) << c.rhythm;
        EXPECT_EQ (d.getLength(), c.ticks) << c.rhythm;
        EXPECT_EQ (beat.x, 51) << c.rhythm;
        // A measure is the 51 before its first beat, the beat's width and 11 behind it: a quarter
        // gives 51 + 21 + 11 = 83.
        EXPECT_EQ (song.tracks[0].width, 51 + c.width + 11) << c.rhythm;
    }
}

TEST (GPIFReader, EmptyMeasureLayoutAndRepeatOpen)
{
    // A voice without beats rests for the whole 4/4 measure: 25 wide.
    Doc doc;
    doc.voices = "<Voice id=\"0\"/>";
    EXPECT_EQ (read (doc).tracks[0].width, 51 + 25 + 11);
    doc.masterBars = "<MasterBar><Repeat start=\"true\"/></MasterBar>";
    doc.voices = "<Voice id=\"0\"><Beats>0</Beats></Voice>";
    // An opening repeat sign takes 5 more in front of the first beat: 51 + 5 = 56.
    EXPECT_EQ (firstBeat (read (doc)).x, 56);
}

TEST (GPIFReader, BarsDealtPastTwoStaffTracks)
{
    Doc doc;
    // The middle track's instrument makes it a two-staff track, which takes two bars out of each
    // round. A round is therefore four bars, and two master bars use up all eight.
    doc.tracks = Doc::bassTrack ("a") + Doc::bassTrack ("piano-gs") + Doc::bassTrack ("b");
    doc.masterBars = "<MasterBar/><MasterBar/>";
    doc.bars.clear();
    doc.voices.clear();
    for (int i = 0; i < 8; ++i)
    {
        // Bar i names voice i, so the voiceId of a measure tells which bar was dealt to it.
        doc.bars += "<Bar id=\"" + std::to_string (i) + "\"><Voices>" + std::to_string (i) + "</Voices></Bar>";
        doc.voices += "<Voice id=\"" + std::to_string (i) + "\"/>";
    }
    const auto song = read (doc);
    ASSERT_EQ (song.tracks.size(), 3u);
    EXPECT_TRUE (song.tracks[1].twoStaff);
    auto ids = [&] (int t)
    {
        std::vector<int> v;
        for (const auto& m : song.tracks[(size_t) t].measures)
            v.push_back (m.voiceId);
        return v;
    };
    // Bars are dealt in document order: 0 to the first track, 1 and 2 to the second, 3 to the
    // third, then 4 begins the next round. The two-staff track ends up with four measures for two
    // master bars.
    EXPECT_EQ (ids (0), (std::vector<int> { 0, 4 }));
    EXPECT_EQ (ids (1), (std::vector<int> { 1, 2, 5, 6 }));
    EXPECT_EQ (ids (2), (std::vector<int> { 3, 7 }));
}

TEST (GPIFReader, GpBarsFollowEachMasterBarsList)
{
    // Tracks A, B (two staves) and C: each master bar lists four bar ids.
    Doc doc;
    // The second staff has no tuning. The strings of the track must come from the first staff,
    // which gives two.
    const std::string twoStaves = "<Track id=\"1\"><Staves><Staff><Properties><Property name=\"Tuning\"><Pitches>40 45"
                                  "</Pitches></Property></Properties></Staff><Staff><Properties/></Staff></Staves>"
                                  "<InstrumentSet><Type>piano</Type></InstrumentSet></Track>";
    doc.tracks = Doc::bassTrack() + twoStaves + Doc::bassTrack();
    doc.masterBars = "<MasterBar><Bars>0 1 2 3</Bars></MasterBar><MasterBar><Bars>4 5 6 7</Bars></MasterBar>";
    doc.bars.clear();
    doc.voices.clear();
    for (int i = 0; i < 8; ++i)
    {
        // Voice ids start at 10 so that a measure's voiceId cannot be mistaken for a bar id.
        doc.bars += "<Bar id=\"" + std::to_string (i) + "\"><Voices>" + std::to_string (10 + i) + "</Voices></Bar>";
        doc.voices += "<Voice id=\"" + std::to_string (10 + i) + "\"/>";
    }
    const auto song = read (doc, ZnGPIFReader::Dialect::gp7);
    ASSERT_EQ (song.tracks.size(), 3u);
    auto ids = [&] (int t)
    {
        std::vector<int> v;
        for (const auto& m : song.tracks[(size_t) t].measures)
            v.push_back (m.voiceId);
        return v;
    };
    EXPECT_EQ (ids (0), (std::vector<int> { 10, 14 }));
    // Each list has a place for every staff, yet the track keeps only the bars of its first one:
    // bars 1 and 5, voices 11 and 15. The places of the second staff, bars 2 and 6, are stepped
    // over so that the last track still gets 3 and 7.
    EXPECT_EQ (ids (1), (std::vector<int> { 11, 15 }));
    EXPECT_EQ (ids (2), (std::vector<int> { 13, 17 }));
    EXPECT_FALSE (song.tracks[1].twoStaff);
    EXPECT_EQ (song.tracks[1].strings.size(), 2u);
}

TEST (GPIFReader, GpTrackFields)
{
    Doc doc;
    // Neither track has an Instrument or GeneralMidi element, and the second has no staves at all.
    // The gp7 dialect takes both, and the missing staves leave the string list empty.
    doc.tracks = "<Track id=\"0\"><Staves><Staff><Properties>" + prop ("FretCount", "<Number>24</Number>")
                 + prop ("CapoFret", "<Fret>2</Fret>") + "</Properties></Staff></Staves><InstrumentSet><Type>"
                 "DRUMKIT</Type></InstrumentSet></Track><Track id=\"1\"><InstrumentSet><Type>bass</Type>"
                 "</InstrumentSet></Track>";
    // Both tracks name bar 0; a bar may be used more than once.
    doc.masterBars = "<MasterBar><Bars>0 0</Bars></MasterBar>";
    const auto song = read (doc, ZnGPIFReader::Dialect::gp7);
    ASSERT_EQ (song.tracks.size(), 2u);
    EXPECT_EQ (song.tracks[0].fretCount, 24);
    EXPECT_EQ (song.tracks[0].capo, 2);
    // The type is written in capitals here and must still be recognised as a drum kit.
    EXPECT_TRUE (song.tracks[0].percussion);
    EXPECT_FALSE (song.tracks[1].percussion);
    EXPECT_TRUE (song.tracks[1].strings.empty());
}

TEST (GPIFReader, SharedVoicesAreCopiedPerReference)
{
    Doc doc;
    doc.masterBars = "<MasterBar/><MasterBar/>";
    // Two bars without ids name the same voice, so its beats are needed in two measures at once.
    doc.bars = "<Bar><Voices>0</Voices></Bar><Bar><Voices>0</Voices></Bar>";
    auto song = read (doc);
    auto& measures = song.tracks[0].measures;
    ASSERT_EQ (measures.size(), 2u);
    ASSERT_EQ (measures[1].beats.size(), 1u);
    // Changes the first measure's note to see that the second has its own copy: its fret must stay
    // at 5. The header number must likewise follow the measure, not the shared voice.
    measures[0].beats[0].voices[0].notes[0].fret = 9;
    EXPECT_EQ (measures[1].beats[0].voices[0].notes[0].fret, 5);
    EXPECT_EQ (measures[1].header.number, 2);

    // A negative voice and an unknown one each give a measure of one rest.
    doc.bars = "<Bar><Voices>-1</Voices></Bar><Bar><Voices>7</Voices></Bar>";
    // The new song replaces the old tracks, so the measures reference from above is not used
    // again; the loop starts from song.tracks.
    song = read (doc);
    ASSERT_EQ (song.tracks[0].measures.size(), 2u);
    for (const auto& measure : song.tracks[0].measures)
    {
        ASSERT_EQ (measure.beats.size(), 1u);
        EXPECT_TRUE (measure.beats[0].voices[0].notes.empty());
    }
}

TEST (GPIFReader, BeatFields)
{
    Doc doc;
    // The note list "1  1" reads as the ids 1, 0 and 1. The beat has its own dynamic and tremolo,
    // which must reach each of its notes.
    doc.beats = "<Beat id=\"0\"><Rhythm ref=\"0\"/><Notes>1  1</Notes><FreeText>Intro</FreeText><Dynamic>PP</Dynamic>"
                "<Tremolo>1/4</Tremolo><Fadding>FadeIn</Fadding></Beat>";
    doc.notes = noteOn (0, 0, 3, "<Accent>1</Accent>") + noteOn (1, 1, 3);
    const auto song = read (doc);
    const auto& beat = firstBeat (song);
    EXPECT_EQ (beat.text, "tIntro");
    EXPECT_TRUE (beat.effect.fadeIn);
    // Only note 0 has the accent value 1. It sets staccato on the note, and the beat takes the
    // flag over from there.
    EXPECT_TRUE (beat.hasStaccato);
    // The double space is a note id 0; the second listing of note 1 is on a
    // string the beat already sounds.
    ASSERT_EQ (beat.voices[0].notes.size(), 2u);
    EXPECT_EQ (beat.voices[0].notes[0].id, 1);
    EXPECT_EQ (beat.voices[0].notes[1].id, 0);
    for (const auto& note : beat.voices[0].notes)
    {
        // PP gives 31 and replaces the velocity a note has by default. The tremolo "1/4" becomes a
        // picking duration of 16.
        EXPECT_EQ (note.velocity, 31);
        EXPECT_TRUE (note.effect.tremoloPicking);
        EXPECT_EQ (note.effect.tremoloPickingDuration.value, 16);
        EXPECT_EQ (note.fret, 3);
    }

    // Without "Dynamic" a beat plays mezzo-forte; an unresolved note keeps 95.
    doc.beats = "<Beat id=\"0\"><Notes>0 5</Notes></Beat>";
    // Note 5 does not exist. It leaves a placeholder with fret -1 whose velocity the beat's 79
    // does not touch.
    const auto plain = read (doc);
    EXPECT_EQ (firstBeat (plain).voices[0].notes[0].velocity, 79);
    EXPECT_EQ (firstBeat (plain).voices[0].notes[1].velocity, 95);
    EXPECT_EQ (firstBeat (plain).voices[0].notes[1].fret, -1);
}

TEST (GPIFReader, ABeatHoldsOneNotePerString)
{
    // Notes 0 and 1 on file string 0 (tab string 4), 2 on file string 2,
    // 3 on file string 4 and 4 on -1, which a four-string track lacks (an
    // unresolved id leaves a placeholder on file string 1); the
    // staccato of note 1 must not reach the beat when note 1 is dropped.
    const std::string notes = noteOn (0, 0, 5) + noteOn (1, 0, 7, "<Accent>1</Accent>") + noteOn (2, 2, 2)
                            + noteOn (3, 4, 9) + noteOn (4, -1, 9);
    // Listed is the beat's note list, kept the ids that must remain, in listed order, and staccato
    // whether the beat takes the flag from a kept note.
    struct Case { std::string listed; std::vector<int> kept; bool staccato; };
    // The first note to claim a string wins: in "2 0 2 1 0" the ids 2 and 0 take file strings 2
    // and 0, and the last three find their strings in use. In "7 8 2" the placeholder of 7 holds
    // file string 1, so that of 8 goes.
    const Case cases[] = {
        { "0", { 0 }, false },
        { listed (40), { 0 }, false },
        { listed (5000), { 0 }, false },
        { "0 1", { 0 }, false },              // two notes on one string: the first stays
        { "1 0", { 1 }, true },
        { "2 0 2 1 0", { 2, 0 }, false },
        { "3 0 4", { 0 }, false },            // strings the track lacks
        { "7 8 2", { 7, 2 }, false },         // unresolved ids: placeholders on one string
    };
    for (const auto& c : cases)
    {
        Doc doc;
        doc.notes = notes;
        doc.beats = "<Beat id=\"0\"><Rhythm ref=\"0\"/><Notes>" + c.listed + "</Notes></Beat>";
        const auto song = read (doc);
        const auto& beat = firstBeat (song);
        std::vector<int> kept;
        for (const auto& note : beat.voices[0].notes)
            kept.push_back (note.id);
        // The message shows only the first 40 characters, as one of the lists holds 5000 ids.
        EXPECT_EQ (kept, c.kept) << c.listed.substr (0, 40);
        EXPECT_EQ (beat.hasStaccato, c.staccato) << c.listed.substr (0, 40);
    }
}

TEST (GPIFReader, StrokesFromBrushAndArpeggio)
{
    struct Case { int n; int value; };
    // The number in the XProperty becomes a note value that fits 1920 / n in all three cases: 60
    // gives 32, 30 gives 64 and 480 gives 4.
    for (const auto& c : { Case { 60, 32 }, Case { 30, 64 }, Case { 480, 4 } })
    {
        Doc doc;
        doc.beats = "<Beat id=\"0\"><Notes>0</Notes>" + props (prop ("Brush", "<Direction>Up</Direction>"))
                    + "<XProperties><XProperty id=\"687935489\"><Int>" + std::to_string (c.n)
                    + "</Int></XProperty></XProperties></Beat>";
        const auto free = read (doc, ZnGPIFReader::Dialect::gpx, false);
        EXPECT_EQ (firstBeat (free).effect.strokeDirection, 1);
        EXPECT_EQ (firstBeat (free).effect.strokeValue, c.value) << c.n;
        // With the four-string flag the direction is dropped to 0, as in the binary readers, and
        // the value is kept.
        const auto four = read (doc);
        EXPECT_EQ (firstBeat (four).effect.strokeDirection, 0);
        EXPECT_EQ (firstBeat (four).effect.strokeValue, c.value);
    }
    Doc missing;
    // No XProperties element gives this stroke a length. The whole document is refused; the stroke
    // is not just left out.
    missing.beats = "<Beat id=\"0\"><Arpeggio>Down</Arpeggio></Beat>";
    ZnTabSong song;
    EXPECT_EQ (parse (missing.text(), song), "load tab failed");
}

TEST (GPIFReader, BendAndWhammyPoints)
{
    // Reads a bent note with the given properties, kept in the order they are written, and returns
    // its points as pairs of position and value.
    auto bendPoints = [] (const std::string& properties)
    {
        Doc doc;
        doc.notes = noteXml (0, props (prop ("Bended", "<Enable/>") + properties));
        const auto song = read (doc);
        EXPECT_TRUE (firstBeat (song).hasBend);
        std::vector<std::pair<int, int>> points;
        for (const auto& p : firstNote (song).effect.bendPoints)
            points.emplace_back (p.position, p.value);
        return points;
    };
    using P = std::vector<std::pair<int, int>>;
    // The order of the properties counts. With the origin first, the middle value ends up at
    // position 0 and two points remain; with the middle first, as in the next check, there are
    // three. Values are divided by 25: 50 gives 2 and 100 gives 4.
    EXPECT_EQ (bendPoints (floatProp ("BendOriginValue", 0) + floatProp ("BendMiddleValue", 50)
                           + floatProp ("BendDestinationValue", 100)),
               (P { { 0, 2 }, { 1200, 4 } }));
    EXPECT_EQ (bendPoints (floatProp ("BendMiddleValue", 50) + floatProp ("BendOriginValue", 0)
                           + floatProp ("BendDestinationValue", 100)),
               (P { { 0, 0 }, { 600, 2 }, { 1200, 4 } }));
    // Offsets are multiplied by 12: 25 gives 300 and 50 gives 600. The points come out by position
    // although the destination is listed first, and -30 / 25 is cut towards zero, to -1.
    EXPECT_EQ (bendPoints (floatProp ("BendDestinationOffset", 50) + floatProp ("BendMiddleOffset2", 25)
                           + floatProp ("BendDestinationValue", -30)),
               (P { { 0, 0 }, { 300, 0 }, { 600, -1 } }));

    Doc doc;
    doc.beats = "<Beat id=\"0\"><Notes>0</Notes>"
                + props (prop ("WhammyBar", "<Enable/>") + floatProp ("WhammyBarDestinationValue", -100)) + "</Beat>";
    const auto whammy = read (doc);
    const auto& effect = firstBeat (whammy).effect;
    EXPECT_TRUE (effect.hasTremoloBar);
    EXPECT_EQ (effect.tremoloBarType, 6);
    // Only the destination is given, so the points are the start and the end at 1200. The value
    // follows the same scale as a bend: -100 / 25 = -4.
    ASSERT_EQ (effect.tremoloBarPoints.size(), 2u);
    EXPECT_EQ (effect.tremoloBarPoints[1].position, 1200);
    EXPECT_EQ (effect.tremoloBarPoints[1].value, -4);
}

TEST (GPIFReader, NoteFlags)
{
    struct Case { int flags; int slideType; };
    // The flags are bits, but a note keeps a single slide type. Flag 2 alone gives 0, while 6,
    // which is 4 + 2, gives 2; 48, which is 32 + 16, gives 5.
    for (const auto& c : { Case { 2, 0 }, Case { 1, 1 }, Case { 6, 2 }, Case { 48, 5 }, Case { 64, 6 }, Case { 8, 3 } })
    {
        Doc doc;
        doc.notes = noteXml (0, props (prop ("Slide", "<Flags>" + std::to_string (c.flags) + "</Flags>")));
        const auto song = read (doc);
        EXPECT_TRUE (firstNote (song).effect.slide);
        EXPECT_EQ (firstNote (song).effect.slideType, c.slideType) << c.flags;
        EXPECT_EQ (firstBeat (song).slideType, c.slideType);
    }
    Doc doc;
    // One note with many marks at once, so that none of them may hide another. The harmonic fret
    // 2.4 is cut to 2.
    doc.notes = noteXml (0, props (prop ("HarmonicType", "<HType>Artificial</HType>")
                                   + prop ("HarmonicFret", "<HFret>2.4</HFret>") + prop ("PalmMuted", "<Enable/>")
                                   + prop ("Muted", "<Enable/>") + prop ("HopoOrigin", "<Enable/>")
                                   + prop ("Tapped", "<Enable/>"))
                                + "<Accent>12</Accent><AntiAccent>Normal</AntiAccent><LetRing/><Vibrato>Slight</Vibrato>");
    const auto song = read (doc);
    const auto& note = firstNote (song);
    const auto& beat = firstBeat (song);
    EXPECT_TRUE (note.effect.harmonic);
    EXPECT_EQ (note.effect.harmonicType, 1);
    EXPECT_EQ (note.effect.harmonicData, 2);
    EXPECT_TRUE (note.effect.palmMute && note.effect.deadNote && note.effect.hammer && note.tapped);
    // Accent is a set of bits as well: 12 is 8 + 4 and sets both accents, but not the bit 1 that
    // stands for staccato.
    EXPECT_TRUE (note.effect.accentuated && note.effect.heavyAccentuated && ! note.effect.staccato);
    EXPECT_TRUE (note.effect.ghostNote && note.effect.letRing && note.effect.vibrato);
    EXPECT_TRUE (beat.effect.tapping && beat.hasAccent && beat.hasGhostNote && beat.hasDeadNote);
    // The beat has no Dynamic, so the dead note's velocity is the mezzo-forte 79.
    EXPECT_EQ (beat.deadNoteVelocity, 79);
}

TEST (GPIFReader, GraceBeatsFoldIntoTheNextNote)
{
    Doc doc;
    // Grace beat 1 stands before the real beat 0, and grace beat 2 comes last with no beat after
    // it to lean on.
    doc.voices = "<Voice id=\"0\"><Beats>1 0 2</Beats></Voice>";
    doc.beats = "<Beat id=\"1\"><GraceNotes>BeforeBeat</GraceNotes><Dynamic>MP</Dynamic><Notes>1</Notes></Beat>"
                "<Beat id=\"0\"><Notes>0</Notes></Beat><Beat id=\"2\"><GraceNotes/><Notes>1</Notes></Beat>";
    doc.notes += noteXml (1, props (prop ("Fret", "<Fret>3</Fret>")));
    const auto song = read (doc);
    const auto& beats = song.tracks[0].measures[0].beats;
    // Grace beats do not stay as beats. The first became an effect of note 0, and the last one,
    // having no successor, is gone.
    ASSERT_EQ (beats.size(), 1u);
    const auto& e = beats[0].voices[0].notes.at (0).effect;
    EXPECT_TRUE (e.grace);
    EXPECT_EQ (e.graceFret, 3);
    // The velocity is that of the grace beat's own MP, 63, not the 79 of the beat it was folded
    // into.
    EXPECT_EQ (e.graceVelocity, 63);
    EXPECT_EQ (e.graceTransition, 1);
}

TEST (GPIFReader, TiesLinkToTheLatestOrigin)
{
    Doc doc;
    doc.masterBars = "<MasterBar/><MasterBar/>";
    doc.bars = "<Bar><Voices>0</Voices></Bar><Bar><Voices>1</Voices></Bar>";
    doc.voices = "<Voice id=\"0\"><Beats>0</Beats></Voice><Voice id=\"1\"><Beats>1</Beats></Voice>";
    doc.beats = "<Beat id=\"0\"><Notes>0</Notes></Beat><Beat id=\"1\"><Notes>1</Notes></Beat>";
    // Only the origin has LetRing. The tied note in the next measure must show it too, which
    // proves that it is taken over through the link.
    doc.notes = noteXml (0, "<LetRing/><Tie origin=\"true\" destination=\"false\"/>")
                + noteXml (1, "<Tie origin=\"false\" destination=\"true\"/>");
    const auto song = read (doc);
    const auto& tied = song.tracks[0].measures[1].beats[0].voices[0].notes[0];
    EXPECT_TRUE (tied.tied);
    // Measure and beat are indices from 0, so the tie points at the very first beat.
    EXPECT_EQ (tied.tieMeasure, 0);
    EXPECT_EQ (tied.tieBeat, 0);
    EXPECT_TRUE (tied.effect.letRing);
    EXPECT_EQ (song.tracks[0].measures[1].beats[0].hasTie, 1);
}

TEST (GPIFReader, TrillFrets)
{
    // ".gpx": the other note's pitch less this string's open pitch (file
    // string 0 is the lowest, 28 here): 47 - 28 = 19, not 24.
    Doc doc;
    doc.notes = noteXml (0, props (prop ("String", "<String>0</String>") + prop ("Fret", "<Fret>5</Fret>"))
                            + "<Trill>47</Trill>");
    const auto gpx = read (doc);
    EXPECT_EQ (firstNote (gpx).effect.trillFret, 19);
    EXPECT_EQ (firstNote (gpx).effect.trillDuration.value, 32);
    EXPECT_TRUE (firstBeat (gpx).hasTrill);

    // ".gp": trill + fret - the note's own MIDI pitch, whatever the flag.
    doc.notes = noteXml (0, props (prop ("Fret", "<Fret>5</Fret>") + prop ("Midi", "<Number>50</Number>"))
                            + "<Trill>62</Trill>");
    for (const bool four : { true, false })
        EXPECT_EQ (firstNote (read (doc, ZnGPIFReader::Dialect::gp7, four)).effect.trillFret, 17);
    // Without a pitch the value stays as read.
    doc.notes = noteXml (0, props (prop ("Fret", "<Fret>5</Fret>")) + "<Trill>62</Trill>");
    EXPECT_EQ (firstNote (read (doc, ZnGPIFReader::Dialect::gp7)).effect.trillFret, 62);
}

TEST (GPIFReader, RefusedDocuments)
{
    const Doc good;
    // Changes the first occurrence in the good document. If the searched text is no longer there,
    // the check names it and text.replace throws, so a case cannot quietly test an unchanged
    // document.
    auto replaced = [&] (const std::string& from, const std::string& to)
    {
        auto text = good.text();
        const auto at = text.find (from);
        EXPECT_NE (at, std::string::npos) << from;
        return text.replace (at, from.size(), to);
    };
    // Apart from the first few, each case is the good document with one change, so the refusal can
    // be put down to that change. A new case should keep to this.
    const std::string cases[] = {
        "",
        "not xml at all",
        "<?xml version=\"1.0\"?><!DOCTYPE GPIF SYSTEM \"/etc/passwd\"><GPIF/>",
        "<?xml version=\"1.0\"?><!doctype GPIF><GPIF/>",
        "<?xml version=\"1.0\"?><!DOCTYPE GPIF [<!ENTITY a \"aaaa\">]><GPIF><Rhythms/><Score><Title>&a;</Title></Score></GPIF>",
        juce::String (good.text()).replace ("GPIF>", "Other>").toStdString(),
        juce::String (good.text()).replace ("Rhythms>", "Rhythmz>").toStdString(),
        replaced ("<Time>4/4</Time>", "<Time>4/0</Time>"),
        replaced ("<Time>4/4</Time>", "<Time>0/4</Time>"),
        replaced ("<Time>4/4</Time>", "<Time>-3/4</Time>"),
        replaced ("<NoteValue>Quarter</NoteValue>", "<PrimaryTuplet num=\"0\" den=\"2\"/>"),
        // Less than a tick: 60 x 1 / 61 truncates to 0.
        replaced ("<NoteValue>Quarter</NoteValue>", "<NoteValue>64th</NoteValue><PrimaryTuplet num=\"61\" den=\"1\"/>"),
        // 3840 x 600000 passes the range of int.
        replaced ("<NoteValue>Quarter</NoteValue>", "<NoteValue>Whole</NoteValue><PrimaryTuplet num=\"1\" den=\"600000\"/>"),
        // Past the tuplet range, of a length that would be legal (945 ticks).
        replaced ("<NoteValue>Quarter</NoteValue>", "<NoteValue>Quarter</NoteValue><PrimaryTuplet num=\"65\" den=\"64\"/>"),
        replaced ("<NoteValue>Quarter</NoteValue>", "<NoteValue>Quarter</NoteValue><PrimaryTuplet num=\"3\" den=\"65\"/>"),
        replaced ("<Instrument ref=\"e-bass\"/>", ""),
        replaced ("<GeneralMidi table=\"Instruments\"/>", ""),
        replaced ("<Voices>0 -1 -1 -1</Voices>", ""),
        replaced ("<Fret>5</Fret>", ""),
        replaced ("<Automations>", "<Automations><Automation><Type>Tempo</Type></Automation>"),
        // Bars before any track.
        replaced ("<Tracks>", "<Bars><Bar><Voices>0</Voices></Bar></Bars><Tracks>"),
        // More measures than master bars.
        replaced ("<Bars><Bar id", "<Bars><Bar><Voices>0</Voices></Bar><Bar id"),
        // More beats in one bar than the binary readers take.
        replaced ("<Beats>0</Beats>", "<Beats>" + listed (ZnGPIFReader::maxBeatsPerVoice + 1) + "</Beats>"),
    };
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        ZnTabSong song;
        EXPECT_EQ (parse (cases[i], song), "load tab failed") << i << ": " << cases[i];
    }
    // A hundred thousand nested elements must come back as the ordinary error. A parser that calls
    // itself for each level without a limit would run out of stack here.
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    ZnTabSong song;
    EXPECT_EQ (parse (replaced ("<Score>", "<Score>" + deep), song), "load tab failed");

    // A bar of as many beats as the binary readers take reads.
    Doc full;
    full.voices = "<Voice id=\"0\"><Beats>" + listed (ZnGPIFReader::maxBeatsPerVoice) + "</Beats></Voice>";
    // The exact limit reads, while one beat more is refused above. Together the two pin the
    // boundary.
    EXPECT_EQ (read (full).tracks.at (0).measures.at (0).beats.size(), (size_t) ZnGPIFReader::maxBeatsPerVoice);
}

TEST (GPIFReader, AmplificationIsCountedBeforeCopying)
{
    // A bar of 500 beats of 1000 notes each, named by 1000 bars: half a
    // million beats from a few kilobytes.
    Doc doc;
    const auto ids = listed (1000);
    doc.masterBars.clear();
    doc.bars.clear();
    for (int i = 0; i < 1000; ++i)
    {
        doc.masterBars += "<MasterBar/>";
        doc.bars += "<Bar><Voices>0</Voices></Bar>";
    }
    // No single bar breaks the per-voice limit; it is the reuse by 1000 bars that multiplies the
    // beats. The total therefore has to be known before the voice is copied into each measure.
    doc.voices = "<Voice id=\"0\"><Beats>" + listed (ZnGPIFReader::maxBeatsPerVoice) + "</Beats></Voice>";
    doc.beats = "<Beat id=\"0\"><Notes>" + ids + "</Notes></Beat>";
    ZnTabSong song;
    EXPECT_EQ (parse (doc.text(), song), "load tab failed");

    // The same shape, small enough, reads.
    doc.voices = "<Voice id=\"0\"><Beats>0 0 0 0</Beats></Voice>";
    doc.beats = "<Beat id=\"0\"><Notes>0 0</Notes></Beat>";
    const auto fine = read (doc);
    // The 1000 bars are still in the document; only voice and beat shrank. That makes 4000 beats,
    // so the number of bars alone is no reason to refuse.
    EXPECT_EQ (fine.tracks[0].measures.size(), 1000u);
    EXPECT_EQ (fine.tracks[0].measures[999].beats.size(), 4u);

    // Within the counts, but a few hundred bytes of the song for every byte
    // of the document: 100,000 beats of 2 notes from some 40 KB.
    std::string hundred;
    for (int i = 0; i < 100; ++i)
        hundred += "0 ";
    // The master bars and bars take 12 and 29 bytes each, about 41 KB for a thousand of both. Each
    // voice stays far below the limit of beats, so the refusal has to come from the size of the
    // song against that of the document.
    doc.voices = "<Voice id=\"0\"><Beats>" + hundred + "</Beats></Voice>";
    ZnTabSong budgeted;
    EXPECT_EQ (parse (doc.text(), budgeted), "load tab failed");
}

TEST (GPIFReader, DocumentBytesMustBeWellFormedText)
{
    const auto text = Doc().text();
    ZnTabSong song;
    // The unchanged bytes must read first; otherwise the refusals below would prove nothing about
    // the bytes that were added.
    EXPECT_EQ (thrown ([&] { ZnGPIFReader (ZnGPIFReader::Dialect::gpx, true).readSong (text.data(), text.size(), song); }),
               "");
    auto bad = text;
    // These are the first two bytes of a four-byte UTF-8 sequence, cut off by the closing tag. The
    // loop also tries them behind a byte order mark, which must not switch the check off, and a
    // real NUL, kept by giving the length of 14.
    bad.insert (bad.find ("</Score>"), "\xf0\x9f");
    // An overlong NUL after the document: the framework's string would end
    // there, and the document before it read as if it were the whole file.
    for (const auto& bytes : { bad, std::string ("\xef\xbb\xbf") + bad, std::string ("<GPIF>\0</GPIF>", 14),
                               text + "\xc0\x80 and more" })
    {
        ZnTabSong refused;
        EXPECT_EQ (thrown ([&] {
                       ZnGPIFReader (ZnGPIFReader::Dialect::gpx, true).readSong (bytes.data(), bytes.size(), refused);
                   }),
                   "load tab failed");
    }
}
