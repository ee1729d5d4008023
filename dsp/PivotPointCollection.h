#pragma once

#include "dsp/PathGenerator.h"
#include "dsp/PivotPoint.h"
#include "dsp/ZnLKTable.h"

#include <list>
#include <memory>

/** The compressor's transfer curve (output dB over input dB) and the builder of its gain table.

    Threads: off the audio thread only (the compressor view, the parameter dispatch); the path
    generator's lock serialises a path rebuild with a table walk. */
class PivotPointCollection
{
public:
    PivotPointCollection();
    ~PivotPointCollection();

    PivotPointCollection (const PivotPointCollection&) = delete;
    PivotPointCollection& operator= (const PivotPointCollection&) = delete;

    /** Replaces the points (rising input level) and rebuilds the path. */
    void setPoints (const std::list<PivotPoint>& points);
    /** Sets the three points of a threshold and ratio curve: (min, min), (T, T), (0, T - T / R). */
    void setThresholdAndRatio (float thresholdDb, float ratio);
    /** Knee factor 0.5 (soft knee) or 0 (hard): width = input range x factor; rebuilds the path. */
    void setKneeFactor (float factor);

    /** Builds a new gain table from the current path; the caller owns it. Entries the curve never
        reaches continue the last segment's straight extension, so no entry is left at 0. */
    std::unique_ptr<ZnLKTable> genLKTable();

    /** N = floor((max - min) / step) + 1, the division in single precision (1201 by default). */
    int tableSize() const noexcept;

    const std::list<PivotPoint*>& points() const noexcept { return points_; }
    PathGenerator& pathGenerator() noexcept { return *generator_; }
    float inputMin() const noexcept { return inputMin_; }
    float inputMax() const noexcept { return inputMax_; }
    float tableStep() const noexcept { return step_; }

private:
    void clearPoints();

    std::list<PivotPoint*> points_;
    std::unique_ptr<PathGenerator> generator_;
    float inputMin_ = -60.0f, inputMax_ = 0.0f;
    float outputMin_ = -60.0f, outputMax_ = 0.0f;
    float step_ = 0.05f;
};
