/*
 * Turns the sample list into table rows. String, fret and articulation are not stored but computed
 * from the group id and root note. filter() rebuilds the rows from the full list and ends with
 * sort(), so a new filter text needs filter() again, while a new sort column or direction needs
 * only sort().
 */
#include "editor/ZnSampleRows.h"

#include "engine/ZnSample.h"
#include "foundation/ZnUtility.h"

#include <algorithm>
#include <array>
#include <optional>

namespace
{
/** Open-string notes of the strings 4 (E) .. 1 (G). */
constexpr std::array<int, 4> openNotes { 40, 45, 50, 55 };

// The offset counts semitones from the octave above the open string. The harmonic at fret 7 sounds
// 19 semitones above the open string, so its offset is 19 - 12 = 7; the one at fret 5 sounds 24
// above, which gives 12.
int harmonicFret (int offset) noexcept
{
    switch (offset)
    {
        case 0:  return 12;
        case 7:  return 7;
        case 12: return 5;
        case 16: return 9;
        case 19: return 3;
        default: return -1;
    }
}

bool filters (const juce::String& text)
{
    return text.isNotEmpty() && ! text.equalsIgnoreCase ("All");
}

int leadingInt (const juce::String& text)
{
    return text.trimStart().getIntValue();   // 0 without a leading number
}

// Swaps the operands instead of negating the result, so equal keys give false in both directions,
// as the standard sort demands.
template <typename Key>
bool ordered (const Key& a, const Key& b, bool forwards)
{
    return forwards ? a < b : b < a;
}
} // namespace

int ZnSampleRows::articulationIndex (int groupId) noexcept
{
    if (groupId >= 76 && groupId <= 80)
        return 0;
    if (groupId >= 21 && groupId <= 24)
        return 1;
    return -1;
}

int ZnSampleRows::stringNumber (int groupId) noexcept
{
    if (groupId >= 76 && groupId <= 79)
        return groupId - 75;
    if (groupId == 80)
        return 5;
    if (groupId >= 21 && groupId <= 24)
        return groupId - 20;
    return -1;
}

int ZnSampleRows::fret (int groupId, int rootNote) noexcept
{
    // The notes run from string 4 to string 1, against the group ids: group 79 takes 40 and group
    // 76 takes 55. Root note 57 in group 76 is thus fret 2.
    if (groupId >= 76 && groupId <= 79)
        return rootNote - openNotes[(size_t) (79 - groupId)];
    if (groupId == 80)
        return rootNote - 35;
    if (groupId >= 21 && groupId <= 24)
        return harmonicFret (rootNote - openNotes[(size_t) (24 - groupId)] - 12);
    return -1;
}

bool ZnSampleRows::isListedGroup (int groupId) noexcept
{
    return articulationIndex (groupId) >= 0;
}

juce::String ZnSampleRows::cellText (const ZnSample& sample, int columnId)
{
    const auto& info = sample.info;
    switch (columnId)
    {
        case articulationColumn:
            switch (articulationIndex (info.groupId))
            {
                case 0:  return "Sustain";
                case 1:  return "Harmonic";
                default: return {};
            }
        case pitchColumn:    return ZnUtility::getNoteName (info.rootNote);
        case stringColumn:   return juce::String (stringNumber (info.groupId));
        case fretColumn:     return juce::String (fret (info.groupId, info.rootNote));
        // Layers and cycles count from 0 but are shown from 1.
        case velLayerColumn: return juce::String (info.velLayer + 1);
        case cycleColumn:    return juce::String (info.cycle + 1);
        default:             return {};
    }
}

void ZnSampleRows::filter (const std::vector<ZnSample*>& list)
{
    // An empty optional means that this filter is off.
    std::optional<int> wantedString, wantedArticulation, wantedNote;
    if (filters (stringFilter))
        wantedString = leadingInt (stringFilter);
    // An unknown articulation becomes -1, which no listed group has, so the table ends up empty.
    if (filters (articulationFilter))
        wantedArticulation = articulationFilter.equalsIgnoreCase ("sustain")    ? 0
                           : articulationFilter.equalsIgnoreCase ("harmonic") ? 1
                                                                              : -1;
    // Reads the number between the brackets: "E (40)" gives 40. Without an opening bracket the
    // text is empty and note 0 is looked for.
    if (filters (pitchFilter))
        wantedNote = leadingInt (pitchFilter.fromFirstOccurrenceOf ("(", false, false)
                                            .upToLastOccurrenceOf (")", false, false));

    rows.clear();
    for (size_t i = 0; i < list.size(); ++i)
    {
        auto* sample = list[i];
        if (sample == nullptr)
            continue;
        const auto& info = sample->info;
        if (! isListedGroup (info.groupId)
            || (wantedString && stringNumber (info.groupId) != *wantedString)
            || (wantedArticulation && articulationIndex (info.groupId) != *wantedArticulation)
            || (wantedNote && info.rootNote != *wantedNote))
            continue;
        // The position counts skipped entries too: if the second of three samples is left out, the
        // others keep 0 and 2.
        rows.push_back ({ (int32_t) i, sample });
    }
    sort();
}

// Rows with equal keys keep their present order, so sorting by cycle and then by string leaves the
// cycles in order within each string.
void ZnSampleRows::sort()
{
    if (sortColumn > 0)
        std::stable_sort (rows.begin(), rows.end(), [this] (const Row& a, const Row& b) { return before (a, b); });
}

// Needs rows with a sample, which filter() ensures by skipping null entries. Articulation is
// ordered by group name, not by the text shown.
bool ZnSampleRows::before (const Row& a, const Row& b) const
{
    const auto& x = a.sample->info;
    const auto& y = b.sample->info;
    switch (sortColumn)
    {
        case articulationColumn: return ordered (x.groupName, y.groupName, forwards);
        case pitchColumn:        return ordered (x.rootNote, y.rootNote, forwards);
        case stringColumn:       return ordered (stringNumber (x.groupId), stringNumber (y.groupId), forwards);
        case fretColumn:         return ordered (fret (x.groupId, x.rootNote), fret (y.groupId, y.rootNote), forwards);
        case velLayerColumn:     return ordered (x.velLayer, y.velLayer, forwards);
        case cycleColumn:        return ordered (x.cycle, y.cycle, forwards);
        case tuneColumn:         return ordered (x.tune.load(), y.tune.load(), forwards);
        case gainColumn:         return ordered (x.gain.load(), y.gain.load(), forwards);
        default:                 return false;
    }
}
