#include "ui/ZnPeakMeterV1.h"

#include "engine/ZnInstrument.h"

#include <cmath>

ZnPeakMeterV1::ZnPeakMeterV1 (const ZnInstrument* instrumentToShow, const juce::Image& imageToDraw)
    : instrument (instrumentToShow), image (imageToDraw)
{
    if (image.isValid())
    {
        imageWidth = image.getWidth();
        imageHeight = image.getHeight();
    }
    startTimer (repaintIntervalMs);
}

ZnPeakMeterV1::~ZnPeakMeterV1()
{
    stopTimer();
}

void ZnPeakMeterV1::timerCallback()
{
    repaint();
}

int ZnPeakMeterV1::firstRow (float level, int height) noexcept
{
    // e is the (non-positive) number of rows the level lies below the top.
    int e = -height;
    if (level > silenceLevel)
    {
        // Clamped above at 0 dB too (it shows the whole bar either way), so
        // that an infinite level never reaches the integer conversion.
        const float db = juce::jlimit (-100.0f, 0.0f, 20.0f * std::log10 (level));
        e = (int) ((float) height * ((db - 0.0f) * (1.0f / 60.0f)));
    }
    return std::min (-std::min (e, 0), height);
}

void ZnPeakMeterV1::paint (juce::Graphics& g)
{
    leftLevel = instrument != nullptr ? std::abs (instrument->leftLevel.level.load (std::memory_order_relaxed)) : 0.0f;
    rightLevel = instrument != nullptr ? std::abs (instrument->rightLevel.level.load (std::memory_order_relaxed)) : 0.0f;
    if (! image.isValid())
        return;

    const auto drawBar = [&] (float level, int x) {
        const int d = firstRow (level, imageHeight);
        if (imageHeight - d > 0)
            g.drawImage (image, x, d, imageWidth, imageHeight - d, 0, d, imageWidth, imageHeight - d);
    };
    drawBar (leftLevel, 0);
    drawBar (rightLevel, getWidth() - imageWidth);
}
