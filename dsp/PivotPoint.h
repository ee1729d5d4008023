#pragma once

/** One point of the compressor's transfer curve: input and output level in dB. */
struct PivotPoint
{
    float input = 0.0f;
    float output = 0.0f;
};
