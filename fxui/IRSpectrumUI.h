#pragma once

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/** The reverb's impulse response as a small waterfall (479 x 180): nine
    short-time spectra taken 5 % of the response apart, back (top) to front
    (bottom), each 10 pixels further right and 5 lower than the one behind;
    flat lines behind them stand for the pre-delay (one per zone, 0..3) and
    in front of them fill the picture to twelve lines. Levels are drawn
    relative to each frame's own minimum after the loudest bin of all
    frames is set to -25 dB.

    Frames that run past the end of the response read zeros. Bins are
    spaced for 44.1 kHz whatever the response's rate; the axis runs from 50
    Hz to half the response's rate. Message thread only. */
class IRSpectrumUI : public juce::Component
{
public:
    static constexpr int fftOrder = 11, fftSize = 1 << fftOrder, binCount = fftSize / 2 + 1;
    static constexpr float analysisRate = 44100.0f, floorDb = -80.0f, lowestDb = -130.0f, loudestDb = -25.0f;
    static constexpr int yStep = 5, xStep = 10, frameCount = 9, lineCount = 12, baseY = 125, leftX = 11, rightX = 478;

    /** One frame: the level of each bin in dB. */
    struct Frame
    {
        std::vector<double> levels;
        /** The level at frequency f, linearly between the bins. */
        double at (float f) const noexcept;
    };

    IRSpectrumUI();
    ~IRSpectrumUI() override = default;

    /** Recomputes the frames from channel 0 of buffer (taken at sampleRate). */
    void updateIRData (const juce::AudioBuffer<float>& buffer, float sampleRate);
    /** Rebuilds the lines from the frames and the pre-delay zone; repaints. */
    void updatePaths();
    void paint (juce::Graphics&) override;

    /** The pre-delay zone 0..3; the reverb view writes it before updatePaths(). */
    int preDelayZone = 0;

    const std::vector<juce::Path>& lines() const noexcept { return lines_; }
    const std::vector<Frame>& frames() const noexcept { return frames_; }
    const std::vector<float>& frameMinima() const noexcept { return frameMinDb_; }
    /** The opacity line k is stroked with (0..255), for count lines. */
    int alphaOf (int k, int count) const noexcept;

    /** Zone of a pre-delay in ms: < 125 gives 0, < 250 1, < 375 2, else 3. */
    static int zoneOf (float preDelayMs) noexcept;

private:
    void flatLine (int k);

    std::vector<float> fftData_;
    juce::dsp::FFT fft_ { fftOrder };
    juce::dsp::WindowingFunction<float> window_ { (size_t) fftSize, juce::dsp::WindowingFunction<float>::blackmanHarris, true };
    std::vector<juce::Path> lines_;
    float sampleRate_ = analysisRate;
    std::vector<Frame> frames_;
    std::vector<int> lineStartX_, curveStartX_, curveEndX_, lineY_;
    std::vector<float> frameMinDb_;

    JUCE_DECLARE_NON_COPYABLE (IRSpectrumUI)
};
