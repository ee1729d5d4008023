/*
 * Implements a stereo feedback delay on two ring buffers that share one write position. Each
 * sample first reads the slot under the position and then overwrites it with the input plus
 * feedback, so the delay equals the ring's length. Filters, pan and volume shape only the output
 * and never enter the feedback loop. Each timing setter stores its new value and then calls
 * install, which derives the length again from the stored values and swaps in lines the caller
 * allocated.
 */
#include "dsp/ZnDelayCore.h"

#include <algorithm>
#include <cmath>

const std::array<double, 18> ZnDelayCore::vecCoeffDelay_ {
    1.0, 1.0 / 2, 1.0 / 4, 1.0 / 8, 1.0 / 16, 1.0 / 32,
    2.0 / 3, 1.0 / 3, 1.0 / 6, 1.0 / 12, 1.0 / 24, 1.0 / 48,
    3.0 / 2, 3.0 / 4, 3.0 / 8, 3.0 / 16, 3.0 / 32, 3.0 / 64
};

const std::array<const char*, 18> ZnDelayCore::slapNames {
    "1", "2", "4", "8", "16", "32", "1T", "2T", "4T", "8T", "16T", "32T", "1D", "2D", "4D", "8D", "16D", "32D"
};

ZnDelayCore::ZnDelayCore()
{
    // The rate is passed in because sampleRate_ is still 0, and that 0 lets setSampleRate get past
    // its equality test. The defaults give 2 x 1 x 1/2 x 60 / 60 = 1 s, a line of 44100 samples.
    Lines lines = prepareLines (slaps_, denominator_, grid_, tempo_, 44100.0f);
    setSampleRate (44100.0f, lines);
}

double ZnDelayCore::limitTempo (double bpm) noexcept
{
    // Written as a negation so that NaN also gives 1. A bpm of 120.7 becomes 120.
    if (! (bpm >= 1.0))
        return 1.0;
    return std::min (300.0, std::trunc (bpm));
}

int ZnDelayCore::lengthFor (int slaps, int denominator, int grid, double tempo, float sampleRate) noexcept
{
    const double note = vecCoeffDelay_[(size_t) std::clamp (grid, 0, 17)];
    // For 3 slaps, denominator 4, grid 3 (1/8) and tempo 120 this is 0.75 s, or 36000 samples at
    // 48 kHz.
    const float seconds = (float) ((double) slaps * (double) denominator * note * 60.0 / tempo);
    const double cap = std::floor (maxDelaySeconds * (double) sampleRate);
    const double samples = std::floor ((double) (seconds * sampleRate));
    // Zero or negative slaps and NaN end here. One sample is the minimum because process writes a
    // slot before it checks for the wrap.
    if (! (samples >= 1.0))
        return 1;
    return (int) std::min (samples, cap);
}

ZnDelayCore::Lines ZnDelayCore::prepareLines (int slaps, int denominator, int grid, double tempo, float sampleRate) const
{
    const int n = lengthFor (slaps, denominator, grid, tempo, sampleRate);
    // Uninitialised on purpose: see Lines.
    return { std::unique_ptr<float[]> (new float[(size_t) n]), std::unique_ptr<float[]> (new float[(size_t) n]), n };
}

void ZnDelayCore::install (Lines& lines) noexcept
{
    delayTime_ = (float) ((double) slaps_ * (double) denominator_ * vecCoeffDelay_[(size_t) std::clamp (grid_, 0, 17)] * 60.0 / tempo_);
    // Uses the same function as prepareLines, so equal inputs give the same length and the test
    // below accepts the lines.
    const int n = lengthFor (slaps_, denominator_, grid_, tempo_, sampleRate_);
    filled_ = false;
    position_ = 0;
    if (lines.length != n || lines.left == nullptr || lines.right == nullptr)
    {
        // A caller that prepared for other values: keep the old lines but emptied, of the old
        // length (never allocate here).
        length_ = std::max (1, std::min (n, lineSize_));
        return;
    }
    leftLine_.swap (lines.left);
    rightLine_.swap (lines.right);
    // The caller gets the old size along with the old buffers. lineSize_ is the allocated size;
    // length_ can be smaller when lines were refused.
    std::swap (lineSize_, lines.length);
    length_ = n;
}

void ZnDelayCore::setBPM (double bpm, int denominator, Lines& lines) noexcept
{
    tempo_ = limitTempo (bpm);
    denominator_ = denominator;
    install (lines);
}

void ZnDelayCore::setSampleRate (float sampleRate, Lines& lines) noexcept
{
    // An equal rate leaves the lines installed and the echoes running.
    if (sampleRate == sampleRate_)
        return;
    sampleRate_ = sampleRate;
    if (auto c = makeCutCoefficients (true, sampleRate, lowCutFrequency.load()))
        setLowCutCoefficients (c);
    if (auto c = makeCutCoefficients (false, sampleRate, highCutFrequency.load()))
        setHighCutCoefficients (c);
    install (lines);
}

void ZnDelayCore::setGrid (int grid, Lines& lines) noexcept
{
    grid_ = std::clamp (grid, 0, 17);
    install (lines);
}

void ZnDelayCore::setSlaps (int slaps, Lines& lines) noexcept
{
    slaps_ = slaps;
    install (lines);
}

juce::dsp::IIR::Coefficients<float>::Ptr ZnDelayCore::makeCutCoefficients (bool lowCut, float sampleRate, float frequency)
{
    // Null for NaN, zero and anything from half the rate up, such as 22050 Hz at 44100; installCut
    // then keeps the present design.
    if (! (frequency > 0.0f) || ! (sampleRate > 0.0f) || frequency >= sampleRate * 0.5f)
        return nullptr;
    return lowCut ? juce::dsp::IIR::Coefficients<float>::makeHighPass (sampleRate, frequency, 0.7071f)
                  : juce::dsp::IIR::Coefficients<float>::makeLowPass (sampleRate, frequency, 0.7071f);
}

void ZnDelayCore::installCut (juce::dsp::IIR::Filter<float>& left, juce::dsp::IIR::Filter<float>& right,
                              juce::dsp::IIR::Coefficients<float>::Ptr c) noexcept
{
    if (c == nullptr)
        return;
    // A filter whose order changes sizes its state on the next sample it
    // processes, which allocates: size it here, on the setter's thread. A
    // new design of the same order keeps the state, so the echoes run on.
    const bool reorder = left.coefficients == nullptr || left.coefficients->getFilterOrder() != c->getFilterOrder();
    left.coefficients = c;
    right.coefficients = c;
    if (reorder)
    {
        left.reset();
        right.reset();
    }
}

void ZnDelayCore::setLowCutCoefficients (juce::dsp::IIR::Coefficients<float>::Ptr c) noexcept
{
    installCut (lowCutL_, lowCutR_, std::move (c));
}

void ZnDelayCore::setHighCutCoefficients (juce::dsp::IIR::Coefficients<float>::Ptr c) noexcept
{
    installCut (highCutL_, highCutR_, std::move (c));
}

void ZnDelayCore::setFeedbackPercent (float percent) noexcept
{
    feedback_.store (percent * 0.01f);
}

void ZnDelayCore::setPan (float pan) noexcept
{
    pan_.store (pan);
}

void ZnDelayCore::setVolumeDb (float db) noexcept
{
    // -20 dB gives 0.1; from -100 dB down the gain is exactly 0.
    volumeGain_.store (db <= -100.0f ? 0.0f : std::pow (10.0f, db / 20.0f));
}

void ZnDelayCore::clear() noexcept
{
    filled_ = false;
    // Must go back to 0 together with filled_: a start in mid-ring would reach the wrap with the
    // earlier slots still unwritten, and they would then be read as echoes.
    position_ = 0;
    lowCutL_.reset();
    lowCutR_.reset();
    highCutL_.reset();
    highCutR_.reset();
}

void ZnDelayCore::process (float* left, float* right) noexcept
{
    if (length_ <= 0 || leftLine_ == nullptr)
        return;
    const float fb = feedback_.load (std::memory_order_relaxed);
    // With length 3, the first three outputs are silent; the third write wraps, and the fourth
    // call reads the first sample.
    float yL = filled_ ? leftLine_[(size_t) position_] : 0.0f;
    float yR = filled_ ? rightLine_[(size_t) position_] : 0.0f;
    leftLine_[(size_t) position_] = fb * yL + *left;
    rightLine_[(size_t) position_] = fb * yR + *right;
    ++position_;
    if (lowCutOn.load (std::memory_order_relaxed))
    {
        yL = lowCutL_.processSample (yL);
        yR = lowCutR_.processSample (yR);
    }
    if (highCutOn.load (std::memory_order_relaxed))
    {
        yL = highCutL_.processSample (yL);
        yR = highCutR_.processSample (yR);
    }
    const float v = volumeGain_.load (std::memory_order_relaxed);
    // Pan only lowers the opposite side: 25 gives left 0.75 and right 1, while -100 gives left 1
    // and right 0.
    const float pan = pan_.load (std::memory_order_relaxed);
    *left = yL * leftGainOf (pan) * v;
    *right = yR * rightGainOf (pan) * v;
    if (position_ >= length_)
    {
        position_ = 0;
        filled_ = true;
    }
}

void ZnDelayCore::processBlock (const float* left, const float* right, float* outLeft, float* outRight, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        // Works on copies because process overwrites its arguments, and the same input block is
        // read again by the next instance.
        float l = left[i], r = right[i];
        process (&l, &r);
        outLeft[i] = l;
        outRight[i] = r;
    }
}
