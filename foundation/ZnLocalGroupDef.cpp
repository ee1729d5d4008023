/*
 * Translates between articulation numbers, their acronyms and the group kinds by way of two
 * constant tables, and builds the filter list from those kinds.
 */
#include "foundation/ZnLocalGroupDef.h"

// Position is the numbering: entry k stands for articulation 83 + k, so "PM" at index 2 is 85.
// Reordering would change what stored names select.
const juce::String ZnLocalGroupUtility::articulationNames_[numArticulations] {
    "Sus", "NH", "PM", "Sus&PM", "SIO", "LS", "HP", "Slap"
};

const juce::String ZnLocalGroupUtility::articulationGroupNames_[2] { "Sustain", "Harmonic" };

juce::String ZnLocalGroupUtility::nameOfArticulation (int articulation)
{
    const int k = articulation - firstArticulation;
    return (k >= 0 && k < numArticulations) ? articulationNames_[k] : juce::String();
}

int ZnLocalGroupUtility::articulationOfName (const juce::String& name)
{
    for (int k = 0; k < numArticulations; ++k)
        if (articulationNames_[k] == name)
            return firstArticulation + k;
    return -1;
}

juce::String ZnLocalGroupUtility::groupKindOf (int groupId)
{
    if (groupId >= 76 && groupId <= 80)
        return articulationGroupNames_[0];
    if (groupId >= 21 && groupId <= 24)
        return articulationGroupNames_[1];
    return {};
}

juce::StringArray ZnLocalGroupUtility::filterEntries (const juce::Array<int>& sampleGroups)
{
    juce::StringArray entries { "All" };
    // Groups 77, 22, 78 give "All", "Sustain", "Harmonic"; ids without a kind add nothing.
    for (int group : sampleGroups)
        if (auto kind = groupKindOf (group); kind.isNotEmpty())
            entries.addIfNotAlreadyThere (kind);
    return entries;
}
