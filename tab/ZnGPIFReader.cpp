// The score document reader: conventions, the collections up to the voices,
// and the measure layout. Beats, notes and their merging are in
// ZnGPIFReaderBeats.cpp.
#include "tab/ZnGPIFReader.h"

#include "foundation/ZnSafeXml.h"
#include "tab/ZnGP3Reader.h"
#include "tab/ZnTabByteReader.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace
{
/** Whether an XML text holds a declaration (a document type, an entity)
    outside comments and CDATA sections, which a score never has. Comments,
    CDATA, processing instructions and quoted attribute values are skipped,
    so that texts may hold any markup. (How deep the elements nest is
    bounded by znParseUntrustedXml, as for every document.) */
bool holdsDeclaration (const juce::String& text)
{
    auto p = text.getCharPointer();
    // Moves p just past the end marker. When the marker is missing p stops at the end of the text,
    // which also ends the outer loop; stepping one character at a time keeps it from running over
    // the terminator.
    auto skipPast = [&p] (const char* end)
    {
        const auto length = (int) std::strlen (end);
        while (! p.isEmpty() && p.compareUpTo (juce::CharPointer_ASCII (end), length) != 0)
            ++p;
        for (int i = 0; i < length && ! p.isEmpty(); ++i)
            ++p;
    };
    while (! p.isEmpty())
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }
        ++p;
        // Comments and CDATA sections also begin with '!', so they must be tested before the plain
        // '!' that reports a declaration such as a DOCTYPE.
        if (p.compareUpTo (juce::CharPointer_ASCII ("!--"), 3) == 0)
            skipPast ("-->");
        else if (p.compareUpTo (juce::CharPointer_ASCII ("![CDATA["), 8) == 0)
            skipPast ("]]>");
        else if (*p == '!')
            return true;
        else if (*p == '?')
            skipPast ("?>");
        else if (*p == '/')
            skipPast (">");
        else
        {
            // A start tag, up to its '>' outside quotes.
            juce::juce_wchar quote = 0;
            // Quotes are tracked because a '>' inside an attribute value does not end the tag: in
            // <a b="x>y"> only the second one does. The other kind of quote inside a value is
            // ordinary text.
            while (! p.isEmpty())
            {
                const auto c = *p;
                ++p;
                if (quote != 0)
                {
                    if (c == quote)
                        quote = 0;
                }
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '>')
                    break;
            }
        }
    }
    return false;
}

/** One rest beat as long as a measure of the signature: a plain or dotted
    note value when one has exactly that length (4/4 a whole, 3/4 and 6/8 a
    dotted half), else numerator notes of the denominator's value (7/8: an
    eighth taken seven times). */
ZnTabBeat measureRest (const ZnTabTimeSignature& signature)
{
    ZnTabBeat rest;
    auto& voice = rest.voices[0];
    voice.empty = false;
    const int length = signature.getMeasureLength();
    // Values run from the whole note down, plain before dotted. For 3/4 the whole, the dotted
    // whole and the plain half all miss, and the dotted half matches.
    for (int value = 1; value <= 64; value *= 2)
    {
        for (const bool dotted : { false, true })
        {
            ZnTabDuration duration;
            duration.value = value;
            duration.dotted = dotted;
            if (duration.getLength() == length)
            {
                voice.duration = duration;
                return rest;
            }
        }
    }
    voice.duration.value = signature.denominator.value;
    voice.duration.times = signature.numerator;
    return rest;
}
} // namespace

ZnGPIFReader::ZnGPIFReader (Dialect d, bool fourStringFlag) : dialect (d), fourString (fourStringFlag) {}

//==============================================================================
int ZnGPIFReader::toInt (const juce::String& text)
{
    // Lenient parsing: leading white space, one optional sign, then digits up to the first other
    // character. "12abc" gives 12, and text without digits gives 0 rather than an error.
    auto p = text.getCharPointer();
    while (! p.isEmpty() && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f'))
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }
    int64_t value = 0;
    while (*p >= '0' && *p <= '9')
    {
        // Capping at each step keeps a long run of digits from overflowing 64 bits. The cap is one
        // above INT_MAX so that "-2147483648" still reaches INT_MIN; the final clamp brings a
        // positive value back to INT_MAX.
        value = std::min<int64_t> (value * 10 + (*p - '0'), (int64_t) INT_MAX + 1);
        ++p;
    }
    if (negative)
        value = -value;
    return (int) std::clamp<int64_t> (value, INT_MIN, INT_MAX);
}

// Splits at each single blank, tab or line break and reads every piece with toInt. Separators are
// not merged, so an empty piece counts as 0: "1 2" gives 1 and 2, while two blanks between them
// give 1, 0 and 2.
std::vector<int> ZnGPIFReader::toTokens (const juce::String& text)
{
    std::vector<int> tokens;
    // Without this the loop would turn empty text into one token of 0, and callers could not tell
    // an empty list from the id 0.
    if (text.isEmpty())
        return tokens;
    auto p = text.getCharPointer();
    auto start = p;
    for (;;)
    {
        const auto c = *p;
        if (c == 0 || c == ' ' || c == '\n' || c == '\r' || c == '\t')
        {
            // The piece is stored before the end test, so the last token is kept although no
            // separator follows it.
            tokens.push_back (toInt (juce::String (start, p)));
            if (c == 0)
                break;
            ++p;
            start = p;
            continue;
        }
        ++p;
    }
    return tokens;
}

// Looks at direct children only, ignores case and returns the first match, or null when there is
// none. The text test comes first because text nodes have no tag name to compare.
const juce::XmlElement* ZnGPIFReader::findChild (const juce::XmlElement& parent, const char* tag)
{
    for (auto* child = parent.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        if (! child->isTextElement() && child->getTagName().equalsIgnoreCase (tag))
            return child;
    return nullptr;
}

// For elements the score cannot do without: a missing one ends the whole load, so callers can use
// the reference unchecked. It points into the parsed document and is valid only as long as that
// is.
const juce::XmlElement& ZnGPIFReader::requireChild (const juce::XmlElement& parent, const char* tag)
{
    const auto* child = findChild (parent, tag);
    if (child == nullptr)
        znTabLoadFailed();
    return *child;
}

// Only a text node in first place counts. An empty element, or one that starts with a child
// element, gives an empty string.
juce::String ZnGPIFReader::textOf (const juce::XmlElement& element)
{
    const auto* first = element.getFirstChildElement();
    return first != nullptr && first->isTextElement() ? first->getText() : juce::String();
}

int ZnGPIFReader::floatValue (const juce::XmlElement& property)
{
    return intOf (requireChild (property, "Float"));
}

size_t ZnGPIFReader::maxUnpackedBytes (size_t containerBytes, size_t cap)
{
    // Dividing the cap first avoids an overflow, as the product is formed only when it cannot
    // exceed the cap. If the ratio were 100 and the cap 1000, 5 bytes would give 500 and 11 bytes
    // would give 1000. Below, small containers are raised to minUnpackedBytes, but never past the
    // cap.
    const size_t ratioBound = containerBytes > cap / maxCompressionRatio ? cap : containerBytes * maxCompressionRatio;
    return std::min (cap, std::max (minUnpackedBytes, ratioBound));
}

void ZnGPIFReader::spendBeats (int64_t count)
{
    // The total runs over the whole document and is never given back. It is checked against a
    // fixed count first, and then the same beats are charged to the budget by their size in
    // memory.
    beatsSpent += count;
    if (beatsSpent > maxBeats)
        znTabLoadFailed();
    budget.spend (count, sizeof (ZnTabBeat));
}

void ZnGPIFReader::spendNotes (int64_t count)
{
    notesSpent += count;
    if (notesSpent > maxNotes)
        znTabLoadFailed();
    budget.spend (count, sizeof (ZnTabNote));
}

void ZnGPIFReader::spendMeasures (int64_t count)
{
    // Counts measures over all tracks together, so many tracks with many bars each reach the limit
    // as one sum.
    measuresSpent += count;
    if (measuresSpent > maxMeasures)
        znTabLoadFailed();
    budget.spend (count, sizeof (ZnTabMeasure));
}

//==============================================================================
void ZnGPIFReader::readSong (const void* data, size_t size, ZnTabSong& song)
{
    if (data == nullptr || size == 0 || (int64_t) size > maxDocumentBytes)
        znTabLoadFailed();
    const auto* bytes = static_cast<const uint8_t*> (data);
    // UTF-16 is recognised only by its byte-order mark, in either byte order. Everything else has
    // to pass as UTF-8.
    const bool utf16 = size >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF));
    if (utf16)
    {
        readSong (juce::String::createStringFromData (data, (int) size), song);
        return;
    }
    // UTF-8, with or without its byte-order mark; text that is not
    // well-formed UTF-8 is refused before any string walks it.
    if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
    {
        bytes += 3;
        size -= 3;
    }
    if (! znIsWellFormedUtf8 (bytes, size))
        znTabLoadFailed();
    readSong (juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes), (int) size), song);
}

void ZnGPIFReader::readSong (const juce::String& documentText, ZnTabSong& song)
{
    // The score never declares a document type or entities; one that does
    // is hostile or not a score.
    if (holdsDeclaration (documentText))
        znTabLoadFailed();
    // The allowance is based on the length of the text and must be set before any collection is
    // read, since the spend methods charge it and a later assignment would forget what was spent.
    budget = ZnTabBudget (documentText.getNumBytesAsUTF8());
    const auto root = znParseUntrustedXml (documentText);
    if (root == nullptr || root->getTagName() != "GPIF")
        znTabLoadFailed();

    // Rhythms are read ahead of the walk, wherever they stand in the document, so that rhythmIndex
    // is complete before any other collection is handled.
    readRhythms (requireChild (*root, "Rhythms"));
    for (auto* child = root->getFirstChildElement(); child != nullptr; child = child->getNextElement())
    {
        // The other collections are taken in document order. In the gpx dialect this matters:
        // readBars puts measures straight into the tracks and fails when none have been read.
        const auto& tag = child->getTagName();
        if (tag == "Score")
            readScore (*child, song);
        else if (tag == "MasterTrack")
            readMasterTrack (*child, song);
        else if (tag == "Tracks")
            readTracks (*child, song);
        else if (tag == "MasterBars")
            readMasterBars (*child, song);
        else if (tag == "Bars")
            readBars (*child, song);
        else if (tag == "Voices")
            readVoices (*child);
        else if (tag == "Beats")
            readBeats (*child);
        else if (tag == "Notes")
            readNotes (*child);
    }
    // Waits for the end of the walk because it joins three collections: the staff counts from the
    // tracks, the bar lists from the master bars and the voice ids from the bars.
    if (dialect == Dialect::gp7)
        dealMasterBarBars (song);
    resolveBeats();
    countMaterialised (song);
    // Comes last, since it needs every measure in its track and every header in the song.
    layOutTracks (song);
}

//==============================================================================
void ZnGPIFReader::readRhythms (const juce::XmlElement& element)
{
    for (auto* r = element.getFirstChildElement(); r != nullptr; r = r->getNextElement())
    {
        if (r->isTextElement())
            continue;
        ZnTabDuration duration;
        duration.rhythmId = toInt (r->getStringAttribute ("id"));
        for (auto* c = r->getFirstChildElement(); c != nullptr; c = c->getNextElement())
        {
            const auto& tag = c->getTagName();
            if (tag == "NoteValue")
            {
                static const std::pair<const char*, int> values[] = {
                    { "Whole", 1 }, { "Half", 2 }, { "Quarter", 4 }, { "Eighth", 8 },
                    { "16th", 16 }, { "32nd", 32 }, { "64th", 64 },
                };
                const auto text = textOf (*c);
                // A name that is not in the table counts as a quarter.
                duration.value = 4;
                for (const auto& [name, value] : values)
                    if (text == name)
                        duration.value = value;
            }
            else if (tag == "PrimaryTuplet")
            {
                // A triplet has num 3 and den 2: three notes enter in the time of two.
                duration.enters = toInt (c->getStringAttribute ("num"));
                duration.times = toInt (c->getStringAttribute ("den"));
                // A tuplet of no notes, or in the time of none, has no length;
                // one past the range is no notation anyone writes.
                if (duration.enters <= 0 || duration.times <= 0 || duration.enters > maxTupletNotes
                    || duration.times > maxTupletNotes)
                    znTabLoadFailed();
            }
            else if (tag == "AugmentationDot")
            {
                duration.dotted = true;
            }
        }
        // A rhythm shorter than a tick has no length either: the player would
        // take one such beat per audio frame.
        if (duration.getExactLength() <= 0)
            znTabLoadFailed();
        // The position is taken before the push, so it is the index the rhythm is about to get.
        // When an id occurs twice, emplace keeps the first.
        rhythmIndex.emplace (duration.rhythmId, rhythms.size());
        rhythms.push_back (duration);
    }
}

void ZnGPIFReader::readScore (const juce::XmlElement& score, ZnTabSong& song)
{
    for (auto* c = score.getFirstChildElement(); c != nullptr; c = c->getNextElement())
    {
        const auto& tag = c->getTagName();
        const auto text = textOf (*c);
        // Title and tabber carry a leading "t" when they hold text, so "Song" is stored as
        // "tSong", while an empty text stays empty. The other fields are stored as they are.
        const auto marked = text.isEmpty() ? text : "t" + text;
        if (tag == "Title")
            song.title = marked;
        else if (tag == "SubTitle")
            song.subtitle = text;
        else if (tag == "Artist")
            song.artist = text;
        else if (tag == "Album")
            song.album = text;
        else if (tag == "Words")
            song.words = text;
        else if (tag == "Music")
            song.music = text;
        else if (tag == "Copyright")
            song.copyright = text;
        else if (tag == "Tabber")
            song.tabAuthor = marked;
    }
}

void ZnGPIFReader::readMasterTrack (const juce::XmlElement& masterTrack, ZnTabSong& song)
{
    const auto& automations = requireChild (masterTrack, "Automations");
    for (auto* a = automations.getFirstChildElement(); a != nullptr; a = a->getNextElement())
    {
        if (a->isTextElement())
            continue;
        // Each tempo automation overwrites the one before, so the last in the list sets the song's
        // tempo. Only the part before the first blank is used: "120 2" gives 120.
        if (textOf (requireChild (*a, "Type")) == "Tempo")
            song.tempo = ZnTabSong::tempoFromFile (
                toInt (textOf (requireChild (*a, "Value")).upToFirstOccurrenceOf (" ", false, false)));
    }
}

void ZnGPIFReader::readTrackProperties (const juce::XmlElement& properties, ZnTabTrack& track)
{
    for (auto* p = properties.getFirstChildElement(); p != nullptr; p = p->getNextElement())
    {
        if (p->isTextElement() || ! p->hasAttribute ("name"))
            continue;
        const auto name = p->getStringAttribute ("name");
        if (name == "Tuning")
        {
            const auto pitches = toTokens (textOf (requireChild (*p, "Pitches")));
            if (pitches.size() > (size_t) maxTracks)
                znTabLoadFailed();
            const int n = (int) pitches.size();
            // The file's order is reversed. For pitches "40 45 50 55 59 64", string 1 gets 64 and
            // string 6 gets 40. layOutTrack relies on this order when it looks up an open string.
            for (int i = 0; i < n; ++i)
                track.strings.push_back ({ i + 1, pitches[(size_t) (n - 1 - i)] });
        }
        else if (name == "CapoFret")
        {
            track.capo = ZnTabSong::capoFromFile (intOf (requireChild (*p, "Fret")));
        }
        else if (name == "FretCount" && dialect == Dialect::gp7)
        {
            track.fretCount = intOf (requireChild (*p, "Number"));
        }
    }
}

// Adds one entry to staffCounts for each track it adds to the song, so that both can be indexed
// alike; dealMasterBarBars depends on that.
void ZnGPIFReader::readTracks (const juce::XmlElement& element, ZnTabSong& song)
{
    for (auto* t = element.getFirstChildElement(); t != nullptr; t = t->getNextElement())
    {
        if (t->isTextElement())
            continue;
        if ((int) song.tracks.size() >= maxTracks)
            znTabLoadFailed();
        ZnTabTrack track;
        track.number = toInt (t->getStringAttribute ("id"));
        if (dialect == Dialect::gpx)
        {
            const auto ref = requireChild (*t, "Instrument").getStringAttribute ("ref").toLowerCase();
            track.twoStaff = ref.endsWith ("-gs");
            if (const auto* properties = findChild (*t, "Properties"))
                readTrackProperties (*properties, track);
            track.percussion = requireChild (*t, "GeneralMidi").getStringAttribute ("table") == "Percussion";
            staffCounts.push_back (track.twoStaff ? 2 : 1);
        }
        else
        {
            // A track without staves listed counts as one staff. Otherwise all its Staff elements
            // are counted, but strings, capo and fret count come from the first one only.
            int staves = 1;
            if (const auto* staffs = findChild (*t, "Staves"))
            {
                if (const auto* staff = findChild (*staffs, "Staff"))
                {
                    readTrackProperties (requireChild (*staff, "Properties"), track);
                    staves = 0;
                    for (auto* s = staffs->getFirstChildElement(); s != nullptr; s = s->getNextElement())
                        if (! s->isTextElement() && s->getTagName().equalsIgnoreCase ("Staff"))
                            ++staves;
                }
            }
            const auto& type = requireChild (requireChild (*t, "InstrumentSet"), "Type");
            track.percussion = textOf (type).containsIgnoreCase ("drum");
            staffCounts.push_back (staves);
        }
        song.tracks.push_back (std::move (track));
    }
}

void ZnGPIFReader::readMasterBars (const juce::XmlElement& element, ZnTabSong& song)
{
    for (auto* m = element.getFirstChildElement(); m != nullptr; m = m->getNextElement())
    {
        if (m->isTextElement())
            continue;
        if ((int) song.measureHeaders.size() >= maxMasterBars)
            znTabLoadFailed();
        ZnTabMeasureHeader header;
        // Taken from the headers already stored, so numbering starts at 1 and has no gaps.
        header.number = (int) song.measureHeaders.size() + 1;
        std::vector<int> bars;
        for (auto* c = m->getFirstChildElement(); c != nullptr; c = c->getNextElement())
        {
            const auto& tag = c->getTagName();
            if (tag == "Time")
            {
                const auto text = textOf (*c);
                auto& signature = header.timeSignature;
                signature.numerator = toInt (text.upToFirstOccurrenceOf ("/", false, false));
                signature.denominator.value = toInt (text.fromLastOccurrenceOf ("/", false, false));
                // Zero, negative and oversized parts end the load here, before the signature is
                // used for measure lengths and rests.
                if (signature.numerator <= 0 || signature.numerator > maxTimeNumerator
                    || signature.denominator.value <= 0 || signature.denominator.value > maxTimeDenominator)
                    znTabLoadFailed();
            }
            else if (tag == "Repeat")
            {
                if (c->getStringAttribute ("start").toLowerCase() == "true")
                    header.repeatOpen = true;
                // The file counts all passes and the header only the repeats: count 2 is stored as
                // 1. layOutTrack leaves room for a closing sign only when the value is above 0.
                if (c->getStringAttribute ("end").toLowerCase() == "true")
                    header.repeatClose = toInt (c->getStringAttribute ("count")) - 1;
            }
            else if (tag == "AlternateEndings")
            {
                // Each ending sets one bit: "1 3" gives 1 + 4 = 5. Numbers outside 1 to 32 are
                // dropped to keep the shift in range, and the shift is unsigned so that ending 32
                // can use the top bit.
                header.repeatAlternative = 0;
                for (const int n : toTokens (textOf (*c)))
                    if (n >= 1 && n <= 32)
                        header.repeatAlternative |= (int) (1u << (n - 1));
            }
            else if (tag == "Section")
            {
                header.markerName = "t" + textOf (requireChild (*c, "Text"));
            }
            else if (tag == "TripletFeel")
            {
                // Any text other than the two named here counts as the ordinary triplet feel.
                const auto text = textOf (*c);
                if (text == "Triplet16th")
                    header.tripletFeel = 2;
                else if (text != "NoTripletFeel")
                    header.tripletFeel = 1;
            }
            else if (tag == "Bars" && dialect == Dialect::gp7)
            {
                bars = toTokens (textOf (*c));
                if (bars.size() > (size_t) maxTracks * 2)
                    znTabLoadFailed();
            }
        }
        song.measureHeaders.push_back (header);
        // Pushed even when the bar list is empty, so that there is one entry for each master bar
        // and the measures dealt later stay in step with the headers.
        if (dialect == Dialect::gp7)
            masterBarBars.push_back (std::move (bars));
    }
}

void ZnGPIFReader::readBars (const juce::XmlElement& element, ZnTabSong& song)
{
    for (auto* b = element.getFirstChildElement(); b != nullptr; b = b->getNextElement())
    {
        if (b->isTextElement())
            continue;
        const auto tokens = toTokens (textOf (requireChild (*b, "Voices")));
        // Only the first voice listed is used. An empty list stands for voice 0, not for a bar
        // without a voice.
        const int voiceId = tokens.empty() ? 0 : tokens.front();
        if (dialect == Dialect::gp7)
        {
            // In this dialect a bar only notes its voice; the measures are made later, when the
            // master bars say which track a bar belongs to.
            barVoice.emplace (toInt (b->getStringAttribute ("id")), voiceId);
            continue;
        }

        // Bars come master bar by master bar, in track order; a two-staff
        // track takes two of them.
        if (song.tracks.empty())
            znTabLoadFailed();
        // A bar without a voice of its own (id -1: a simile mark, slash
        // notation) still takes its measure; the layout fills it with a rest.
        auto& track = song.tracks[barTrack];
        spendMeasures (1);
        ZnTabMeasure measure;
        measure.header.number = 0;
        measure.voiceId = std::max (voiceId, -1);
        track.measures.push_back (std::move (measure));
        // barTrack and firstStaff keep their place between bars. With a plain track A and a
        // two-staff track B the bars go A, B, B, A and so on: B's first bar only clears
        // firstStaff, its second sets it again and moves on.
        if (! track.twoStaff || ! firstStaff)
        {
            firstStaff = true;
            if (++barTrack >= song.tracks.size())
                barTrack = 0;
        }
        else
        {
            firstStaff = false;
        }
    }
}

void ZnGPIFReader::dealMasterBarBars (ZnTabSong& song)
{
    // Each master bar lists one bar id per staff, in track order; a track
    // takes the bar of its first staff.
    for (const auto& bars : masterBarBars)
    {
        // Steps through the bar list by staves. With staff counts 1, 2 and 1 the three tracks take
        // the bars at positions 0, 1 and 3.
        size_t position = 0;
        for (size_t t = 0; t < song.tracks.size(); ++t)
        {
            ZnTabMeasure measure;
            measure.header.number = 0;
            // A bar without a voice of its own still takes its measure.
            if (position < bars.size())
            {
                // A short bar list or an unknown bar id leaves the measure with its default voice
                // id; the measure is added all the same, so that all tracks get equally many.
                const auto it = barVoice.find (bars[position]);
                if (it != barVoice.end())
                    measure.voiceId = std::max (it->second, -1);
            }
            position += (size_t) staffCounts[t];
            spendMeasures (1);
            song.tracks[t].measures.push_back (std::move (measure));
        }
    }
}

void ZnGPIFReader::readVoices (const juce::XmlElement& element)
{
    for (auto* v = element.getFirstChildElement(); v != nullptr; v = v->getNextElement())
    {
        if (v->isTextElement())
            continue;
        Voice voice;
        voice.id = toInt (v->getStringAttribute ("id"));
        // A voice may lack this element; its list then stays empty and a measure that uses it is
        // filled with a rest.
        if (const auto* beatIds = findChild (*v, "Beats"))
            voice.beatIds = toTokens (textOf (*beatIds));
        if (voice.beatIds.size() > (size_t) maxBeatsPerVoice)
            znTabLoadFailed();
        // Charged by the ids listed, so a beat named several times counts each time.
        spendBeats ((int64_t) voice.beatIds.size());
        voiceIndex.emplace (voice.id, voices.size());
        voices.push_back (std::move (voice));
    }
}

//==============================================================================
void ZnGPIFReader::layOutTracks (ZnTabSong& song)
{
    if (song.tracks.empty())
        return;
    // Both lists are as long as voices, so the positions held in voiceIndex fit them as well.
    resolvedVoices.assign (voices.size(), {});
    voiceResolved.assign (voices.size(), false);
    for (auto& track : song.tracks)
    {
        for (auto& measure : track.measures)
        {
            const auto it = voiceIndex.find (measure.voiceId);
            // A negative or unknown voice id leaves the measure without beats, which layOutTrack
            // replaces by a rest. Each measure holds beats of its own, because the layout writes
            // positions, ties and string numbers into them.
            if (measure.voiceId >= 0 && it != voiceIndex.end())
                measure.beats = resolvedVoice (it->second);
        }
        // A two-staff track holds two measures for each master bar, which does not fit the pairing
        // of measure i with header i in layOutTrack.
        if (! track.twoStaff)
            layOutTrack (track, song);
    }
}

void ZnGPIFReader::layOutTrack (ZnTabTrack& track, const ZnTabSong& song)
{
    // Guards the header lookup by measure index below. Fewer measures than headers are accepted.
    if (track.measures.size() > song.measureHeaders.size())
        znTabLoadFailed();

    const int stringCount = (int) track.strings.size();
    int x = 8;
    // Measure and beat of the latest note that starts a tie. They live outside the loop because a
    // tie may cross a bar line, and stay at 0 until a first origin is met.
    int tieMeasure = 0, tieBeat = 0;
    bool tieLetRing = false;
    for (size_t i = 0; i < track.measures.size(); ++i)
    {
        auto& measure = track.measures[i];
        measure.header = song.measureHeaders[i];
        // A bar without beats of its own (no voice, a voice without beats:
        // simile marks, slash notation) rests for its whole length, so that
        // every later bar keeps its time.
        if (measure.beats.empty())
        {
            spendBeats (1);
            measure.beats.push_back (measureRest (measure.header.timeSignature));
        }
        ZnGP3Reader::beamMeasure (measure);
        measure.x = x;

        const auto& header = measure.header;
        int bx;
        if (i == 0)
        {
            // The first measure starts at x = 8, so its first beat stands at 8 + 3 + 40 = 51, or
            // at 56 when a repeat opens there.
            bx = x + 3 + (header.repeatOpen ? 5 : 0) + 40;
        }
        else
        {
            // Later measures get extra room only when the time signature changes. At x = 200 with
            // an opening repeat and a new signature the first beat stands at 200 + 8 + 20 + 20 =
            // 248.
            const auto& previous = track.measures[i - 1].header.timeSignature;
            bx = x + (header.repeatOpen ? 8 : 0) + 20;
            if (previous.numerator != header.timeSignature.numerator
                || previous.denominator.value != header.timeSignature.denominator.value)
                bx += 20;
        }

        for (size_t j = 0; j < measure.beats.size(); ++j)
        {
            auto& beat = measure.beats[j];
            beat.x = bx;
            bx += ZnGP3Reader::beatWidth (beat);

            auto& beatNotes = beat.voices[0].notes;
            // A note on a string the track lacks is not read, as in the
            // binary readers.
            beatNotes.erase (std::remove_if (beatNotes.begin(), beatNotes.end(),
                                             [stringCount] (const ZnTabNote& note)
                                             { return note.string < 0 || note.string >= stringCount; }),
                             beatNotes.end());
            // Ties are resolved for the whole beat before the next loop records new origins. A
            // note that both ends and starts a tie thus points back to the earlier beat and not to
            // itself, and the let-ring flag it takes over is passed on along the chain.
            for (auto& note : beatNotes)
            {
                if (note.tied)
                {
                    note.tieMeasure = tieMeasure;
                    note.tieBeat = tieBeat;
                    if (tieLetRing)
                        note.effect.letRing = true;
                }
            }
            for (auto& note : beatNotes)
            {
                // The file counts strings from 0 in the order of its pitch list. The number is
                // kept aside because the trill lookup needs it and note.string is overwritten
                // below.
                const int fileString = note.string;
                // The trill value of a ".gpx" note is the other note's
                // pitch; its fret lies on this note's own open string.
                if (dialect == Dialect::gpx && note.effect.trill && fileString >= 0 && fileString < stringCount)
                    note.effect.trillFret = (int) std::clamp<int64_t> (
                        (int64_t) note.effect.trillFret - track.strings[(size_t) (stringCount - 1 - fileString)].value,
                        INT_MIN, INT_MAX);
                // Turns the file's number into the track's own, which starts at 1 in reversed
                // order: with six strings, 0 becomes 6 and 5 becomes 1. A trill pitch of 47 on
                // file string 0 with open pitch 40 has become fret 7 by then.
                note.string = stringCount - fileString;
                if (note.tieOrigin)
                {
                    tieMeasure = (int) i;
                    tieBeat = (int) j;
                    tieLetRing = note.effect.letRing;
                }
            }
        }
        // The next measure begins where the beats end, plus room for a closing repeat sign.
        x = bx + (header.repeatClose > 0 ? 8 : 0);
    }
    // The emptiness test must come first, as back() needs an element. A track without measures
    // ends up 8 + 11 = 19 wide; one that closes with a repeat gets 8 here on top of the 8 already
    // added in the loop.
    const bool closes = ! track.measures.empty() && track.measures.back().header.repeatClose > 0;
    track.width = x + (closes ? 8 : 11);
}
