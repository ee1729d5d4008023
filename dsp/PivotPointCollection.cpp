/*
 * Turns a few pivot points into a gain table indexed by input level. Setting points replaces the
 * owned copies and makes the path generator rebuild its line and arc segments; genLKTable then
 * walks those segments once, from low to high input, and stores at each step the linear gain that
 * takes the input level to the curve's output level. The table reflects the path as last rebuilt,
 * so points and knee have to be set before it is built.
 */
#include "dsp/PivotPointCollection.h"

#include <cmath>
#include <mutex>

namespace
{
double gainFor (double gainDb) noexcept
{
    // At -100 dB and below the gain is exactly 0; above that, -20 dB for example gives 0.1.
    return gainDb <= -100.0 ? 0.0 : std::pow (10.0, gainDb / 20.0);
}
} // namespace

PivotPointCollection::PivotPointCollection() : generator_ (std::make_unique<PathGenerator> (-60.0f, 0.0f))
{
}

PivotPointCollection::~PivotPointCollection()
{
    clearPoints();
}

void PivotPointCollection::clearPoints()
{
    for (auto* p : points_)
        delete p;
    points_.clear();
}

void PivotPointCollection::setPoints (const std::list<PivotPoint>& points)
{
    clearPoints();
    for (const auto& p : points)
        points_.push_back (new PivotPoint (p));
    generator_->updatePivotPoints (points_);
}

void PivotPointCollection::setThresholdAndRatio (float thresholdDb, float ratio)
{
    // With T = -18 and R = 4 the last point is (0, -13.5): 18 dB of input above the threshold
    // become 4.5 dB of output.
    setPoints ({ { inputMin_, inputMin_ }, { thresholdDb, thresholdDb }, { 0.0f, thresholdDb - thresholdDb / ratio } });
}

void PivotPointCollection::setKneeFactor (float factor)
{
    generator_->setKneeWidth ((inputMax_ - inputMin_) * factor);
    generator_->updatePivotPoints (points_);
}

int PivotPointCollection::tableSize() const noexcept
{
    return (int) std::floor ((inputMax_ - inputMin_) / step_) + 1;
}

std::unique_ptr<ZnLKTable> PivotPointCollection::genLKTable()
{
    auto table = std::make_unique<ZnLKTable>();
    const int n = tableSize();
    table->start = inputMin_;
    table->step = step_;
    table->invStep = 1.0 / (double) step_;
    table->values.assign ((size_t) n, 0.0);
    if (points_.empty() || n < 2)
        return table;

    const PivotPoint& first = *points_.front();
    table->values[0] = gainFor ((double) first.output - (double) first.input);
    double xs = first.input, ys = first.output;

    std::lock_guard<ZnRecursiveMutex> guard (generator_->getLock());
    const double step = table->step;
    double x = table->start + step;
    int index = 1;
    double slope = 1.0; // of the last straight piece, for the extension
    double t = 0.001;
    for (const auto& s : generator_->segments())
    {
        if (x > inputMax_ || index >= n)
            break;
        if (s.type == PathGenerator::Segment::line)
        {
            const double x3 = s.a, y3 = s.b;
            // A piece of no width would divide by zero, so it fills no entry and keeps the earlier
            // slope, but the start point still moves on.
            if (std::abs (x3 - xs) >= 1e-10)
            {
                slope = (y3 - ys) / (x3 - xs);
                // x is a running sum and can land a hair past the end point; the 1e-6 margin still
                // counts that entry to this line.
                while (index < n && (x <= x3 || x - x3 < 1e-6))
                {
                    table->values[(size_t) index++] = gainFor (ys + (x - xs) * slope - x);
                    x += step;
                }
            }
            xs = x3;
            ys = y3;
        }
        else if (s.type == PathGenerator::Segment::arc)
        {
            const double cx = s.a, cy = s.b, x3 = s.c, y3 = s.d;
            if (x <= x3)
            {
                // The arc is a cubic Bezier whose two inner control points are both (cx, cy). Its
                // x equation then reduces to u^3 - (u^2 - u) a + b = 0, where only b depends on x.
                const double a = 3.0 * (cx - xs) / (x3 - xs);
                while (index < n && x <= x3)
                {
                    const double b = (xs - x) / (x3 - xs);
                    // Newton's method starts from the preceding entry's t, which is close because
                    // x moves by one small step. If eight rounds do not converge, t keeps that
                    // earlier value.
                    double u = t;
                    for (int k = 0; k < 8; ++k)
                    {
                        const double f = u * u * u - (u * u - u) * a + b;
                        const double df = 3.0 * u * u - (2.0 * u - 1.0) * a;
                        const double next = u - f / df;
                        const bool converged = std::abs (next - u) < 0.001 * std::abs (u);
                        u = next;
                        if (converged)
                        {
                            t = u;
                            break;
                        }
                    }
                    const double m = 1.0 - t;
                    const double y = m * m * m * ys + 3.0 * m * m * t * cy + 3.0 * m * t * t * cy + t * t * t * y3;
                    table->values[(size_t) index++] = gainFor (y - x);
                    x += step;
                }
            }
            // A Bezier leaves its end point along the line from the control point, so that is the
            // direction for the extension. The test avoids dividing by zero.
            if (x3 != cx)
                slope = (y3 - cy) / (x3 - cx);
            xs = x3;
            ys = y3;
        }
    }

    // The walk ended before the input maximum: continue the curve along its last direction.
    for (; index < n; ++index, x += step)
        table->values[(size_t) index] = gainFor (ys + (x - xs) * slope - x);
    return table;
}
