#pragma once

/** One point of a spectrum curve: x set by the view, y (magnitude) written by the history. */
struct EQHistoryData
{
    float x = 0.0f;
    float y = 0.0f;
};
