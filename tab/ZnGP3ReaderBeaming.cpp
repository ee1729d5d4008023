// The beaming pass of ZnGP3Reader: beam segments, tuplet runs and swung
// pairs of one finished measure, from the first voice of its beats. Uses no
// reader state; any thread that owns the measure may call it.
#include "tab/ZnGP3Reader.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{
const ZnTabDuration& firstVoice (const ZnTabMeasure& measure, int index)
{
    return measure.beats[(size_t) index].voices[0].duration;
}

/** The first of a list of values from a given index on that is at least a
    threshold, found in a tree of maxima in a time logarithmic in the list. */
class FirstAtLeast
{
public:
    explicit FirstAtLeast (const std::vector<int64_t>& values)
    {
        while (leaves < values.size())
            leaves *= 2;
        tree.assign (2 * leaves, std::numeric_limits<int64_t>::min());
        std::copy (values.begin(), values.end(), tree.begin() + (std::ptrdiff_t) leaves);
        for (size_t node = leaves - 1; node >= 1; --node)
            tree[node] = std::max (tree[2 * node], tree[2 * node + 1]);
    }

    /** The index, or -1 when none is. */
    int find (size_t from, int64_t threshold) const { return find (1, 0, leaves, from, threshold); }

private:
    int find (size_t node, size_t low, size_t high, size_t from, int64_t threshold) const
    {
        if (high <= from || tree[node] < threshold)
            return -1;
        if (high - low == 1)
            return (int) low;
        const size_t middle = (low + high) / 2;
        const int left = find (2 * node, low, middle, from, threshold);
        return left >= 0 ? left : find (2 * node + 1, middle, high, from, threshold);
    }

    size_t leaves = 1;
    std::vector<int64_t> tree;
};

bool canBeam (const ZnTabBeat& beat)
{
    return ! beat.voices[0].notes.empty() && beat.voices[0].duration.getLength() < ZnTabDuration::quarterTicks;
}
} // namespace

void ZnGP3Reader::beamMeasure (ZnTabMeasure& measure)
{
    const int count = (int) measure.beats.size();

    // Tuplet runs, beamed on grids of 120 to 960 ticks of their base lengths.
    if (count >= 2)
    {
        int i = 0;
        while (i < count - 1)
        {
            const auto& d = firstVoice (measure, i);
            if (d.enters == 1)
            {
                ++i;
                continue;
            }
            int last = i;
            while (last + 1 < count && firstVoice (measure, last + 1).enters == d.enters
                   && firstVoice (measure, last + 1).times == d.times)
                ++last;

            for (const int grid : { 120, 240, 480, 960 })
            {
                int l = i;
                int64_t before = 0;    // base lengths of beats i to l - 1 (a run may pass the range of int)
                while (l < last)
                {
                    if (before % grid != 0)
                    {
                        before += firstVoice (measure, l++).getBaseLength();
                        continue;
                    }
                    int64_t total = firstVoice (measure, l).getBaseLength();
                    int end = l;
                    while (total < grid && end < last)
                        total += firstVoice (measure, ++end).getBaseLength();
                    if (total == grid)
                    {
                        beamBeats (measure, l, end);
                        before += total;
                        l = end + 1;
                    }
                    else
                    {
                        before += firstVoice (measure, l++).getBaseLength();
                    }
                }
            }
            measure.tuplets.push_back ({ i, last });
            i = last + 2;
        }
    }

    // Grid passes from 120 ticks up to the denominator's length.
    const int denominator = measure.header.timeSignature.denominator.getLength();
    if (denominator >= 120)
    {
        int grid = 120;
        beamByQuantize (measure, grid);
        while (grid * 2 <= denominator)
        {
            grid *= 2;
            beamByQuantize (measure, grid);
        }
    }

    // Compound meters group dotted quarters.
    const auto& ts = measure.header.timeSignature;
    if (ts.denominator.value == 8 && (ts.numerator == 12 || ts.numerator == 6))
    {
        beamByQuantize (measure, 1440);
        if (measure.header.tripletFeel == 1)
            beamByQuantize (measure, 960);
    }
}

void ZnGP3Reader::beamByQuantize (ZnTabMeasure& measure, int grid)
{
    const int count = (int) measure.beats.size();
    if (count < 2 || grid <= 0)
        return;
    const int denominator = measure.header.timeSignature.denominator.getLength();
    // Each beat on the grid opens a run up to the first later beat at which
    // the lengths from it reach the grid. Found in a tree of the lengths'
    // running sums: a walk from every beat was quadratic in a measure of
    // thousands of beats shorter than the grid (tuplets of no length).
    std::vector<int64_t> sums ((size_t) count + 1, 0);
    for (int k = 0; k < count; ++k)
        sums[(size_t) k + 1] = sums[(size_t) k] + firstVoice (measure, k).getLength();
    const FirstAtLeast reach (sums);
    int i = 0;
    while (i < count - 1)
    {
        if ((measure.beats[(size_t) i].start - measure.header.start) % grid != 0)
        {
            ++i;
            continue;
        }
        // The run takes at least the next beat.
        const int end = reach.find ((size_t) i + 2, sums[(size_t) i] + grid);
        if (end < 0 || sums[(size_t) end] - sums[(size_t) i] != grid)
        {
            ++i;
            continue;
        }
        const int j = end - 1;

        const int feel = measure.header.tripletFeel;
        const int firstLength = firstVoice (measure, i).getLength();
        const int lastLength = firstVoice (measure, j).getLength();
        if ((grid == 960 && feel == 1 && firstLength == 480 && lastLength == 480)
            || (grid == 480 && feel == 2 && firstLength == 240 && lastLength == 240))
        {
            measure.beats[(size_t) i].tripletFeelPart = 1;
            measure.beats[(size_t) j].tripletFeelPart = 2;
        }
        if (! (grid == 960 && denominator == 480))
            beamBeats (measure, i, j);
        i = j + 1;
    }
}

void ZnGP3Reader::beamBeats (ZnTabMeasure& measure, int from, int to)
{
    auto& beats = measure.beats;
    if (from < 0)
        from = 0;
    if (to >= (int) beats.size())
        to = (int) beats.size() - 1;
    int a = from;
    while (a < to)
    {
        auto& opening = beats[(size_t) a];
        if (! canBeam (opening) || opening.beamedToNext)
        {
            ++a;
            continue;
        }
        int partner = -1;
        for (int l = a + 1; l <= to; ++l)
        {
            const auto& candidate = beats[(size_t) l];
            if (canBeam (candidate) && ! candidate.beamedFromPrevious)
            {
                partner = l;
                break;
            }
        }
        if (partner < 0)
            return;
        auto& closing = beats[(size_t) partner];
        opening.beamedToNext = true;
        closing.beamedFromPrevious = true;
        const int index = (int) measure.beams.size();
        measure.beams.push_back ({ a, partner });
        if (opening.beamIndex == -1)
            opening.beamIndex = index;
        if (closing.beamIndex == -1)
            closing.beamIndex = index;
        a = partner;
    }
}
