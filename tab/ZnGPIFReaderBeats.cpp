// Beats and notes of the score document reader, and their merging into
// voices: notes into beats, beats into voices, grace beats into the note
// that follows them.
#include "tab/ZnGPIFReader.h"

#include "tab/ZnGP3Reader.h"
#include "tab/ZnTabByteReader.h"

#include <algorithm>
#include <climits>
#include <unordered_set>

namespace
{
/** Offsets are stored × 12 (0..100 becomes 0..1200); kept in the int range. */
int offsetUnits (int v)
{
    // Widening to 64 bits before the multiplication keeps a large offset from overflowing int;
    // 200,000,000 would give 2,400,000,000 and is held at INT_MAX.
    return (int) std::clamp<int64_t> ((int64_t) v * 12, INT_MIN, INT_MAX);
}

/** Values are stored / 25, truncating toward zero. */
int valueUnits (int v)
{
    // Integer division drops the remainder, so 60 gives 2, -60 gives -2, and anything from -24 to
    // 24 gives 0.
    return v / 25;
}

/** Velocity of a dynamic marking; any unknown marking plays mezzo-forte. */
int velocityOfDynamic (const juce::String& text)
{
    // Names are compared whole and case-sensitively, so "mf" or " MF" matches no entry and takes
    // the fallback.
    static const std::pair<const char*, int> dynamics[] = {
        { "PPP", 15 }, { "PP", 31 }, { "P", 47 }, { "MP", 63 }, { "MF", 79 }, { "F", 95 }, { "FF", 111 }, { "FFF", 127 },
    };
    for (const auto& [name, velocity] : dynamics)
        if (text == name)
            return velocity;
    // Must stay equal to mezzoForte below, the velocity of a beat with no dynamic at all, so that
    // an unknown marking and a missing one sound alike.
    return 79;
}

constexpr int mezzoForte = 79;
} // namespace

// Appends two to four points in the order origin, first middle, second middle, destination. With
// the default offsets, origin value 0 and middle value 4 give (0, 0), (600, 4), (1200, 0); a
// second middle offset of 840 adds (840, 4) before the last. Callers charge the note budget for
// four points first, so a further point here means raising that charge too.
void ZnGPIFReader::buildPoints (const WhammyValues& w, std::vector<ZnTabBendPoint>& points)
{
    points.push_back ({ w.originOffset, w.originValue, false });
    if (w.middleOffset1 != w.originOffset && w.middleValue != w.originValue)
        points.push_back ({ w.middleOffset1, w.middleValue, false });
    // Tested independently of the first middle point: when that one was left out because its value
    // equals the origin's, a differing second offset still marks where the value stops being held.
    if (w.middleOffset2 != w.middleOffset1)
        points.push_back ({ w.middleOffset2, w.middleValue, false });
    points.push_back ({ w.destinationOffset, w.destinationValue, false });
}

//==============================================================================
void ZnGPIFReader::readBeats (const juce::XmlElement& element)
{
    for (auto* b = element.getFirstChildElement(); b != nullptr; b = b->getNextElement())
    {
        if (b->isTextElement())
            continue;
        // Charged before the entry is built, so that an oversized document is refused before the
        // vectors grow past the cap.
        spendBeats (1);
        BeatEntry entry;
        auto& beat = entry.beat;
        beat.id = toInt (b->getStringAttribute ("id"));
        beat.dynamic = mezzoForte;
        // The duration and notes of a document beat live in the first voice slot alone; resolving,
        // counting and grace merging below all look there.
        auto& voice = beat.voices[0];
        for (auto* c = b->getFirstChildElement(); c != nullptr; c = c->getNextElement())
        {
            const auto& tag = c->getTagName();
            if (tag == "Notes")
            {
                const auto ids = toTokens (textOf (*c));
                // Each listed id is charged, repeated ones included, although resolveBeats may
                // later drop some of them.
                spendNotes ((int64_t) ids.size());
                entry.noteIds.insert (entry.noteIds.end(), ids.begin(), ids.end());
            }
            else if (tag == "Rhythm")
            {
                // Unlike note ids, the rhythm is looked up at once, so readRhythms must have run
                // before. An unknown reference leaves the duration at its default.
                const auto it = rhythmIndex.find (toInt (c->getStringAttribute ("ref")));
                if (it != rhythmIndex.end())
                    voice.duration = rhythms[it->second];
            }
            else if (tag == "Tremolo")
            {
                const auto text = textOf (*c);
                beat.hasTremoloPicking = true;
                // Only "1/2" and "1/4" are told apart; any other text gives 32.
                beat.tremoloPickingDuration.value = text == "1/2" ? 8 : text == "1/4" ? 16 : 32;
            }
            else if (tag == "Fadding")
            {
                if (textOf (*c) == "FadeIn")
                    beat.effect.fadeIn = true;
            }
            else if (tag == "Arpeggio")
            {
                // The "Brush" property writes the same field, so when a beat has both, the one
                // later in the document decides.
                beat.effect.strokeDirection = textOf (*c) == "Up" ? 1 : 2;
            }
            else if (tag == "Properties")
            {
                readBeatProperties (*c, beat);
            }
            else if (tag == "FreeText")
            {
                beat.text = "t" + textOf (*c);
            }
            else if (tag == "Dynamic")
            {
                beat.dynamic = velocityOfDynamic (textOf (*c));
            }
            else if (tag == "GraceNotes")
            {
                // The beat is only flagged here; resolvedVoice hands its note to the beat after
                // it, because the order of beats is known only within a voice.
                beat.graceBeat = true;
            }
        }
        // Done after the loop because the direction may come from either an arpeggio or a brush,
        // and the XProperties element may stand anywhere among the children. A beat with a stroke
        // but without that element refuses the document.
        if (beat.effect.strokeDirection != 0)
        {
            const auto& property = requireChild (requireChild (*b, "XProperties"), "XProperty");
            const int n = intOf (requireChild (property, "Int"));
            // The lower bound keeps zero and negative values away from the division and the result
            // at 64 or less: 30 gives 64, 31 gives 61, 60 gives 32 and 120 gives 16.
            beat.effect.strokeValue = n < 31 ? 64 : 1920 / n;
        }
        // The index is the size before the append, so this line has to come before push_back. It
        // also reads the id before the entry is moved away. emplace leaves an existing id alone,
        // so a later duplicate is stored but can't be reached.
        beatIndex.emplace (beat.id, beats.size());
        beats.push_back (std::move (entry));
    }
}

void ZnGPIFReader::readBeatProperties (const juce::XmlElement& properties, ZnTabBeat& beat)
{
    // Collected over the whole property list, since the points need all values together. Order
    // matters in one case: a middle value also sets the origin value, so an origin value listed
    // after it replaces that, while one listed before it is overwritten.
    WhammyValues w;
    auto& effect = beat.effect;
    for (auto* p = properties.getFirstChildElement(); p != nullptr; p = p->getNextElement())
    {
        if (p->isTextElement())
            continue;
        const auto name = p->getStringAttribute ("name");
        if (name == "Brush")
            effect.strokeDirection = textOf (requireChild (*p, "Direction")) == "Up" ? 1 : 2;
        else if (name == "Slapped")
            effect.slapping = true;
        else if (name == "Popped")
            effect.popping = true;
        else if (name == "VibratoWTremBar")
            effect.vibrato = true;
        else if (name == "WhammyBar")
        {
            // This flag alone makes the points get built below; whammy offsets and values without
            // a "WhammyBar" property are read and discarded.
            effect.hasTremoloBar = true;
            effect.tremoloBarType = 6;
        }
        else if (name == "WhammyBarOriginValue")
            w.originValue = valueUnits (floatValue (*p));
        else if (name == "WhammyBarOriginOffset")
            w.originOffset = offsetUnits (floatValue (*p));
        else if (name == "WhammyBarMiddleValue")
            w.originValue = w.middleValue = valueUnits (floatValue (*p));
        else if (name == "WhammyBarMiddleOffset1")
            w.middleOffset1 = offsetUnits (floatValue (*p));
        else if (name == "WhammyBarMiddleOffset2")
            w.middleOffset2 = offsetUnits (floatValue (*p));
        else if (name == "WhammyBarDestinationValue")
            w.destinationValue = valueUnits (floatValue (*p));
        else if (name == "WhammyBarDestinationOffset")
            w.destinationOffset = offsetUnits (floatValue (*p));
    }
    if (effect.hasTremoloBar)
    {
        // Four is the most buildPoints can add, charged in full even when it adds fewer.
        spendNotes (4);
        buildPoints (w, effect.tremoloBarPoints);
    }
}

//==============================================================================
void ZnGPIFReader::readNotes (const juce::XmlElement& element)
{
    for (auto* n = element.getFirstChildElement(); n != nullptr; n = n->getNextElement())
    {
        if (n->isTextElement())
            continue;
        spendNotes (1);
        ZnTabNote note;
        note.id = toInt (n->getStringAttribute ("id"));
        auto& effect = note.effect;
        // Records that a pitch was read, which a midiNote value alone couldn't tell.
        bool hasMidi = false;
        for (auto* c = n->getFirstChildElement(); c != nullptr; c = c->getNextElement())
        {
            const auto& tag = c->getTagName();
            if (tag == "Properties")
            {
                readNoteProperties (*c, note, hasMidi);
            }
            else if (tag == "AntiAccent")
            {
                if (textOf (*c).toLowerCase() == "normal")
                    effect.ghostNote = true;
            }
            else if (tag == "LetRing")
            {
                effect.letRing = true;
            }
            else if (tag == "Trill")
            {
                effect.trill = true;
                // For now this is a pitch, not a fret. In the ".gp" dialect it is converted after
                // the loop, as the note's properties may follow the trill: value 67 on fret 5 with
                // pitch 64 gives 67 + 5 - 64 = 8.
                effect.trillFret = intOf (*c);
                effect.trillDuration.value = 32;
            }
            else if (tag == "Accent")
            {
                const int a = intOf (*c);
                // The bits are independent, so 5 sets both staccato and heavy accent; bits other
                // than 1, 4 and 8 are ignored.
                if (a & 1)
                    effect.staccato = true;
                if (a & 4)
                    effect.heavyAccentuated = true;
                if (a & 8)
                    effect.accentuated = true;
            }
            else if (tag == "Tie")
            {
                if (c->getStringAttribute ("origin").toLowerCase() == "true")
                    note.tieOrigin = true;
                if (c->getStringAttribute ("destination").toLowerCase() == "true")
                    note.tied = true;
            }
            else if (tag == "Vibrato")
            {
                effect.vibrato = true;
            }
        }
        // The trill value is the other note's pitch. A ".gp" note knows its
        // own pitch; a ".gpx" note is converted with its track's tuning when
        // the measures are laid out. Without a pitch it stays as read.
        if (effect.trill && dialect == Dialect::gp7 && hasMidi)
            effect.trillFret = (int) std::clamp<int64_t> ((int64_t) effect.trillFret + note.fret - note.midiNote,
                                                          INT_MIN, INT_MAX);
        noteIndex.emplace (note.id, notes.size());
        notes.push_back (std::move (note));
    }
}

void ZnGPIFReader::readNoteProperties (const juce::XmlElement& properties, ZnTabNote& note, bool& hasMidi)
{
    // Bends gather their values as the whammy bar does, including the middle value that also sets
    // the origin value.
    WhammyValues w;
    auto& effect = note.effect;
    for (auto* p = properties.getFirstChildElement(); p != nullptr; p = p->getNextElement())
    {
        if (p->isTextElement())
            continue;
        const auto name = p->getStringAttribute ("name");
        if (name == "String")
            note.string = intOf (requireChild (*p, "String"));
        else if (name == "Fret")
            note.fret = ZnTabNote::fretFromFile (intOf (requireChild (*p, "Fret")));
        else if (name == "Tapped")
            note.tapped = true;
        else if (name == "HarmonicType")
        {
            // A missing type or harmonic fret is passed over, whereas a string or fret property
            // without its child element refuses the document.
            if (const auto* type = findChild (*p, "HType"))
            {
                effect.harmonic = true;
                effect.harmonicType = textOf (*type) == "Natural" ? 0 : 1;
            }
        }
        else if (name == "HarmonicFret")
        {
            if (const auto* fret = findChild (*p, "HFret"))
                effect.harmonicData = intOf (*fret);
        }
        else if (name == "PalmMuted")
        {
            // The presence of the Enable element decides, not its content.
            if (findChild (*p, "Enable") != nullptr)
                effect.palmMute = true;
        }
        else if (name == "Muted")
        {
            if (findChild (*p, "Enable") != nullptr)
                effect.deadNote = true;
        }
        else if (name == "Bended")
            effect.bend = true;
        else if (name == "BendOriginValue")
            w.originValue = valueUnits (floatValue (*p));
        else if (name == "BendOriginOffset")
            w.originOffset = offsetUnits (floatValue (*p));
        else if (name == "BendMiddleValue")
            w.originValue = w.middleValue = valueUnits (floatValue (*p));
        else if (name == "BendMiddleOffset1")
            w.middleOffset1 = offsetUnits (floatValue (*p));
        else if (name == "BendMiddleOffset2")
            w.middleOffset2 = offsetUnits (floatValue (*p));
        else if (name == "BendDestinationValue")
            w.destinationValue = valueUnits (floatValue (*p));
        else if (name == "BendDestinationOffset")
            w.destinationOffset = offsetUnits (floatValue (*p));
        else if (name == "HopoOrigin")
            effect.hammer = true;
        else if (name == "Slide")
        {
            effect.slide = true;
            const int f = intOf (requireChild (*p, "Flags"));
            // One slide type is kept, chosen by the highest of the six low bits: flags 20 (16 + 4)
            // give 4, and flags 3 (2 + 1) give 0. With none of these bits set, the note still
            // slides but keeps the default type.
            if ((f & 63) != 0)
                effect.slideType = (f & 32) ? 5 : (f & 16) ? 4 : (f & 8) ? 3 : (f & 4) ? 2 : (f & 2) ? 0 : 1;
        }
        else if (name == "Midi" && dialect == Dialect::gp7)
        {
            // Read for ".gp" only; a ".gpx" trill waits for its track's tuning at layout.
            note.midiNote = intOf (requireChild (*p, "Number"));
            hasMidi = true;
        }
    }
    if (effect.bend)
    {
        spendNotes (4);
        buildPoints (w, effect.bendPoints);
    }
}

//==============================================================================
void ZnGPIFReader::resolveBeats()
{
    // The file's string numbers a beat already holds a note on: a later
    // note on one of them is dropped, so that a beat sounds each string once
    // however often its notes are listed.
    std::unordered_set<int> strings;
    // Needs all beats and notes read, and must run once, since a second pass would append the
    // notes again. countMaterialised and resolvedVoice rely on the note lists filled here.
    for (auto& entry : beats)
    {
        auto& beat = entry.beat;
        auto& beatNotes = beat.voices[0].notes;
        strings.clear();
        for (const int id : entry.noteIds)
        {
            const auto it = noteIndex.find (id);
            // An unknown id counts as lying on the default string of a new note, so several
            // unknown ids in a beat leave one placeholder, and a placeholder competes with a real
            // note on that string.
            const int string = it != noteIndex.end() ? notes[it->second].string : ZnTabNote().string;
            if (! strings.insert (string).second)
                continue;
            if (it == noteIndex.end())
            {
                ZnTabNote placeholder;
                placeholder.id = id;
                beatNotes.push_back (placeholder);
                continue;
            }
            // A copy, because several beats may list the same note and each gives it its own
            // velocity and tremolo picking.
            auto note = notes[it->second];
            // The note itself was charged when its id was listed, so only its bend points are
            // added here.
            spendNotes ((int64_t) note.effect.bendPoints.size());
            note.velocity = beat.dynamic;
            if (beat.hasTremoloPicking)
            {
                note.effect.tremoloPicking = true;
                note.effect.tremoloPickingDuration = beat.tremoloPickingDuration;
            }
            if (note.tapped)
                beat.effect.tapping = true;
            ZnGP3Reader::sumBeatEffect (note, &beat);
            beatNotes.push_back (std::move (note));
        }
        if (fourString)
            beat.effect.strokeDirection = 0;
    }
}

void ZnGPIFReader::countMaterialised (const ZnTabSong& song)
{
    // What each voice would hold once its beats are copied in: beats, and
    // notes with their bend points. Every measure and the voice itself get
    // a copy; all of it is counted before anything is copied.
    std::vector<std::pair<int64_t, int64_t>> cost (voices.size(), { -1, -1 });
    auto costOf = [this, &cost] (size_t v)
    {
        if (cost[v].first < 0)
        {
            int64_t beatCount = 0, noteCount = 0;
            for (const int id : voices[v].beatIds)
            {
                // Counted before the lookup, because resolvedVoice puts a placeholder beat in for
                // an unknown id.
                ++beatCount;
                const auto it = beatIndex.find (id);
                if (it == beatIndex.end())
                    continue;
                const auto& beat = beats[it->second].beat;
                noteCount += (int64_t) beat.effect.tremoloBarPoints.size();
                for (const auto& note : beat.voices[0].notes)
                    noteCount += 1 + (int64_t) note.effect.bendPoints.size();
            }
            // Stored so that each voice is walked once; an empty voice stores zeros, which differ
            // from the -1 of a voice not yet visited. The charge here is for the cached copy, the
            // one in the loop below for each measure: a voice of 8 beats used by 3 measures spends
            // 32 beats.
            cost[v] = { beatCount, noteCount };
            spendBeats (beatCount);
            spendNotes (noteCount);
        }
        return cost[v];
    };
    for (const auto& track : song.tracks)
    {
        for (const auto& measure : track.measures)
        {
            const auto it = voiceIndex.find (measure.voiceId);
            if (measure.voiceId < 0 || it == voiceIndex.end())
                continue;
            const auto [beatCount, noteCount] = costOf (it->second);
            spendBeats (beatCount);
            spendNotes (noteCount);
        }
    }
}

const std::vector<ZnTabBeat>& ZnGPIFReader::resolvedVoice (size_t v)
{
    // Both vectors need a slot for every voice before the first call. The result is cached, so
    // resolveBeats must have run by then, or beats without notes would be kept for good.
    auto& result = resolvedVoices[v];
    if (voiceResolved[v])
        return result;
    voiceResolved[v] = true;

    result.reserve (voices[v].beatIds.size());
    for (const int id : voices[v].beatIds)
    {
        const auto it = beatIndex.find (id);
        if (it != beatIndex.end())
        {
            // Copied, not moved, as other voices may list the same beat. Nothing is charged here,
            // because countMaterialised has already paid for it.
            result.push_back (beats[it->second].beat);
        }
        else
        {
            ZnTabBeat placeholder;
            placeholder.id = id;
            result.push_back (std::move (placeholder));
        }
    }

    // Grace beats pass their first note to the first note of the beat that
    // follows them at that moment, and are removed.
    size_t kept = 0;
    // Compacts in place: kept never passes i, so the beat at i + 1 is still untouched when a grace
    // beat writes to it. For beat, grace, beat, the last one receives the grace and then moves to
    // slot 1, leaving two.
    for (size_t i = 0; i < result.size(); ++i)
    {
        if (! result[i].graceBeat)
        {
            // Skips moving a beat onto itself, which could empty its vectors.
            if (kept != i)
                result[kept] = std::move (result[i]);
            ++kept;
            continue;
        }
        const auto& grace = result[i];
        // A grace beat at the end of the voice, or with no note on either side, is removed without
        // effect. Of two in a row, the first marks the second, which is then removed too, so the
        // main note gets only the second one's fret.
        if (i + 1 < result.size() && ! grace.voices[0].notes.empty() && ! result[i + 1].voices[0].notes.empty())
        {
            auto& target = result[i + 1].voices[0].notes.front().effect;
            target.grace = true;
            target.graceFret = grace.voices[0].notes.front().fret;
            target.graceVelocity = grace.dynamic;
            target.graceTransition = 1;
        }
    }
    result.resize (kept);
    return result;
}
