#pragma once

#include "dsp/PivotPoint.h"
#include "foundation/ZnRecursiveMutex.h"

#include <list>
#include <vector>

/** Turns the compressor's pivot points into lines, knees and a path of segments (start, straight
    line, cubic arc whose control point counts twice).

    Threads: every operation runs off the audio thread (view, parameter dispatch). The lock
    serialises a path rebuild with a table walk (`lock()` / `segments()`); it is never taken by the
    audio thread. */
class PathGenerator
{
public:
    struct Line
    {
        float x1, y1, x2, y2, slope;
    };
    struct Knee
    {
        float x1, y1, x, y, x2, y2, slopeIn, slopeOut;
    };
    struct Segment
    {
        enum Type
        {
            start = 0,
            line = 1,
            arc = 2
        };
        int type;
        float a, b, c, d;
    };

    PathGenerator (float rangeMin = -60.0f, float rangeMax = 0.0f) noexcept : rangeMin_ (rangeMin), rangeMax_ (rangeMax) {}

    /** Rebuilds lines and knees from the points (rising input) and then the path. Does nothing with
        fewer than two points. */
    void updatePivotPoints (const std::list<PivotPoint*>& points);
    /** Rebuilds the segments from the lines and the first knee. */
    void updatePath();

    /** Knee width in dB (the half width follows); takes effect at the next `updatePivotPoints`. */
    void setKneeWidth (float widthDb) noexcept
    {
        kneeWidth_ = widthDb;
        halfKneeWidth_ = widthDb * 0.5f;
    }
    float getKneeWidth() const noexcept { return kneeWidth_; }

    ZnRecursiveMutex& getLock() noexcept { return lock_; }
    /** Read under `getLock()`. */
    const std::vector<Segment>& segments() const noexcept { return segments_; }
    const std::vector<Line>& lines() const noexcept { return lines_; }
    const std::vector<Knee>& knees() const noexcept { return knees_; }

private:
    ZnRecursiveMutex lock_;
    std::vector<Line> lines_;
    std::vector<Knee> knees_;
    float kneeWidth_ = 0.0f;
    float halfKneeWidth_ = 0.0f;
    float rangeMin_;
    float rangeMax_;
    std::vector<Segment> segments_;
};
