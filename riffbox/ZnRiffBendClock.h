#pragma once

#include "engine/ZnClock.h"
#include "riffbox/ZnRiffEngineLink.h"
#include "riffbox/ZnRiffNote.h"

#include <cmath>

/** Draws a riff note's bend curve on "M-Pitch Bend": armed with fire at
    start and an interval of 1/1200 of the note, it hits 1200 times over the
    note, sets the bend along the points (geometric in value + 1 between two
    points, every 8th hit) and returns the wheel to 0 when it leaves the
    clock list. Built in place by the riff player for each bend note.

    Values are limited to 0..4 and positions to 0..1, never decreasing. A
    note without points plays flat. Audio thread. */
class ZnRiffBendClock : public ZnClock
{
public:
    static constexpr int pitchBendParamId = 19;   // "M-Pitch Bend"
    static constexpr double hitsPerNote = 1200.0;

    ZnRiffBendClock (ZnRiffEngineLink& target, const ZnRiffNote& note) : link (target)
    {
        count = juce::jlimit<int> (0, ZnRiffNote::maxBendPoints, note.bendPointCount);
        double previous = 0.0;
        for (int i = 0; i < count; ++i)
        {
            // The logarithm needs value + 1 > 0 and the curve positions that
            // never go back; an edited snapshot gets the same limits as a file.
            const auto& p = note.bendPoints[(size_t) i];
            const double position = std::isfinite (p.position) ? juce::jlimit (previous, 1.0, p.position) : previous;
            points[(size_t) i] = { position, juce::jlimit (0, ZnRiffNote::maxBendValue, (int) p.value) };
            previous = position;
        }
    }

    bool onHit() override
    {
        const double b = stepCount / hitsPerNote;
        if (b >= 1.0)
            return true;

        if (count > 0)
        {
            const auto& first = points[0];
            const auto& last = points[(size_t) count - 1];
            if (b <= first.position)
                link.setParameterFromAudio (pitchBendParamId, float (first.value * 0.25));
            else if (b >= last.position)
                link.setParameterFromAudio (pitchBendParamId, float (last.value * 0.25));
            else if ((int64_t) stepCount % 8 == 0)
            {
                for (int i = 0; i + 1 < count; ++i)
                {
                    const auto& p0 = points[(size_t) i];
                    const auto& p1 = points[(size_t) i + 1];
                    if (p0.position <= b && b < p1.position)
                    {
                        const double f = (b - p0.position) / (p1.position - p0.position);
                        const double l0 = std::log (p0.value + 1.0);
                        const double l1 = std::log (p1.value + 1.0);
                        link.setParameterFromAudio (pitchBendParamId, float ((std::exp (l0 + f * (l1 - l0)) - 1.0) * 0.25));
                        break;
                    }
                }
            }
        }

        stepCount += 1.0;
        return false;
    }

    void turnOff() override
    {
        ZnClock::turnOff();
        link.setParameterFromAudio (pitchBendParamId, 0.0f);
    }

private:
    ZnRiffEngineLink& link;
    std::array<ZnRiffNote::BendPoint, ZnRiffNote::maxBendPoints> points {};
    int count = 0;
};
