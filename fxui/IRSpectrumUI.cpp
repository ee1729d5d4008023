/*
 * Turns an impulse response into decibel frames, the frames into paths, and the paths into
 * strokes. updateIRData() stores the levels, their minima and the sample rate; updatePaths()
 * combines these with preDelayZone; paint() strokes the finished paths. New data or a new zone
 * therefore needs a call to updatePaths() to change the shapes, while the opacity reads
 * preDelayZone at each paint.
 */
#include "fxui/IRSpectrumUI.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float spacing = IRSpectrumUI::analysisRate / (float) IRSpectrumUI::fftSize;
constexpr float inverseSpacing = 1.0f / spacing;
} // namespace

double IRSpectrumUI::Frame::at (float f) const noexcept
{
    // Stopping at binCount - 2 keeps bin i + 1 valid; a frequency beyond the last bin is
    // extrapolated from the last two. With bins 21.53 Hz apart, 100 Hz lies between bins 4 and 5,
    // weighted about 0.36 and 0.64.
    const int i = juce::jlimit (0, binCount - 2, (int) std::floor (f * inverseSpacing));
    const double fi = (double) i * spacing, fNext = (double) (i + 1) * spacing;
    return (levels[(size_t) i] * (fNext - f) + levels[(size_t) i + 1] * (f - fi)) * inverseSpacing;
}

IRSpectrumUI::IRSpectrumUI()
    : fftData_ ((size_t) (2 * fftSize), 0.0f), frameMinDb_ ((size_t) lineCount, 0.0f)
{
    for (int k = 0; k < lineCount; ++k)
    {
        lineStartX_.push_back (leftX - k);
        curveStartX_.push_back (leftX + xStep * k);
        curveEndX_.push_back (rightX - xStep * (lineCount - 1 - k));
        lineY_.push_back (baseY - 1 + yStep * k);
    }
}

int IRSpectrumUI::zoneOf (float preDelayMs) noexcept
{
    const int p = (int) preDelayMs;
    return p < 125 ? 0 : p < 250 ? 1 : p < 375 ? 2 : 3;
}

void IRSpectrumUI::updateIRData (const juce::AudioBuffer<float>& buffer, float sampleRate)
{
    sampleRate_ = sampleRate;
    // Starting from the floor limits the lift for very quiet input: silence is raised by 55 dB,
    // from -130 to -75, not up to -25.
    double loudest = floorDb;
    std::fill (frameMinDb_.begin(), frameMinDb_.end(), 0.0f);
    frames_.clear();

    const int length = buffer.getNumChannels() > 0 ? buffer.getNumSamples() : 0;
    const int hop = (int) ((double) length * 0.05);
    const float* samples = length > 0 ? buffer.getReadPointer (0) : nullptr;
    for (int k = 0; k < frameCount; ++k)
    {
        // A frame that runs past the end of the response reads zeros there.
        std::fill (fftData_.begin(), fftData_.end(), 0.0f);
        // The first frame starts one hop in, so the opening 5 % is not analysed. A length of 40000
        // gives starts 2000, 4000 .. 18000; under 20 samples the hop is 0 and the frames are all
        // alike.
        const int start = (k + 1) * hop;
        const int available = juce::jlimit (0, fftSize, length - start);
        if (available > 0)
            std::copy (samples + start, samples + start + available, fftData_.begin());
        window_.multiplyWithWindowingTable (fftData_.data(), (size_t) fftSize);
        // Works in place and leaves interleaved real and imaginary parts, which is why the buffer
        // holds twice fftSize and bin i is read at 2i and 2i + 1.
        fft_.performRealOnlyForwardTransform (fftData_.data(), true);

        Frame frame;
        frame.levels.resize ((size_t) binCount);
        for (int i = 0; i < binCount; ++i)
        {
            const double m = std::hypot ((double) fftData_[(size_t) (2 * i)], (double) fftData_[(size_t) (2 * i + 1)])
                             * (1.0 / fftSize);
            frame.levels[(size_t) i] = m > 0.0 ? std::max (20.0 * std::log10 (m), (double) lowestDb) : (double) lowestDb;
        }
        loudest = std::max (loudest, *std::max_element (frame.levels.begin(), frame.levels.end()));
        frames_.push_back (std::move (frame));
    }
    // One lift for all frames keeps their level differences, so the decay from frame to frame
    // survives.
    const double lift = loudestDb - loudest;
    for (size_t k = 0; k < frames_.size(); ++k)
    {
        for (auto& v : frames_[k].levels)
            v += lift;
        // Taken after the lift, because updatePaths() compares it with lifted levels.
        frameMinDb_[k] = (float) *std::min_element (frames_[k].levels.begin(), frames_[k].levels.end());
    }
}

void IRSpectrumUI::flatLine (int k)
{
    lines_[(size_t) k].startNewSubPath ((float) lineStartX_[(size_t) k], (float) lineY_[(size_t) k]);
    lines_[(size_t) k].lineTo ((float) curveEndX_[(size_t) k], (float) lineY_[(size_t) k]);
}

void IRSpectrumUI::updatePaths()
{
    lines_.assign ((size_t) lineCount, juce::Path());
    // Before the first updateIRData() the paths stay empty, and paint() stops at the first empty
    // one.
    if ((int) frames_.size() != frameCount)
    {
        repaint();
        return;
    }
    // At most 3, so that the last of the nine curves still has a line index below twelve.
    const int z = juce::jlimit (0, lineCount - frameCount, preDelayZone);
    for (int k = 0; k < z; ++k)
        flatLine (k);
    for (int k = z; k < z + frameCount; ++k)
    {
        const int f = k - z;
        const auto& frame = frames_[(size_t) f];
        const int a = curveStartX_[(size_t) k], b = curveEndX_[(size_t) k], w = b - a;
        const int n = (int) (w * 0.5);
        const float y0 = (float) lineY_[(size_t) k];
        // The exponent runs from 1.699 (50 Hz) to half the sample rate, one step for each 2
        // pixels.
        const float step = (std::log10 (sampleRate_ * 0.5f) - 1.699f) * (2.0f / (float) w);
        // Later frames are drawn lower: 125 pixels for the first, 34 for the ninth.
        const int height = (int) (std::pow (0.85, f) * baseY);
        const float minimum = frameMinDb_[(size_t) f];

        auto& path = lines_[(size_t) k];
        path.startNewSubPath ((float) lineStartX_[(size_t) k], y0);
        path.lineTo ((float) a, y0);
        float exponent = 1.699f;
        bool started = false;
        for (int j = 0; j < n; ++j, exponent += step)
        {
            const int x = a + 2 * (j + 1);
            // The first point drawn is 36 pixels in. The loop header still advances the exponent
            // for skipped points, so x and frequency stay matched.
            if (x - a < 35)
                continue;
            const double m = frame.at (std::pow (10.0f, exponent));
            // With a minimum of -100 dB and height 125, a level of -40 dB rises 75 pixels. The
            // lift keeps the minimum at -25 or lower, so the divisor is not zero.
            const float y = m <= minimum ? y0 : y0 - (float) (int) ((m - minimum) / std::abs (minimum) * height);
            if (! started)
            {
                path.quadraticTo ((float) a + 17.0f, y, (float) x, y);
                started = true;
            }
            else
                path.lineTo ((float) x, y);
        }
        path.lineTo ((float) b, y0);
    }
    for (int k = z + frameCount; k < lineCount; ++k)
        flatLine (k);
    repaint();
}

int IRSpectrumUI::alphaOf (int k, int count) const noexcept
{
    const float c = k < preDelayZone ? (float) (k + 1) * 0.1f
                                     : 1.0f - (float) (k - preDelayZone) * 0.9f / (float) juce::jmax (1, count - 1);
    return c <= 0.0f ? 0 : c >= 1.0f ? 255 : juce::roundToInt (c * 255.0f);
}

void IRSpectrumUI::paint (juce::Graphics& g)
{
    const int count = (int) lines_.size();
    for (int k = 0; k < count; ++k)
    {
        const auto& path = lines_[(size_t) k];
        if (path.isEmpty())
            return;
        g.setColour (juce::Colour ((juce::uint8) 0x00, (juce::uint8) 0xB0, (juce::uint8) 0xEE, (juce::uint8) alphaOf (k, count)));
        g.strokePath (path, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    }
}
