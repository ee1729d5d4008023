#pragma once

#include <juce_core/juce_core.h>

/** Short names of the articulations and the names of the two articulation
    group kinds. Constant tables, readable from any thread. */
struct ZnLocalGroupUtility
{
    static constexpr int firstArticulation = 83;   // "Sus"
    static constexpr int numArticulations = 8;     // 83..90

    static const juce::String articulationNames_[numArticulations];
    static const juce::String articulationGroupNames_[2];   // "Sustain", "Harmonic"

    /** The acronym of a current articulation 83..90; empty outside. */
    static juce::String nameOfArticulation (int articulation);

    /** The current articulation (83..90) a stored acronym selects, compared
        case-sensitively in table order; -1 when none matches. */
    static int articulationOfName (const juce::String& name);

    /** "Sustain" for groups 76..80, "Harmonic" for 21..24, else empty. */
    static juce::String groupKindOf (int groupId);

    /** The sample editor's filter entries: "All", then each group kind once,
        in order of first appearance in the given sample groups. */
    static juce::StringArray filterEntries (const juce::Array<int>& sampleGroups);
};
