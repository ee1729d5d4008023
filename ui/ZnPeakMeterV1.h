#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ZnInstrument;

/** The main page's output meter: two bars (left at x 0, right at the right
    edge) showing the instrument's output level followers over a 60 dB scale,
    repainted every 20 ms. The bar image's top row is the 0 dB end; a level at
    or below -65 dB shows nothing. No hold or decay of its own: the followers
    smooth.

    Message thread only. The instrument is not owned and must outlive the
    meter; its two level atomics are written by the audio thread and read
    here without a lock. A null instrument reads as silence; a null image
    draws nothing. */
class ZnPeakMeterV1 : public juce::Component, private juce::Timer
{
public:
    static constexpr float silenceLevel = 0.0005623413f;   // -65 dB
    static constexpr int repaintIntervalMs = 20;

    ZnPeakMeterV1 (const ZnInstrument* instrument, const juce::Image& image);
    ~ZnPeakMeterV1() override;

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    /** The first image row drawn for a level magnitude: 0 at or above 0 dB,
        the image height (nothing drawn) at or below -60 dB. */
    static int firstRow (float level, int imageHeight) noexcept;

    const ZnInstrument* instrument;
    float leftLevel = 0.0f;
    float rightLevel = 0.0f;
    int imageWidth = 0;
    int imageHeight = 0;
    juce::Image image;
    const float floorDb = -60.0f;
    const float topDb = 0.0f;
    const float factor = 1.0f / 60.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnPeakMeterV1)
};
