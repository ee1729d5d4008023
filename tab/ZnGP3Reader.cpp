/*
 * Parses a tab file front to back into a song: texts, channel table, measure headers, tracks, then
 * the beats of each measure. Reading moves the position on, so the order of calls mirrors the file
 * layout, and a field must be read even when its value is dropped. Headers and tracks are complete
 * before readMeasures combines them into a grid, assigning start ticks and x positions on the way.
 * Totals are checked before the model grows by them, and a failed check ends the load through
 * znTabLoadFailed.
 */
#include "tab/ZnGP3Reader.h"

#include <algorithm>

ZnGP3Reader::ZnGP3Reader (const juce::String& versionText, bool fourStringFlag)
    : version (versionText), fourString (fourStringFlag)
{
}

ZnGP3Reader::~ZnGP3Reader() = default;

//==============================================================================
void ZnGP3Reader::readSong (ZnTabByteReader& in, ZnTabSong& song)
{
    readInfo (in, song);
    // Triplet feel and tempo must be set before the headers are read, since readMeasureHeader
    // copies both into each header.
    song.tripletFeel = in.readS8() > 0 ? 1 : 0;
    song.tempo = ZnTabSong::tempoFromFile (in.readI32());
    song.hideTempo = false;
    song.key = in.readI32();
    song.octave = 0;
    std::vector<ZnTabMidiChannel> channels;
    readMidiChannels (in, channels);
    readTracksAndMeasures (in, song, channels);
}

void ZnGP3Reader::readTracksAndMeasures (ZnTabByteReader& in, ZnTabSong& song,
                                         const std::vector<ZnTabMidiChannel>& channels)
{
    const int measureCount = in.readI32();
    const int trackCount = in.readI32();
    checkSongCounts (in, measureCount, trackCount);
    readMeasureHeaders (in, song, measureCount);
    readTracks (in, song, trackCount, channels);
    readMeasures (in, song);
}

void ZnGP3Reader::checkSongCounts (ZnTabByteReader& in, int measureCount, int trackCount)
{
    budget = ZnTabBudget (in.getPosition() + in.getRemaining());
    const int measures = in.checkCount (measureCount, maxMeasures, 1);
    const int tracks = in.checkCount (trackCount, maxTracks, 64);
    // Every measure of every track holds at least a 4-byte beat count.
    const auto slots = (uint64_t) measures * (uint64_t) tracks;
    // 100 measures on 5 tracks make 500 slots, so fewer than 2000 bytes left is refused. The slot
    // cap is needed as well: 10000 measures on 256 tracks respect both single limits yet make
    // 2560000 slots.
    if (slots * 4u > (uint64_t) in.getRemaining() || slots > (uint64_t) maxMeasureSlots)
        znTabLoadFailed();
}

// Takes a voice's whole count before its beats are read, so an oversized song fails before they
// are stored. The total runs on across voices, tracks and measures.
void ZnGP3Reader::countBeats (int count)
{
    beatsRead += count;
    if (beatsRead > maxBeatsPerSong)
        znTabLoadFailed();
    budget.spend (count, sizeof (ZnTabBeat));
}

void ZnGP3Reader::readInfo (ZnTabByteReader& in, ZnTabSong& song)
{
    readInfoSteps (in, song, false);
}

void ZnGP3Reader::readInfoSteps (ZnTabByteReader& in, ZnTabSong& song, bool musicText)
{
    song.title = in.readTextBlock();
    song.subtitle = in.readTextBlock();
    song.artist = in.readTextBlock();
    song.album = in.readTextBlock();
    song.words = in.readTextBlock();
    // Without a separate music text nothing may be read here, or each later field would shift by
    // one text.
    song.music = musicText ? in.readTextBlock() : song.words;
    song.copyright = in.readTextBlock();
    song.tabAuthor = in.readTextBlock();
    song.instructions = in.readTextBlock();
    const int lines = in.checkCount (in.readI32(), maxNoticeLines, 4);
    // The notice lines are not kept, but reading them brings the position to the data that
    // follows.
    for (int i = 0; i < lines; ++i)
        in.readTextBlock();
}

void ZnGP3Reader::readMidiChannels (ZnTabByteReader& in, std::vector<ZnTabMidiChannel>& channels)
{
    channels.clear();
    // Each entry takes 12 bytes (a 4-byte instrument, six single bytes, two skipped), 768 in all.
    // Channel numbers count from 0.
    for (int i = 0; i < 64; ++i)
    {
        ZnTabMidiChannel c;
        c.channel = i;
        c.effectChannel = i;
        c.instrument = in.readI32();
        c.volume = in.readS8();
        c.balance = in.readS8();
        c.chorus = in.readS8();
        c.reverb = in.readS8();
        c.phaser = in.readS8();
        c.tremolo = in.readS8();
        in.skip (2);
        channels.push_back (c);
    }
}

void ZnGP3Reader::readMeasureHeaders (ZnTabByteReader& in, ZnTabSong& song, int count)
{
    // Lives outside the loop so that a header without time signature flags inherits the numerator
    // or denominator of the one before.
    ZnTabTimeSignature timeSignature;
    // Each header is appended before the next is read, because key signatures and alternate
    // endings look back at song.measureHeaders.
    for (int i = 0; i < count; ++i)
        song.measureHeaders.push_back (readMeasureHeader (in, i, timeSignature, song));
}

void ZnGP3Reader::checkTimeSignature (const ZnTabTimeSignature& timeSignature)
{
    if (timeSignature.numerator <= 0 || timeSignature.denominator.value <= 0
        || timeSignature.denominator.getLength() <= 0)
        znTabLoadFailed();
}

ZnTabMeasureHeader ZnGP3Reader::readMeasureHeader (ZnTabByteReader& in, int index, ZnTabTimeSignature& timeSignature,
                                                   ZnTabSong& song)
{
    const int flags = in.readU8();
    ZnTabMeasureHeader header;
    header.number = index + 1;
    // Placeholder; readMeasures assigns the real start tick.
    header.start = 0;
    header.tempo = song.tempo;
    header.tripletFeel = song.tripletFeel;
    readTimeSignature (in, flags, timeSignature);
    header.repeatOpen = (flags & 0x04) != 0;
    header.timeSignature = timeSignature;
    if (flags & 0x08)
        header.repeatClose = in.readS8();
    if (flags & 0x10)
        header.repeatAlternative = parseRepeatAlternative (in, song, header.number, in.readU8());
    if (flags & 0x20)
        readMarker (in, header);
    readKeySignature (in, flags, header, song);
    header.doubleBar = (flags & 0x80) != 0;
    return header;
}

void ZnGP3Reader::readTimeSignature (ZnTabByteReader& in, int flags, ZnTabTimeSignature& timeSignature)
{
    if (flags & 0x01)
        timeSignature.numerator = in.readS8();
    if (flags & 0x02)
        timeSignature.denominator.value = in.readS8();
    checkTimeSignature (timeSignature);
}

void ZnGP3Reader::readKeySignature (ZnTabByteReader& in, int flags, ZnTabMeasureHeader& header, const ZnTabSong& song)
{
    if (flags & 0x40)
    {
        const int k = in.readS8();
        // Negative values are folded to 8 and above: -1 becomes 8 and -7 becomes 14, while 0 and
        // up stay as they are.
        header.keySignature = k >= 0 ? k : 7 - k;
        header.keySignatureType = in.readS8();
    }
    else if (header.number >= 2 && ! song.measureHeaders.empty())
    {
        header.keySignature = song.measureHeaders.back().keySignature;
        header.keySignatureType = song.measureHeaders.back().keySignatureType;
    }
}

void ZnGP3Reader::readMarker (ZnTabByteReader& in, ZnTabMeasureHeader& header)
{
    header.markerName = in.readTextBlock();
    header.markerColour = readColor (in);
}

int ZnGP3Reader::parseRepeatAlternative (ZnTabByteReader&, ZnTabSong& song, int number, int count)
{
    // Incremental form of the walk over every earlier header: the mask of
    // endings used since the last repeat opening is carried from call to call.
    const auto& headers = song.measureHeaders;
    // A list shorter than the walked count cannot be the one walked before, so the walk starts
    // over.
    if (alternativeWalked > headers.size())
    {
        alternativeWalked = 0;
        alternativeUsed = 0;
    }
    while (alternativeWalked < headers.size() && headers[alternativeWalked].number != number)
    {
        const auto& h = headers[alternativeWalked++];
        // A repeat opening clears the mask first and then adds its own endings, so the opening
        // header can itself carry one.
        alternativeUsed = (h.repeatOpen ? 0 : alternativeUsed) | h.repeatAlternative;
    }
    if (count < 1)
        return 0;
    // Count 1 gives mask 1; a later header of the same repeat with count 2 gets 3 & ~1 = 2, the
    // second ending alone. Counts above 8 act like 8.
    const int bits = std::min (count, 8);
    return ((1 << bits) - 1) & ~alternativeUsed;
}

void ZnGP3Reader::readTracks (ZnTabByteReader& in, ZnTabSong& song, int count,
                              const std::vector<ZnTabMidiChannel>& channels)
{
    for (int i = 0; i < count; ++i)
    {
        ZnTabTrack track;
        readTrackFields (in, track, i + 1, channels);
        song.tracks.push_back (std::move (track));
    }
}

void ZnGP3Reader::readTrackFields (ZnTabByteReader& in, ZnTabTrack& track, int number,
                                   const std::vector<ZnTabMidiChannel>& channels)
{
    const int flags = in.readU8();
    track.percussion = (flags & 0x01) != 0;
    track.twelveString = (flags & 0x02) != 0;
    track.banjo = (flags & 0x04) != 0;
    track.number = number;
    track.name = in.readFixedText (41);
    const int stringCount = in.readI32();
    int tunings[7];
    // Seven tunings are read whatever stringCount says. With 6 strings the seventh is dropped; a
    // count of 0 or less leaves the track without strings.
    for (int& t : tunings)
        t = in.readI32();
    for (int j = 0; j < std::min (stringCount, 7); ++j)
        track.strings.push_back ({ j + 1, tunings[j] });
    track.port = in.readI32();
    readChannel (in, track.channel, channels);
    // Counted from 0, 9 is MIDI channel 10, the General MIDI drum channel; it marks percussion
    // even when the flag bit is clear.
    if (track.channel.channel == 9)
        track.percussion = true;
    track.fretCount = in.readI32();
    track.capo = ZnTabSong::capoFromFile (in.readI32());
    track.colour = readColor (in);
}

void ZnGP3Reader::readChannel (ZnTabByteReader& in, ZnTabMidiChannel& channel,
                               const std::vector<ZnTabMidiChannel>& channels)
{
    // Both numbers are read before c is checked, so the position advances equally either way. c
    // counts from 1, so 1 selects channels[0]; outside the table, channel is left untouched.
    const int c = in.readI32();
    const int e = in.readI32();
    if (c >= 1 && c <= (int) channels.size())
    {
        channel = channels[(size_t) c - 1];
        if (channel.instrument < 0)
            channel.instrument = 0;
        if (channel.channel == 9)
            channel.effectChannel = e - 1;
    }
}

void ZnGP3Reader::readMeasures (ZnTabByteReader& in, ZnTabSong& song)
{
    const size_t trackCount = song.tracks.size();
    const auto slots = (uint64_t) song.measureHeaders.size() * trackCount;
    // Checked again because the headers and tracks have since used up part of the remaining bytes.
    if (slots * 4u > (uint64_t) in.getRemaining() || slots > (uint64_t) maxMeasureSlots)
        znTabLoadFailed();
    budget.spend ((int64_t) slots, sizeof (ZnTabMeasure));
    lastNoteBeat.assign (trackCount, {});
    for (auto& strings : lastNoteBeat)
        strings.fill ({ -1, -1 });

    std::vector<int> xs (trackCount, 8);
    int64_t start = 960;
    // The file holds the first measure of every track, then the second, and so on. Time therefore
    // advances once per header, while each track keeps its own x.
    for (auto& header : song.measureHeaders)
    {
        header.start = (int) start;
        for (size_t j = 0; j < trackCount; ++j)
        {
            auto& track = song.tracks[j];
            track.measures.emplace_back();
            auto& measure = track.measures.back();
            // Copied only after start is set, because readVoiceBeats takes its first tick from
            // this copy.
            measure.header = header;
            measure.x = xs[j];
            if (track.measures.size() == 1)
            {
                // From the initial 8, a track's first beat lands at 8 + 3 + 40 = 51, or at 56
                // after a repeat opening.
                xs[j] += (header.repeatOpen ? 8 : 3) + 40;
            }
            else
            {
                const auto& previous = track.measures[track.measures.size() - 2].header.timeSignature;
                const bool changed = previous.numerator != header.timeSignature.numerator
                                     || previous.denominator.value != header.timeSignature.denominator.value;
                // Later measures get a lead of 20, plus 20 for a changed time signature and 8 for
                // a repeat opening, so 48 at most.
                xs[j] += (header.repeatOpen ? 8 : 0) + (changed ? 20 : 0) + 20;
            }
            readMeasure (in, measure, track, xs[j]);
            if (measure.header.repeatClose > 0)
                xs[j] += 8;
        }
        start += header.timeSignature.getMeasureLength();
        // Holding start to 2^30 keeps the cast to int at the top of the loop from overflowing.
        if (start > (int64_t) 1 << 30)
            znTabLoadFailed();
    }
    for (size_t j = 0; j < trackCount; ++j)
    {
        auto& track = song.tracks[j];
        track.width = xs[j] + 8;
        // A closing repeat has already added its 8 in the loop, so the extra 3 goes only to a
        // track that ends without one.
        if (track.measures.empty() || track.measures.back().header.repeatClose <= 0)
            track.width += 3;
    }
}

void ZnGP3Reader::readMeasure (ZnTabByteReader& in, ZnTabMeasure& measure, ZnTabTrack& track, int& x)
{
    readVoiceBeats (in, measure, track, 0, x);
    // Beaming works on the finished first voice, so it must follow the beats.
    beamMeasure (measure);
}

void ZnGP3Reader::readVoiceBeats (ZnTabByteReader& in, ZnTabMeasure& measure, ZnTabTrack& track, int voice, int& x)
{
    const int count = in.readI32();
    if (count > maxBeatsPerVoice)
        znTabLoadFailed();
    const int beats = in.checkCount (count, maxBeatsPerVoice, 2);
    countBeats (beats);
    int start = measure.header.start;
    for (int k = 0; k < beats; ++k)
    {
        const int length = readBeat (in, start, measure, track, voice);
        // Only voice 0 sets x positions and widens the track. The beat is fetched by index because
        // measure.beats may have grown during readBeat.
        if (voice == 0)
        {
            auto& beat = measure.beats[(size_t) lastBeatIndex];
            beat.x = x;
            x += beatWidth (beat);
        }
        start += length;
    }
}

int ZnGP3Reader::beatWidth (const ZnTabBeat& beat)
{
    static constexpr int thresholds[] = { 2880, 1960, 1440, 960, 720, 480, 360, 240, 180, 120, 90, 60 };
    const int length = beat.voices[0].duration.getLength();
    int width = 13;
    for (int i = 0; i < 12; ++i)
    {
        // The first threshold exceeded decides, and the comparison is strict: 960 ticks passes 720
        // at i = 4 and gives 21, anything above 2880 gives 25, and 60 or less keeps 13.
        if (length > thresholds[i])
        {
            width = 25 - i;
            break;
        }
    }
    if (beat.hasBend)
        width += 6;
    if (beat.hasGhostNote)
        width += 3;
    if (beat.hasTrill)
        width += 10;
    return width;
}

int ZnGP3Reader::readBeat (ZnTabByteReader& in, int start, ZnTabMeasure& measure, ZnTabTrack& track, int voice)
{
    const int index = readBeatSteps (in, start, measure, track, voice, true, false);
    return measure.beats[(size_t) index].voices[(size_t) voice].duration.getLength();
}

ZnTabBeat& ZnGP3Reader::getBeat (ZnTabMeasure& measure, int start)
{
    auto& beats = measure.beats;
    // Every reader appends beats only past the last start (voice 0 beats are
    // contiguous; an unmatched second-voice start lies at or past their end),
    // so the list stays in ascending start order and a binary search finds
    // the match. A new beat is always appended at the end.
    auto it = std::lower_bound (beats.begin(), beats.end(), start,
                                [] (const ZnTabBeat& b, int s) { return b.start < s; });
    // lower_bound yields the first beat not before start, which may be a later one, so equality is
    // tested. A match lets a second voice share the beat.
    if (it != beats.end() && it->start == start)
        return *it;
    ZnTabBeat beat;
    beat.start = start;
    beats.push_back (std::move (beat));
    // The reference holds only until the next beat is appended, since growth can move the vector's
    // elements.
    return beats.back();
}
