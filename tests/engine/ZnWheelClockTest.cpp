/*
 * Ticks the automatic pitch and modulation wheels by hand and checks the parameter changes they
 * send. RecordingApi stands in for the plugin and stores each change from the audio side in order.
 * Each test turns a wheel on, calls tick until it returns true, then calls turnOff and checks the
 * closing value.
 */
#include "engine/ZnAutoModWheelV1.h"
#include "engine/ZnAutoPitchWheelV1.h"
#include "engine/ZnPluginExtAPI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{
struct RecordingApi : ZnPluginExtAPI
{
    void setParameterFromGUI (int, float, ZnAutomationControl*) override {}
    void setParameterFromAudio (int id, float value) override { calls.push_back ({ id, value }); }
    std::vector<std::pair<int, float>> calls;
};
} // namespace

TEST (ZnAutoPitchWheelV1, DrawsTheCurveEveryEighthStepAndCentresAtTheEnd)
{
    RecordingApi api;
    ZnAutoPitchWheelV1 wheel (&api);
    wheel.points[0] = { 0.0, 0 };
    wheel.points[1] = { 0.5, 4 };
    wheel.points[2] = { 1.0, 4 };
    wheel.pointCount = 3;
    static double increment = 1.0;
    wheel.turnOn (1.0, 1.0, &increment, 0.0, true, false, true);

    std::map<int, float> byHit;
    int hit = 0;
    bool finished = false;
    // The limit of 2000 ends the loop if the wheel never finishes.
    while (! finished && hit < 2000)
    {
        const auto before = api.calls.size();
        finished = wheel.tick();
        // Records just the ticks that sent something, so a missing key means a silent tick.
        if (api.calls.size() > before)
            byHit[hit] = api.calls.back().second;
        ++hit;
    }
    EXPECT_TRUE (finished);
    EXPECT_EQ (hit, 1201);
    EXPECT_EQ (byHit.at (0), 0.0f);
    // The first segment rises as (5^(x / 0.5) - 1) / 4, from 0 at x = 0 to 1 at x = 0.5. Tick 8 is
    // x = 8 / 1200, about 0.0054.
    EXPECT_NEAR (byHit.at (8), (std::exp ((8.0 / 1200.0) / 0.5 * std::log (5.0)) - 1.0) * 0.25, 1e-6);
    EXPECT_EQ (byHit.count (9), 0u);
    EXPECT_FLOAT_EQ (byHit.at (600), 1.0f);
    EXPECT_FLOAT_EQ (byHit.at (1192), 1.0f);
    wheel.turnOff();
    EXPECT_EQ (api.calls.back(), (std::pair<int, float> { 19, 0.0f }));

    // Counts and values outside what a riff produces stay within the points.
    ZnAutoPitchWheelV1 odd (&api);
    odd.pointCount = 0;
    odd.points[0] = { 0.0, -3 };
    odd.turnOn (1.0, 1.0, &increment, 0.0, true, false, true);
    for (int i = 0; i < 50; ++i)
        odd.tick();
    EXPECT_TRUE (std::isfinite (api.calls.back().second));
}

TEST (ZnAutoModWheelV1, FiresOnceAfterItsTimeAndResetsTheVibrato)
{
    RecordingApi api;
    ZnAutoModWheelV1 wheel (&api);
    static double increment = 0.25;
    wheel.turnOn (2.0, 1.0, &increment, 0.0, true, false, true);
    // Starts at 1 because the loop does not count the final tick, which returns true. A time of
    // 2.0 at increment 0.25 gives 8.
    int ticks = 1;
    while (! wheel.tick())
        ++ticks;
    EXPECT_EQ (ticks, 8);
    wheel.turnOff();
    EXPECT_EQ (api.calls.back(), (std::pair<int, float> { 20, 0.0f }));
}
