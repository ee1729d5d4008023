#pragma once

#include <cmath>

/** The geometry every equaliser graph shares: a 1020 x 205 curve editor
    whose inner 1002 x 187 area, 9 pixels (the point radius) in from each
    edge, covers the spectrum area. Frequencies run on a log10 axis from
    20 Hz (column 9) to 20 kHz (column 1010), gains from +18 dB (row 9) to
    -18 dB (row 196). Pure functions; any thread. */
namespace EQGraph
{
constexpr int width = 1020;
constexpr int height = 205;
constexpr int radius = 9;
constexpr int diameter = 19;
constexpr int spectrumWidth = 1002;
constexpr int spectrumHeight = 187;
constexpr int curvePoints = 500;

/** log10 of the frequency at column x is x * freqScale + freqOffset. */
inline const float freqScale = (std::log10 (20000.0f) - std::log10 (20.0f)) / (float) (width - 1 - 2 * radius);
inline const float freqOffset = std::log10 (20.0f) - (float) radius * freqScale;
/** The gain in dB at row y is y * gainScale + gainOffset. */
inline const float gainScale = -36.0f / (float) (height - 2 * radius);
inline const float gainOffset = 18.0f - (float) radius * gainScale;
/** The 0 dB row, truncated: 102. */
inline const int zeroDbRow = (int) (-gainOffset / gainScale);

/** The column of frequency f (points, solo area, curves): one to the right
    of the inverse of the frequency axis. */
inline float columnOf (float f) { return (std::log10 (f) - freqOffset) / freqScale + 1.0f; }
/** The frequency at column x. */
inline float frequencyAt (float x) { return std::pow (10.0f, x * freqScale + freqOffset); }
/** The row of a gain (unrounded). */
inline float rowOf (float gainDb) { return (gainDb - gainOffset) / gainScale; }
/** The gain at row y. */
inline float gainAt (float y) { return y * gainScale + gainOffset; }

/** Cut bands (low cut 0, high cut 4) have no gain. */
inline bool isCut (int type) { return (type & ~4) == 0; }
inline bool isShelf (int type) { return type == 1 || type == 3; }
} // namespace EQGraph
