#pragma once

#include <cstdint>
#include <vector>

/** n samples of white noise from a linear congruential generator seeded with
    seed: the same samples on every run and machine, evenly spread over
    [-span / 2, span / 2). */
inline std::vector<float> testNoise (int n, uint32_t seed, float span)
{
    std::vector<float> s ((size_t) n);
    for (auto& v : s)
    {
        seed = seed * 1664525u + 1013904223u;
        v = ((float) (seed >> 8) / 16777216.0f - 0.5f) * span;
    }
    return s;
}
