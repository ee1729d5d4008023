/*
 * Builds the drawable transfer curve of a compressor from its pivot points. Neighbouring points
 * become lines, each join between two lines becomes a knee, and `updatePath` turns these into
 * segments. A new knee width reaches the path only through `updatePivotPoints`, since `updatePath`
 * reuses the stored knees.
 */
#include "dsp/PathGenerator.h"

#include <cmath>
#include <mutex>

void PathGenerator::updatePivotPoints (const std::list<PivotPoint*>& points)
{
    if (points.size() < 2)
        return;

    // `updatePath` takes this lock again below, so it has to be recursive. Holding it throughout
    // keeps readers from seeing new lines with old segments.
    std::lock_guard<ZnRecursiveMutex> guard (lock_);
    lines_.clear();
    knees_.clear();

    std::vector<const PivotPoint*> joins; // joins[k]: the point that ends line k
    const PivotPoint* previous = nullptr;
    for (const PivotPoint* q : points)
    {
        // A point whose input doesn't rise is skipped, which avoids dividing by zero in the slope.
        // For inputs -40, -40, 0 the line starts at the first -40 point.
        if (previous != nullptr && (double) q->input - (double) previous->input > 1e-9)
        {
            const float slope = (q->output - previous->output) / (q->input - previous->input);
            lines_.push_back ({ previous->input, previous->output, q->input, q->output, slope });
            joins.push_back (q);
        }
        if (previous == nullptr || (double) q->input - (double) previous->input > 1e-9)
            previous = q;
    }

    if (lines_.size() >= 2)
    {
        // The half width is cut to whole dB: a knee 5 dB wide reaches 2 dB to each side.
        const float w = std::trunc (halfKneeWidth_);
        for (size_t k = 1; k < lines_.size(); ++k)
        {
            const PivotPoint& p = *joins[k - 1];
            const float in = lines_[k - 1].slope;
            const float out = lines_[k].slope;
            // The ends lie on the adjoining slopes. For a pivot at (-20, -20), slopes 1 and 0.25
            // and w = 2, the knee runs from (-22, -22) to (-18, -19.5).
            knees_.push_back ({ p.input - w, p.output - in * w, p.input, p.output, p.input + w, p.output + out * w, in, out });
        }
        Knee& first = knees_.front();
        // A knee that would start below the range is moved inside at full width: with a width of
        // 10 and a pivot at -58, it spans -60 to -50 instead of -63 to -53.
        if (first.x1 < rangeMin_)
        {
            first.x1 = rangeMin_;
            first.y1 = first.y - (first.x - rangeMin_) * first.slopeIn;
            first.x2 = rangeMin_ + kneeWidth_;
            first.y2 = first.y + (first.x2 - first.x) * first.slopeOut;
        }
        Knee& last = knees_.back();
        if (last.x2 > rangeMax_)
        {
            last.x2 = rangeMax_;
            last.y2 = last.y + (rangeMax_ - last.x) * last.slopeOut;
            last.x1 = rangeMax_ - kneeWidth_;
            last.y1 = last.y - (last.x - last.x1) * last.slopeIn;
        }
    }
    updatePath();
}

void PathGenerator::updatePath()
{
    std::lock_guard<ZnRecursiveMutex> guard (lock_);
    segments_.clear();
    if (lines_.empty())
        return;
    segments_.push_back ({ Segment::start, lines_[0].x1, lines_[0].y1, 0.0f, 0.0f });
    if (knees_.empty())
    {
        segments_.push_back ({ Segment::line, lines_[0].x2, lines_[0].y2, 0.0f, 0.0f });
        if (lines_.size() >= 2)
            segments_.push_back ({ Segment::line, lines_[1].x2, lines_[1].y2, 0.0f, 0.0f });
        return;
    }
    const Knee& k = knees_.front();
    segments_.push_back ({ Segment::line, k.x1, k.y1, 0.0f, 0.0f });
    // A knee of no width has both ends on the pivot, so the two lines meet there in a corner.
    if (k.x2 != k.x1)
        segments_.push_back ({ Segment::arc, k.x, k.y, k.x2, k.y2 });
    segments_.push_back ({ Segment::line, lines_.back().x2, lines_.back().y2, 0.0f, 0.0f });
}
