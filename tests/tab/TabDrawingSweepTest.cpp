// Every tab file the loader accepts, drawn whole: each measure of each
// playable track painted into slices of the full width. Runs under the
// sanitizers with the readers' suites.
#include "TabTestSupport.h"

#include "editor/TabPainterFixture.h"
#include "tab/ZnTabPlayer.h"

namespace
{
constexpr int sliceWidth = 1024;

/** Paints the track slice by slice and returns the x of every measure
    whose bar line is missing from the slices. */
std::vector<int> paintInSlices (const ZnTabPainter& painter, const ZnTabTrack& track)
{
    std::vector<int> missing;
    for (const auto& m : track.measures)
        missing.push_back (m.x);
    for (int left = 0; left < juce::jmax (1, track.width); left += sliceWidth)
    {
        juce::Image slice (juce::Image::ARGB, sliceWidth, tabpaint::imageHeight, true);
        {
            juce::Graphics g (slice);
            g.fillAll (juce::Colours::white);
            g.setOrigin (-left, 0);
            painter.paintTrack (g, track, track.measures.empty() || track.measures.front().beats.empty()
                                              ? nullptr : &track.measures.front().beats.front());
        }
        const auto grey = juce::Colour (ZnTabPainter::staffGrey);
        std::erase_if (missing, [&] (int x) {
            return x >= left && x < left + sliceWidth && slice.getPixelAt (x - left, 58) == grey;
        });
    }
    return missing;
}
} // namespace

TEST (TabDrawingSweep, EveryAcceptedFileIsDrawnWhole)
{
    TAB_REQUIRE_DATA();
    const ZnTabPainter painter;
    int accepted = 0;
    for (const auto& file : tabtest::dataDir().findChildFiles (juce::File::findFiles, false, "*.gp*"))
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        ZnTabSong song;
        if (ZnTabPlayer::readSong (bytes.getData(), bytes.getSize(), file.getFileExtension().substring (1), song) < 0)
            continue;
        ++accepted;
        for (const auto& track : song.tracks)
        {
            if (! ZnTabPlayer::isPlayable (track))
                continue;
            SCOPED_TRACE ((file.getFileName() + " track " + juce::String (track.number)).toStdString());
            EXPECT_GT (track.width, 0);
            const auto missing = paintInSlices (painter, track);
            EXPECT_TRUE (missing.empty()) << missing.size() << " measures without a bar line, the first at x "
                                          << (missing.empty() ? 0 : missing.front());
        }
    }
    EXPECT_GT (accepted, 0) << "no file of " << tabtest::dataDir().getFullPathName() << " was accepted";
}

TEST (TabDrawingSweep, SongWithHolesPaintsCleanly)
{
    // A measure without beats, ties whose origins lie outside the song,
    // beam and tuplet groups past the measure's beats.
    tabpaint::TrackBuilder b;
    b.measure();
    b.beat (8, { tabpaint::note (1, 3) });
    b.beat (8, { tabpaint::note (1, 5) });
    b.beam (0, 1);
    b.measure();
    b.measure();
    auto& m = b.track.measures.back();
    const std::pair<int, int> origins[] { { 9, 0 }, { 0, 7 }, { 1, 0 }, { -1, 3 }, { 0, -1 }, { 0, 1 } };
    for (const auto& [measure, beat] : origins)
    {
        auto n = tabpaint::note (1, 5);
        n.tied = true;
        n.tieMeasure = measure;
        n.tieBeat = beat;
        b.beat (16, { n }).hasTie = 1;
    }
    m.beams.push_back ({ 3, 9 });
    m.beams.push_back ({ 4, 2 });
    m.tuplets.push_back ({ -1, 2 });
    m.tuplets.push_back ({ 5, 6 });
    b.measure();
    const auto missing = paintInSlices (ZnTabPainter(), b.track);
    EXPECT_TRUE (missing.empty());
}
