// Real ".gpx" containers and ".gp" archives written by other programs.
#include "TabTestSupport.h"

#include "tab/ZnGP7Reader.h"
#include "tab/ZnGPXReader.h"

#include <set>

using namespace tabtest;

namespace
{
// The end of the name picks the reader: ".gpx" goes to the container reader and any other name to
// the archive reader. A failed read is reported here, yet the song is still returned as far as it
// was filled, so callers check for tracks before they index into them.
ZnTabSong readScoreFile (const juce::String& name)
{
    const auto bytes = loadBytes (name);
    ZnTabSong song;
    const auto error = thrown ([&] {
        if (name.endsWith (".gpx"))
            ZnGPXReader::readSong (bytes.data(), bytes.size(), true, song);
        else
            ZnGP7Reader::readSong (bytes.data(), bytes.size(), true, song);
    });
    // EXPECT and not ASSERT, since ASSERT needs a function returning void. An empty message means
    // that nothing was thrown.
    EXPECT_EQ (error, "") << name;
    return song;
}

// Flattens the first voice of the first track in playing order: measure, then beat, then note. The
// pointers lead into the song passed in, so it must outlive the list and keep its vectors
// unchanged; a temporary song would leave them dangling.
std::vector<const ZnTabNote*> notesOf (const ZnTabSong& song)
{
    std::vector<const ZnTabNote*> result;
    // A song without tracks gives an empty list, so a size check in the caller fails instead of
    // the index below going out of range.
    if (song.tracks.empty())
        return result;
    for (const auto& measure : song.tracks[0].measures)
        for (const auto& beat : measure.beats)
            for (const auto& note : beat.voices[0].notes)
                result.push_back (&note);
    return result;
}

/** Runs check on the song of both the ".gpx" and the ".gp" file of a name. */
template <typename Check>
void forBoth (const char* stem, Check&& check)
{
    for (const char* extension : { ".gpx", ".gp" })
    {
        const auto name = juce::String (stem) + extension;
        // A name kept in just one of the formats is checked in that one.
        if (! dataDir().getChildFile (name).existsAsFile())
            continue;
        SCOPED_TRACE (name.toStdString());
        const auto song = readScoreFile (name);
        // Lets every check use tracks[0] freely. An ASSERT failing inside check returns from that
        // lambda alone, so the other format still runs, while one failing here ends forBoth.
        ASSERT_FALSE (song.tracks.empty());
        check (song, notesOf (song));
    }
}
} // namespace

TEST (GuitarProScoreFiles, EveryFileReadsAndBothFormatsAgree)
{
    TAB_REQUIRE_DATA();
    auto files = dataDir().findChildFiles (juce::File::findFiles, false, "*.gpx");
    files.addArray (dataDir().findChildFiles (juce::File::findFiles, false, "*.gp"));
    // Counts files, not names, so a pair adds two. Without this floor the loop would pass on an
    // empty folder.
    ASSERT_GE (files.size(), 20);
    for (const auto& file : files)
    {
        const auto song = readScoreFile (file.getFileName());
        ASSERT_EQ (song.tracks.size(), 1u) << file.getFileName();
        const auto& track = song.tracks[0];
        EXPECT_EQ (track.strings.size(), 6u) << file.getFileName();
        // A track may hold fewer measures than the song has headers, but not more.
        EXPECT_LE (track.measures.size(), song.measureHeaders.size()) << file.getFileName();
        EXPECT_GT (track.width, 0);

        // "bends.gpx" looks for "bends.gp" and the other way round. As both are in the list, a
        // pair is compared twice, once from each side.
        const auto twin = file.withFileExtension (file.getFileExtension() == ".gpx" ? "gp" : "gpx");
        if (! twin.existsAsFile())
            continue;
        const auto other = readScoreFile (twin.getFileName());
        const auto a = notesOf (song), b = notesOf (other);
        // The loop indexes b by the size of a, so unequal sizes have to stop the test here.
        ASSERT_EQ (a.size(), b.size()) << file.getFileName();
        for (size_t i = 0; i < a.size(); ++i)
        {
            EXPECT_EQ (a[i]->string, b[i]->string) << file.getFileName() << " note " << i;
            EXPECT_EQ (a[i]->fret, b[i]->fret) << file.getFileName() << " note " << i;
            // Bend points are left out of this comparison: the two formats give different ones for
            // the same bend, as the "bends" case below shows.
            EXPECT_EQ (a[i]->effect.trillFret, b[i]->effect.trillFret) << file.getFileName() << " note " << i;
        }
    }
}

TEST (GuitarProScoreFiles, NotesTheFilesAreNamedFor)
{
    TAB_REQUIRE_DATA();
    forBoth ("notes", [] (const ZnTabSong& song, const std::vector<const ZnTabNote*>& notes) {
        ASSERT_GE (notes.size(), 4u);
        // Frets 1 to 4 on the lowest string, then shorter values.
        for (int i = 0; i < 4; ++i)
        {
            // Strings count from 1, and the lowest is 6.
            EXPECT_EQ (notes[(size_t) i]->string, 6);
            EXPECT_EQ (notes[(size_t) i]->fret, i + 1);
        }
        EXPECT_EQ (song.tracks[0].measures[0].beats[0].voices[0].duration.value, 1);
    });
    forBoth ("strings", [] (const ZnTabSong&, const std::vector<const ZnTabNote*>& notes) {
        ASSERT_EQ (notes.size(), 6u);
        std::set<int> strings;
        for (const auto* n : notes)
            strings.insert (n->string);
        // Six notes giving six different strings means each string occurs exactly once; the set
        // leaves their order open.
        EXPECT_EQ (strings, (std::set<int> { 1, 2, 3, 4, 5, 6 }));
    });
    forBoth ("dead", [] (const ZnTabSong& song, const std::vector<const ZnTabNote*>& notes) {
        ASSERT_EQ (notes.size(), 4u);
        for (const auto* n : notes)
            EXPECT_TRUE (n->effect.deadNote);
        // The beat carries a flag of its own beside those of its notes, so both are checked.
        EXPECT_TRUE (song.tracks[0].measures[0].beats[0].hasDeadNote);
    });
    forBoth ("harmonics", [] (const ZnTabSong&, const std::vector<const ZnTabNote*>& notes) {
        ASSERT_EQ (notes.size(), 5u);
        for (const auto* n : notes)
            EXPECT_TRUE (n->effect.harmonic);
    });
    forBoth ("hammer", [] (const ZnTabSong&, const std::vector<const ZnTabNote*>& notes) {
        int hammers = 0;
        for (const auto* n : notes)
            hammers += n->effect.hammer ? 1 : 0;
        EXPECT_GE (hammers, 9);
        // At least one note must stay without the flag, which catches a reader that sets it on
        // every note.
        EXPECT_LT (hammers, (int) notes.size());
    });
    forBoth ("slides", [] (const ZnTabSong&, const std::vector<const ZnTabNote*>& notes) {
        // Expected type per note, in playing order. 6 stands for no slide, while 0 is a real type,
        // so the notes at 2, 3 and 5 must have the slide flag off and the first two must have it
        // on.
        const int types[] = { 0, 0, 6, 6, 1, 6, 4, 5, 2, 3 };
        ASSERT_EQ (notes.size(), std::size (types));
        for (size_t i = 0; i < notes.size(); ++i)
        {
            EXPECT_EQ (notes[i]->effect.slideType, types[i]) << i;
            EXPECT_EQ (notes[i]->effect.slide, types[i] != 6) << i;
        }
    });
    forBoth ("bends", [] (const ZnTabSong& song, const std::vector<const ZnTabNote*>& notes) {
        ASSERT_EQ (notes.size(), 3u);
        // Turns the points into plain pairs of position and value, which compare as a whole list.
        auto points = [] (const ZnTabNote* n) {
            std::vector<std::pair<int, int>> v;
            for (const auto& p : n->effect.bendPoints)
                v.emplace_back (p.position, p.value);
            return v;
        };
        using P = std::vector<std::pair<int, int>>;
        // The ".gp" file lists every property, the middle value before the
        // origin; the ".gpx" file only origin, middle and destination values,
        // in that order, so that the middle value becomes the origin's too.
        if (notes[0]->effect.bendPoints.size() == 3)
        {
            // Positions run from 0 to 1200, with the middle at 600. The size of the first note's
            // list chooses the branch for both notes.
            EXPECT_EQ (points (notes[0]), (P { { 0, 0 }, { 600, 2 }, { 1200, 4 } }));
            EXPECT_EQ (points (notes[2]), (P { { 0, 0 }, { 600, 12 }, { 1200, 6 } }));
        }
        else
        {
            EXPECT_EQ (points (notes[0]), (P { { 0, 0 }, { 1200, 4 } }));
            // The start reads 12, the value the other format has at 600, and not 0.
            EXPECT_EQ (points (notes[2]), (P { { 0, 12 }, { 1200, 6 } }));
        }
        EXPECT_TRUE (song.tracks[0].measures[0].beats[0].hasBend);
    });
    forBoth ("trills", [] (const ZnTabSong&, const std::vector<const ZnTabNote*>& notes) {
        ASSERT_FALSE (notes.empty());
        EXPECT_TRUE (notes[0]->effect.trill);
        EXPECT_EQ (notes[0]->fret, 2);
        EXPECT_EQ (notes[0]->effect.trillFret, 2);    // pitch 61 on the string whose open pitch is 59
    });
    forBoth ("tuplets", [] (const ZnTabSong& song, const std::vector<const ZnTabNote*>&) {
        const auto& beats = song.tracks[0].measures[0].beats;
        ASSERT_FALSE (beats.empty());
        // Three notes in the time of two.
        EXPECT_EQ (beats[0].voices[0].duration.enters, 3);
        EXPECT_EQ (beats[0].voices[0].duration.times, 2);
        EXPECT_FALSE (song.tracks[0].measures[0].tuplets.empty());
    });
    forBoth ("time-signatures", [] (const ZnTabSong& song, const std::vector<const ZnTabNote*>&) {
        const std::pair<int, int> expected[] = { { 4, 4 }, { 3, 4 }, { 2, 4 }, { 1, 4 }, { 20, 32 }, { 20, 32 } };
        ASSERT_EQ (song.measureHeaders.size(), std::size (expected));
        for (size_t i = 0; i < std::size (expected); ++i)
        {
            EXPECT_EQ (song.measureHeaders[i].timeSignature.numerator, expected[i].first);
            EXPECT_EQ (song.measureHeaders[i].timeSignature.denominator.value, expected[i].second);
            // Each measure holds a header too, which must agree with the song's list.
            EXPECT_EQ (song.tracks[0].measures[i].header.timeSignature.numerator, expected[i].first);
        }
    });
    forBoth ("repeat-close", [] (const ZnTabSong& song, const std::vector<const ZnTabNote*>&) {
        ASSERT_GE (song.measureHeaders.size(), 2u);
        EXPECT_TRUE (song.measureHeaders[0].repeatOpen);
        EXPECT_EQ (song.measureHeaders[1].repeatClose, 1);
    });
}
