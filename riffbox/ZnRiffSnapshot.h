#pragma once

#include "riffbox/ZnRiff.h"
#include "riffbox/ZnRiffTiming.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

/** A riff as the player reads it: an unchanging copy of a riff and, for each
    lane the player plays (the four strings, then FX), where its notes begin
    and end, so that a step finds the notes it starts or ends without walking
    the lane. The index assumes neither that a list is in begin order nor
    that its notes never overlap (an edit may leave either): it gives the
    same notes, in the same order, as a walk of the list.

    Built by the snapshot queue's writer (it allocates); the audio thread
    only reads it, never allocating. It points into its own lists, so it is
    neither copied nor moved. */
class ZnRiffSnapshot : public ZnRiff
{
public:
    static constexpr int numPlayedLanes = ZnRiff::numStringLists + 1;   // strings 0..3, then FX
    static constexpr int fxPlayedLane = ZnRiff::numStringLists;
    /** The longest riff in steps; a power of two (the segment tree of the
        notes reaching past a riff's end). */
    static constexpr int maxTotalSteps = ZnRiff::maxMeasures * ZnRiffTiming::maxStepsPerMeasure;
    static_assert ((maxTotalSteps & (maxTotalSteps - 1)) == 0);

    explicit ZnRiffSnapshot (const ZnRiff& riff);

    /** Which notes forEachNoteOfStep visits. */
    enum Which { beginning = 1, dueOff = 2, beginningOrDueOff = 3 };

    /** Calls visit (note, isDueOff, begins) for the notes of lane (0..3
        strings, 4 FX) that begin at pos or are due off at this step, in list
        order, once each: due off when prev is its end, or, at pos 0, when it
        reaches past a riff of total steps (begin < total <= end). pos and
        prev are the step's position and the one before (prev -1 on the very
        first step); total is 1..maxTotalSteps. Audio thread: never
        allocates; the work is in proportion to the notes visited. */
    template <typename Visit>
    void forEachNoteOfStep (int lane, Which which, int pos, int prev, int total, Visit&& visit) const;

    /** Calls visit (note) for the notes of lane that begin at pos, in list
        order; as forEachNoteOfStep. */
    template <typename Visit>
    void forEachNoteBeginning (int lane, int pos, Visit&& visit) const
    {
        forEachNoteOfStep (lane, beginning, pos, -1, 1, [&visit] (const ZnRiffNote& note, bool, bool) { visit (note); });
    }

private:
    /** Note numbers (list order) grouped by a small key, each group ascending. */
    struct Groups
    {
        std::vector<uint32_t> first;   // key k's notes: notes[first[k] .. first[k + 1])
        std::vector<uint32_t> notes;

        /** keyed: (key, note) in ascending note order; keys below 0 are left out. */
        void build (const std::vector<std::pair<int, uint32_t>>& keyed);

        struct Range { const uint32_t* at = nullptr; const uint32_t* end = nullptr; };
        Range of (int64_t key) const noexcept
        {
            if (key < 0 || key + 1 >= (int64_t) first.size())
                return {};
            return { notes.data() + first[(size_t) key], notes.data() + first[(size_t) key + 1] };
        }
    };

    struct Lane
    {
        std::vector<const ZnRiffNote*> notes;   // list order
        Groups byBegin;                         // key: begin, 0..maxTotalSteps - 1
        Groups byEnd;                           // key: end + 1, so that prev -1 has one
        /** key: node of a segment tree over total = 1..maxTotalSteps (leaf of
            total t: maxTotalSteps + t - 1); a note reaching past total t is
            kept on exactly one node of t's path to the root. */
        Groups crossing;
    };

    static constexpr int treeDepth = 12;   // nodes on a leaf's path to the root
    static_assert ((1 << (treeDepth - 1)) == maxTotalSteps);

    std::array<Lane, numPlayedLanes> lanes;

    JUCE_DECLARE_NON_COPYABLE (ZnRiffSnapshot)
};

template <typename Visit>
void ZnRiffSnapshot::forEachNoteOfStep (int lane, Which which, int pos, int prev, int total, Visit&& visit) const
{
    if (lane < 0 || lane >= numPlayedLanes)
        return;
    const auto& l = lanes[(size_t) lane];

    // Each group is in note order: merging them gives list order.
    struct Source { Groups::Range range; bool begins; };
    std::array<Source, 2 + treeDepth> sources;
    int count = 0;
    const auto add = [&sources, &count] (Groups::Range range, bool begins)
    {
        if (range.at != range.end)
            sources[(size_t) count++] = { range, begins };
    };
    if ((which & beginning) != 0)
        add (l.byBegin.of (pos), true);
    if ((which & dueOff) != 0)
    {
        add (l.byEnd.of (int64_t (prev) + 1), false);
        if (pos == 0 && total >= 1 && total <= maxTotalSteps)
            for (int node = maxTotalSteps + total - 1; node >= 1; node >>= 1)
                add (l.crossing.of (node), false);
    }

    for (;;)
    {
        uint32_t next = std::numeric_limits<uint32_t>::max();
        for (int i = 0; i < count; ++i)
            if (sources[(size_t) i].range.at != sources[(size_t) i].range.end)
                next = std::min (next, *sources[(size_t) i].range.at);
        if (next == std::numeric_limits<uint32_t>::max())
            return;

        bool ends = false, begins = false;
        for (int i = 0; i < count; ++i)
        {
            auto& range = sources[(size_t) i].range;
            if (range.at != range.end && *range.at == next)
            {
                ++range.at;
                (sources[(size_t) i].begins ? begins : ends) = true;
            }
        }
        visit (*l.notes[next], ends, begins);
    }
}
