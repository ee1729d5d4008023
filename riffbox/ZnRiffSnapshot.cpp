#include "riffbox/ZnRiffSnapshot.h"

#include <algorithm>

void ZnRiffSnapshot::Groups::build (const std::vector<std::pair<int, uint32_t>>& keyed)
{
    int highest = -1;
    for (const auto& [key, note] : keyed)
        highest = std::max (highest, key);
    first.assign ((size_t) highest + 2, 0);
    for (const auto& [key, note] : keyed)
        if (key >= 0)
            ++first[(size_t) key + 1];
    for (size_t k = 1; k < first.size(); ++k)
        first[k] += first[k - 1];

    // Placed in the order given, so each group keeps ascending note numbers.
    notes.assign (first.back(), 0);
    auto next = first;
    for (const auto& [key, note] : keyed)
        if (key >= 0)
            notes[next[(size_t) key]++] = note;
}

ZnRiffSnapshot::ZnRiffSnapshot (const ZnRiff& riff) : ZnRiff (riff)
{
    for (int lane = 0; lane < numPlayedLanes; ++lane)
    {
        const NoteList& list = lane == fxPlayedLane ? fxNotes : stringNotes[lane];
        auto& l = lanes[(size_t) lane];
        l.notes.reserve (list.size());

        std::vector<std::pair<int, uint32_t>> begins, ends, crossing;
        for (const auto& note : list)
        {
            const auto n = (uint32_t) l.notes.size();
            l.notes.push_back (&note);

            // pos and prev of a step lie in -1..maxTotalSteps - 1: other steps never match.
            if (note.begin >= 0 && note.begin < maxTotalSteps)
                begins.emplace_back (note.begin, n);
            if (note.end >= -1 && note.end < maxTotalSteps)
                ends.emplace_back (note.end + 1, n);

            // The totals it reaches past: begin < total <= end, as the tree's
            // leaves lo..hi, split into the nodes that cover them.
            const int64_t lo = std::max<int64_t> (int64_t (note.begin) + 1, 1);
            const int64_t hi = std::min<int64_t> (note.end, maxTotalSteps);
            if (lo > hi)
                continue;
            for (int64_t a = maxTotalSteps + lo - 1, b = maxTotalSteps + hi; a < b; a >>= 1, b >>= 1)
            {
                if ((a & 1) != 0)
                    crossing.emplace_back ((int) a++, n);
                if ((b & 1) != 0)
                    crossing.emplace_back ((int) --b, n);
            }
        }
        l.byBegin.build (begins);
        l.byEnd.build (ends);
        l.crossing.build (crossing);
    }
}
