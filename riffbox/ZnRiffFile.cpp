/*
 * Converts a riff to and from its XML form and moves that form to and from disk. The writing side
 * builds one element that serves both the riff file and the plug-in state, which adds the folder
 * and name. The three reading entries meet in loadRiffFromXml, which reads the root attributes,
 * empties the lists, fills them from the child elements, then orders them and marks the riff
 * saved. No state is kept between calls: everything lives in the riff passed in. In the XML, steps
 * count from 1 and string IDs run opposite to the list index, so reader and writer must change
 * together.
 */
#include "riffbox/ZnRiffFile.h"

#include "foundation/ZnSafeXml.h"
#include "foundation/ZnUtility.h"
#include "riffbox/XRDRiffbox.h"
#include "foundation/ZnVocabulary.h"

#include <cmath>

namespace
{
constexpr int maxVelocity = 127;

// The fallback applies only when the attribute is absent; one that is present but empty still goes
// through leadingInteger. The 64-bit result lets callers subtract and clamp before narrowing to
// int.
juce::int64 readInt (const juce::XmlElement& e, const char* name, juce::int64 missing) noexcept
{
    return e.hasAttribute (name) ? ZnUtility::leadingInteger (e.getStringAttribute (name)) : missing;
}

// Clamps while still in 64 bits, so a huge number ends at the limit instead of wrapping:
// 5000000000 for "Measures" gives 64. The fallback is clamped too.
int readClamped (const juce::XmlElement& e, const char* name, juce::int64 missing, int low, int high) noexcept
{
    return (int) juce::jlimit<juce::int64> (low, high, readInt (e, name, missing));
}

// Turns a failed search into a row the caller chooses, so the -1 of indexOf is not stored as a
// table index.
int rowOf (const juce::StringArray& table, const juce::String& text, int noMatch) noexcept
{
    const int row = table.indexOf (text);   // exact, first equal row
    return row >= 0 ? row : noMatch;
}

template <size_t N>
int rowOf (const juce::String (&table)[N], const juce::String& text, int noMatch) noexcept
{
    const int row = znVocabularyRow (table, text);
    return row >= 0 ? row : noMatch;
}

// Begin must be set first because it is the lower limit for the end. Both steps are inclusive:
// "Begin" 9 and "End" 12 give 8 and 11, while "Begin" 9 and "End" 4 give 8 and 8, a note of one
// step. Missing attributes become -1 and clamp to step 0.
void readSteps (const juce::XmlElement& e, ZnRiffNote& note) noexcept
{
    const auto begin = readInt (e, "Begin", 0) - 1;
    const auto end = readInt (e, "End", 0) - 1;
    note.begin = (int) juce::jlimit<juce::int64> (0, ZnRiffFile::maxStep, begin);
    note.end = (int) juce::jlimit<juce::int64> (note.begin, ZnRiffFile::maxStep, end);
}

ZnRiffNote readStringNote (const juce::XmlElement& e, int list)
{
    ZnRiffNote note;   // kind 0, legato 0, expression 50, no bend, no vibrato, duration 100
    note.string = list;

    const auto articulation = e.getStringAttribute ("Articulation");
    // "Pop" has no row of its own here; it shares the row of "Slap".
    note.articulation = articulation == "Pop" ? XRDRiffbox::articulationAcronyms_.indexOf ("Slap")
                                              : rowOf (XRDRiffbox::articulationAcronyms_, articulation, 0);

    auto fret = readInt (e, "Fret", 0);
    // A fret above the highest is lowered by one octave, once, and only then clamped: 24 becomes
    // 12, while 40 becomes 28 and ends at 22.
    if (fret > ZnRiffbox::highestFret)
        fret -= 12;
    note.fret = (int) juce::jlimit<juce::int64> (0, ZnRiffbox::highestFret, fret);

    note.velocity = readClamped (e, "Velocity", 0, 0, maxVelocity);
    note.offVelocity = readClamped (e, "Off-Velocity", 0, 0, maxVelocity);
    readSteps (e, note);

    const auto legato = e.getStringAttribute ("Legato");
    note.legato = rowOf (ZnRiffNote::legatoNames_, legato, 0);
    note.expressionPos = 50;
    // The two fractional names are slide-outs with a built-in position, so they override the row
    // found above and ignore "ExpPos". Legatos that are not slide-outs keep 50.
    if (legato == "1/4 Slide Out")
    {
        note.legato = ZnRiffNote::slideOut;
        note.expressionPos = 75;
    }
    else if (legato == "1/8 Slide Out")
    {
        note.legato = ZnRiffNote::slideOut;
        note.expressionPos = 87;
    }
    else if (legato.equalsIgnoreCase ("Slide Out"))
    {
        note.legato = ZnRiffNote::slideOut;
        note.expressionPos = readClamped (e, "ExpPos", 50, 1, 99);
    }

    note.bendType = rowOf (ZnRiffNote::bendTypeNames_, e.getStringAttribute ("Bend-Type"), 0);
    // An unknown bend type has already become 0, so its points are skipped as well.
    if (note.bendType != 0)
    {
        double previous = 0.0;
        // Child elements are taken as points whatever their tag, up to the size of the fixed
        // array.
        for (auto* point : e.getChildIterator())
        {
            if (note.bendPointCount >= ZnRiffNote::maxBendPoints)
                break;
            double position = point->getDoubleAttribute ("Position", 0.0);
            // NaN fails both comparisons inside jlimit and would pass through it, so it has to be
            // replaced first. The zero is then raised to the previous position: 0.2, 0.6, NaN
            // reads as 0.2, 0.6, 0.6.
            if (! std::isfinite (position))
                position = 0.0;
            position = juce::jlimit (previous, 1.0, position);   // positions never go back
            previous = position;
            note.bendPoints[(size_t) note.bendPointCount++] = { position, readClamped (*point, "Value", 0, 0, ZnRiffNote::maxBendValue) };
        }
    }

    // When a type is given, row 0 or an unknown name forces the range to 0. Without the attribute
    // the percentage counts by itself and the type keeps its default.
    if (e.hasAttribute ("Vibrato-Type"))
    {
        note.vibratoType = rowOf (ZnRiffNote::vibratoTypeNames_, e.getStringAttribute ("Vibrato-Type"), 0);
        note.vibratoRange = note.vibratoType != 0 ? readClamped (e, "Vibrato-Percentage", 0, 0, 100) : 0;
    }
    else
    {
        note.vibratoRange = readClamped (e, "Vibrato-Percentage", 0, 0, 100);
    }

    note.duration = readClamped (e, "Duration-Percentage", 100, 1, 100);
    return note;
}

// The articulation is a row of fxNames_, not of the string articulations, so kind and string must
// be set for the note to be told apart. "Off-Velocity" is not read.
ZnRiffNote readFxNote (const juce::XmlElement& e)
{
    ZnRiffNote note;
    note.kind = ZnRiffNote::fxNote;
    note.string = ZnRiff::fxLane;
    note.articulation = rowOf (XRDRiffbox::fxNames_, e.getStringAttribute ("Articulation"), 0);
    note.velocity = readClamped (e, "Velocity", 0, 0, maxVelocity);
    readSteps (e, note);
    return note;
}

bool isSafeFolder (const juce::String& folder)
{
    if (! juce::File::isAbsolutePath (folder))
        return false;
    // Splitting at both separators compares whole path parts: "/a/../b" is refused, but "/a/..b"
    // is not.
    auto parts = juce::StringArray::fromTokens (folder, "/\\", {});
    return ! parts.contains ("..") && ! folder.containsChar (0);
}

// Both kinds of separator are refused on every platform, not just the native one.
bool isSafeName (const juce::String& name)
{
    return name.isNotEmpty() && name != "." && name != ".." && ! name.containsAnyOf ("/\\");
}

// Works on a copy, so the riff keeps its own name. "Funk**" gives "Funk"; a name made only of
// stars ends up empty, which isSafeName refuses.
juce::String trimmedName (const juce::String& name)
{
    auto result = name;
    while (result.endsWithChar ('*'))
        result = result.dropLastCharacters (1);
    return result;
}
} // namespace

//==============================================================================
std::unique_ptr<juce::XmlElement> ZnRiffFile::createRiffXml (const ZnRiff& riff)
{
    // Table fields are stored as their text, not their row number, so rewording a table entry
    // stops existing files from matching it. Attribute names must stay equal to those in
    // loadRiffAttribute.
    auto root = std::make_unique<juce::XmlElement> (rootTag);
    root->setAttribute ("Author", riff.author);
    root->setAttribute ("Category", znVocabularyText (CATEGORIES, riff.category));
    root->setAttribute ("Measures", (int) riff.measures);
    root->setAttribute ("Time-Signature", znVocabularyText (TIME_SIGNATURES, riff.timeSignature));
    root->setAttribute ("Quantize", znVocabularyText (QUANTIZES, riff.quantize));
    root->setAttribute ("Tempo", (int) riff.tempo);
    // The negative key must not index the table; the empty text it writes reads back as -1.
    root->setAttribute ("Key", riff.key >= 0 ? NOTE_NAMES[riff.key] : juce::String());
    root->setAttribute ("Type", ZnRiff::typeNames_[riff.type]);
    root->setAttribute ("Chord", riff.chord);
    root->setAttribute ("Rating", (int) riff.rating);

    for (int list = 0; list < ZnRiff::numStringLists; ++list)
    {
        if (riff.stringNotes[list].empty())
            continue;

        auto* stringElement = root->createNewChildElement ("String");
        // List 0 becomes ID 4 and list 3 becomes ID 1; the reader applies the same subtraction.
        // Empty lists can be left out because the ID, not the element's position, selects the
        // list.
        stringElement->setAttribute ("ID", 4 - list);
        for (const auto& note : riff.stringNotes[list])
        {
            auto* e = stringElement->createNewChildElement ("Note");
            e->setAttribute ("FX", 0);
            e->setAttribute ("Velocity", (int) note.velocity);
            e->setAttribute ("Off-Velocity", (int) note.offVelocity);
            e->setAttribute ("Begin", note.begin + 1);
            e->setAttribute ("End", note.end + 1);
            e->setAttribute ("Articulation", XRDRiffbox::articulationAcronyms_[note.articulation]);
            e->setAttribute ("Fret", (int) note.fret);
            e->setAttribute ("Legato", ZnRiffNote::legatoNames_[note.legato]);
            e->setAttribute ("ExpPos", (int) note.expressionPos);
            e->setAttribute ("Bend-Type", ZnRiffNote::bendTypeNames_[note.bendType]);
            e->setAttribute ("Vibrato-Percentage", (int) note.vibratoRange);
            e->setAttribute ("Duration-Percentage", (int) note.duration);

            if (note.bendType != 0)
            {
                // The stored count is limited before it is used to index the fixed array.
                const int count = juce::jlimit (0, ZnRiffNote::maxBendPoints, (int) note.bendPointCount);
                for (int i = 0; i < count; ++i)
                {
                    auto* point = e->createNewChildElement ("Bend-Point");
                    point->setAttribute ("Position", note.bendPoints[(size_t) i].position);
                    point->setAttribute ("Value", (int) note.bendPoints[(size_t) i].value);
                }
            }
        }
    }

    // FX notes sit directly under the root, outside a "String" element. That placement is what the
    // reader goes by; it does not look at the "FX" attribute.
    for (const auto& note : riff.fxNotes)
    {
        auto* e = root->createNewChildElement ("Note");
        e->setAttribute ("FX", 1);
        e->setAttribute ("Velocity", (int) note.velocity);
        e->setAttribute ("Off-Velocity", 0);   // not kept for FX notes
        e->setAttribute ("Begin", note.begin + 1);
        e->setAttribute ("End", note.end + 1);
        e->setAttribute ("Articulation", XRDRiffbox::fxNames_[note.articulation]);
    }

    return root;
}

void ZnRiffFile::loadRiffAttribute (const juce::XmlElement& element, ZnRiff& riff)
{
    riff.author = element.getStringAttribute ("Author");
    // Unknown or missing text selects the last row for category, time signature and quantize, but
    // row 0 for type.
    riff.category = rowOf (CATEGORIES, element.getStringAttribute ("Category"), numCategories - 1);
    riff.measures = readClamped (element, "Measures", 1, ZnRiff::minMeasures, ZnRiff::maxMeasures);
    riff.timeSignature = rowOf (TIME_SIGNATURES, element.getStringAttribute ("Time-Signature"), numTimeSignatures - 1);
    riff.quantize = rowOf (QUANTIZES, element.getStringAttribute ("Quantize"), numQuantizes - 1);
    riff.tempo = readClamped (element, "Tempo", 120, ZnRiff::minTempo, ZnRiff::maxTempo);
    const auto key = element.getStringAttribute ("Key");
    // A missing key and an empty one both mean no key, whereas unrecognised text falls to row 11.
    riff.key = key.isEmpty() ? -1 : rowOf (NOTE_NAMES, key, 11);
    riff.type = rowOf (ZnRiff::typeNames_, element.getStringAttribute ("Type"), 0);
    riff.chord = element.getStringAttribute ("Chord");
    riff.rating = (int) juce::jlimit<juce::int64> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                                                   readInt (element, "Rating", 0));
}

void ZnRiffFile::loadRiffFromXml (const juce::XmlElement& element, ZnRiff& riff)
{
    loadRiffAttribute (element, riff);
    // If the riff held notes, this leaves it marked unsaved with a "*" on its name; the
    // setSaveState call at the end undoes that.
    riff.clear();

    // Once a "Measure" is found, only its children are read, so notes beside it under the root and
    // later measures are ignored.
    const juce::XmlElement* container = &element;
    for (auto* child : element.getChildIterator())
    {
        if (child->getTagName().equalsIgnoreCase ("Measure"))
        {
            container = child;   // older layout: the first measure holds the notes
            break;
        }
    }

    for (auto* child : container->getChildIterator())
    {
        if (child->getTagName().equalsIgnoreCase ("String"))
        {
            const auto id = readInt (*child, "ID", 0);
            // Checked before the ID becomes an array index; a missing ID reads as 0 and is skipped
            // too.
            if (id < 1 || id > 4)
                continue;
            const int list = 4 - (int) id;
            auto& notes = riff.stringNotes[list];
            for (auto* noteElement : child->getChildIterator())
            {
                // Counts the list, not this element, so several elements with the same ID share
                // one limit.
                if ((int) notes.size() >= maxNotesPerList)
                    break;
                notes.push_back (readStringNote (*noteElement, list));
            }
        }
        else if (child->getTagName().equalsIgnoreCase ("Note"))
        {
            if ((int) riff.fxNotes.size() < maxNotesPerList)
                riff.fxNotes.push_back (readFxNote (*child));
        }
    }

    orderNotes (riff);
    riff.setSaveState (true);
}

void ZnRiffFile::orderNotes (ZnRiff& riff)
{
    for (int lane = 0; lane <= ZnRiff::strumLane; ++lane)
    {
        auto* notes = riff.listForLane (lane);
        // Stability decides which of two notes on the same step survives below: the one read
        // first.
        notes->sort ([] (const ZnRiffNote& a, const ZnRiffNote& b) { return a.begin < b.begin; });   // stable
        for (auto it = notes->begin(); it != notes->end();)
        {
            const auto next = std::next (it);
            if (next == notes->end())
                break;
            // After sorting this can only mean equal begins. The iterator stays put after the
            // erase, so a third note on the same step is compared with the same survivor.
            if (next->begin <= it->begin)
            {
                notes->erase (next);
                continue;
            }
            // The next note begins at least one step later, so the shortened end cannot fall
            // before the begin. Notes 4 to 9, 4 to 5 and 6 to 8 become 4 to 5 and 6 to 8.
            if (it->end >= next->begin)
                it->end = next->begin - 1;
            it = next;
        }
    }
}

std::unique_ptr<juce::XmlElement> ZnRiffFile::createStateRiffXml (const ZnRiff& riff)
{
    auto element = createRiffXml (riff);
    element->setAttribute ("Path", riff.path);
    element->setAttribute ("Name", riff.name);
    return element;
}

void ZnRiffFile::loadStateRiffXml (const juce::XmlElement& element, ZnRiff& riff)
{
    // The name has to be in place before loadRiffFromXml, whose final setSaveState trims the "*"
    // that a state may carry.
    riff.path = element.getStringAttribute ("Path");
    riff.name = element.getStringAttribute ("Name");
    loadRiffFromXml (element, riff);
}

bool ZnRiffFile::loadRiffFromText (const juce::String& text, ZnRiff& riff)
{
    auto xml = znParseUntrustedXml (text);
    if (xml == nullptr || ! xml->hasTagName (rootTag))
        return false;
    loadRiffFromXml (*xml, riff);
    return true;
}

juce::File ZnRiffFile::riffFile (const ZnRiff& riff)
{
    // An unsaved riff maps to the same file as its saved form. The default File returned on
    // refusal is what saveRiff and loadRiff test for.
    const auto name = trimmedName (riff.name);
    if (! isSafeFolder (riff.path) || ! isSafeName (name))
        return {};
    // The extension is appended, not substituted, so a name with a dot keeps it: "Take 1.2"
    // becomes "Take 1.2.briff".
    return juce::File (riff.path).getChildFile (name + fileExtension);
}

bool ZnRiffFile::saveRiff (ZnRiff& riff)
{
    const auto file = riffFile (riff);
    bool written = false;
    // The folder must already exist; it is not created here, and its absence counts as a failed
    // save.
    if (file != juce::File() && file.getParentDirectory().isDirectory())
        written = createRiffXml (riff)->writeTo (file, {});   // temporary file in the same folder, then rename

    // Runs on failure too, so a riff that was marked saved gains the "*" when its write fails.
    riff.setSaveState (written);
    return written;
}

bool ZnRiffFile::loadRiff (ZnRiff& current, const ZnRiff& given)
{
    // Only current is used after this copy, so both arguments may be the same riff.
    current = given;
    const auto file = riffFile (current);
    if (file == juce::File() || ! file.existsAsFile())
        return false;

    auto xml = znParseUntrustedXmlFile (file, maxFileBytes);
    if (xml == nullptr || ! xml->hasTagName (rootTag))
        return false;

    // Folder and name come from the copy above; "Path" and "Name" attributes in a riff file are
    // not read.
    loadRiffFromXml (*xml, current);
    return true;
}
