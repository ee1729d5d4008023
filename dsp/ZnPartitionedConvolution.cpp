#include "dsp/ZnPartitionedConvolution.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>

namespace
{
constexpr std::size_t alignment = 64;

int blockSizeFor (int maxBlock)
{
    return std::max (16, juce::nextPowerOfTwo (std::clamp (maxBlock, 1, ZnPartitionedConvolution::maxBlockSize)));
}

int fftSizeFor (int blockSize) { return blockSize > 128 ? 2 * blockSize : 4 * blockSize; }

/** For bins [0, stride) in runs of chunk bins: acc = sum over i in [0, count) of x_i * h_i, with
    x_i the spectrum at slot (first + i x step) mod numSlots of the delay line and h_i the i-th
    spectrum from h; every spectrum is 2 x stride floats (real, then imaginary parts). The sums of a
    run stay in registers over all the partitions: the memory traffic is the spectra alone. */
__attribute__ ((target_clones ("avx2", "default")))
void sumProductsKernel (const float* __restrict history, int first, int step, int numSlots, const float* __restrict h, int count,
                        int stride, float* __restrict accRe, float* __restrict accIm) noexcept
{
    constexpr int chunk = 16;
    const std::size_t spectrum = 2 * (std::size_t) stride;
    for (int k0 = 0; k0 < stride; k0 += chunk)
    {
        float sr[chunk] {}, si[chunk] {};
        int slot = first;
        const float* hp = h + k0;
        for (int i = 0; i < count; ++i, hp += spectrum)
        {
            const float* xp = history + (std::size_t) slot * spectrum + k0;
            for (int k = 0; k < chunk; ++k)
            {
                const float xr = xp[k], xi = xp[stride + k], hr = hp[k], hi = hp[stride + k];
                sr[k] += xr * hr - xi * hi;
                si[k] += xr * hi + xi * hr;
            }
            slot += step;
            if (slot >= numSlots)
                slot -= numSlots;
        }
        for (int k = 0; k < chunk; ++k)
        {
            accRe[k0 + k] = sr[k];
            accIm[k0 + k] = si[k];
        }
    }
}

/** acc += x * h over n complex bins in split form. */
void multiplyAdd (const float* __restrict xr, const float* __restrict xi, const float* __restrict hr, const float* __restrict hi,
                  float* __restrict ar, float* __restrict ai, int n) noexcept
{
    for (int k = 0; k < n; ++k)
    {
        ar[k] += xr[k] * hr[k] - xi[k] * hi[k];
        ai[k] += xr[k] * hi[k] + xi[k] * hr[k];
    }
}

} // namespace

void ZnPartitionedConvolution::FreeAligned::operator() (float* p) const noexcept
{
    ::operator delete[] (p, std::align_val_t { alignment });
}

ZnPartitionedConvolution::ZnPartitionedConvolution (const juce::AudioBuffer<float>& response, int maxBlock)
    : responseLength_ (std::max (1, response.getNumSamples())),
      blockSize_ (blockSizeFor (maxBlock)),
      fftSize_ (fftSizeFor (blockSize_)),
      partitionLength_ (fftSize_ - blockSize_),
      numBins_ (fftSize_ / 2 + 1),
      binStride_ ((numBins_ + 15) / 16 * 16),
      numPartitions_ (responseLength_ / partitionLength_ + 1),
      historyStep_ (partitionLength_ / blockSize_),
      numHistory_ (numPartitions_ * historyStep_),
      fft_ (juce::roundToInt (std::log2 (fftSize_)))
{
    const int responseChannels = std::clamp (response.getNumChannels(), 1, maxChannels);
    const std::size_t spectrum = 2 * (std::size_t) binStride_;
    const std::size_t perChannel = (std::size_t) fftSize_ + (std::size_t) partitionLength_ + spectrum + (std::size_t) numHistory_ * spectrum;
    const std::size_t total = (std::size_t) responseChannels * (std::size_t) numPartitions_ * spectrum + maxChannels * perChannel + spectrum + (std::size_t) fftSize_;
    // Uninitialised: every part is written before it is read (see reset and formTail).
    memory_.reset (static_cast<float*> (::operator new[] (total * sizeof (float), std::align_val_t { alignment })));

    float* p = memory_.get();
    float* responseSpectra = p;
    p += (std::size_t) responseChannels * (std::size_t) numPartitions_ * spectrum;
    for (auto& c : channels_)
    {
        c.input = p;
        c.overlap = c.input + fftSize_;
        c.tail = c.overlap + partitionLength_;
        c.history = c.tail + spectrum;
        p = c.history + (std::size_t) numHistory_ * spectrum;
    }
    spectrum_ = p;
    output_ = spectrum_ + spectrum;

    // The partitions' spectra, scaled by 1 / fftSize for the unscaled inverse transform.
    const float scale = 1.0f / (float) fftSize_;
    for (int ch = 0; ch < maxChannels; ++ch)
    {
        channels_[ch].response = responseSpectra + (std::size_t) std::min (ch, responseChannels - 1) * (std::size_t) numPartitions_ * spectrum;
        if (ch >= responseChannels || response.getNumSamples() == 0)
            continue;
        const float* samples = response.getReadPointer (ch);
        for (int i = 0; i < numPartitions_; ++i)
        {
            const int start = i * partitionLength_;
            const int count = std::max (0, std::min (partitionLength_, responseLength_ - start));
            std::copy (samples + start, samples + start + count, output_);
            std::fill (output_ + count, output_ + fftSize_, 0.0f);
            float* re = responseSpectra + ((std::size_t) ch * (std::size_t) numPartitions_ + (std::size_t) i) * spectrum;
            fft_.forward (output_, re, re + binStride_);
            for (int k = 0; k < numBins_; ++k)
            {
                re[k] *= scale;
                re[binStride_ + k] *= scale;
            }
            clearPadding (re);
        }
    }
    if (response.getNumSamples() == 0) // a unit sample, as prepareResponse gives for no samples
        for (int ch = 0; ch < responseChannels; ++ch)
        {
            float* re = responseSpectra + (std::size_t) ch * (std::size_t) numPartitions_ * spectrum;
            for (int i = 0; i < numPartitions_; ++i, re += spectrum)
                for (int k = 0; k < binStride_; ++k)
                {
                    re[k] = i == 0 && k < numBins_ ? scale : 0.0f;
                    re[binStride_ + k] = 0.0f;
                }
        }
    for (auto& c : channels_)
    {
        std::fill (c.input + blockSize_, c.input + fftSize_, 0.0f); // the zero padding stays
        for (int slot = 0; slot < numHistory_; ++slot)
            clearPadding (historySlot (c, slot)); // the transforms write the bins only
    }
    reset();
}

ZnPartitionedConvolution::~ZnPartitionedConvolution() = default;

void ZnPartitionedConvolution::clearPadding (float* spectrum) const noexcept
{
    std::fill (spectrum + numBins_, spectrum + binStride_, 0.0f);
    std::fill (spectrum + binStride_ + numBins_, spectrum + 2 * binStride_, 0.0f);
}

juce::AudioBuffer<float> ZnPartitionedConvolution::prepareResponse (const juce::AudioBuffer<float>& response, double responseRate, double rate)
{
    const int channels = std::min (response.getNumChannels(), maxChannels);
    juce::AudioBuffer<float> fixed (channels, response.getNumSamples());
    for (int ch = 0; ch < channels; ++ch)
        fixed.copyFrom (ch, 0, response.getReadPointer (ch), response.getNumSamples());
    if (fixed.getNumSamples() == 0 || fixed.getNumChannels() == 0)
    {
        fixed.setSize (1, 1);
        fixed.setSample (0, 0, 1.0f);
    }

    juce::AudioBuffer<float> result;
    if (responseRate == rate)
        result = std::move (fixed);
    else
    {
        const double factorReading = responseRate / rate;
        juce::MemoryAudioSource memory (fixed, false);
        juce::ResamplingAudioSource resampler (&memory, false, fixed.getNumChannels());
        const int finalSize = juce::roundToInt (std::max (1.0, fixed.getNumSamples() / factorReading));
        resampler.setResamplingRatio (factorReading);
        resampler.prepareToPlay (finalSize, responseRate);
        result.setSize (fixed.getNumChannels(), finalSize, false, false, true);
        resampler.getNextAudioBlock ({ &result, 0, finalSize });
    }

    // Energy summed in single precision, sample by sample, channel by channel.
    const int n = result.getNumSamples();
    float energy = 0.0f;
    for (int ch = 0; ch < result.getNumChannels(); ++ch)
    {
        const float* s = result.getReadPointer (ch);
        energy = std::max (energy, std::accumulate (s, s + n, 0.0f, [] (float sum, float x) { return sum + x * x; }));
    }
    const float factor = energy < 1e-8f ? 1.0f : 0.125f / std::sqrt (energy);
    for (int ch = 0; ch < result.getNumChannels(); ++ch)
        juce::FloatVectorOperations::multiply (result.getWritePointer (ch), factor, n);
    return result;
}

void ZnPartitionedConvolution::reset() noexcept
{
    for (auto& c : channels_)
    {
        std::fill (c.input, c.input + blockSize_, 0.0f);
        std::fill (c.overlap, c.overlap + partitionLength_, 0.0f);
    }
    position_ = 0;
    currentSlot_ = 0;
    blocksDone_ = 0;
}

void ZnPartitionedConvolution::formTail (Channel& c) noexcept
{
    // Partition i meets the block i x historyStep_ blocks back; slots not written since the reset
    // hold no input and are skipped.
    const int last = std::min (numPartitions_ - 1, blocksDone_ / historyStep_);
    float* accRe = c.tail;
    float* accIm = c.tail + binStride_;
    if (last < 1) // the padding as well: the sums below write it
    {
        std::fill (accRe, accRe + binStride_, 0.0f);
        std::fill (accIm, accIm + binStride_, 0.0f);
        return;
    }
    const int first = currentSlot_ + historyStep_ < numHistory_ ? currentSlot_ + historyStep_ : currentSlot_ + historyStep_ - numHistory_;
    sumProductsKernel (c.history, first, historyStep_, numHistory_, partition (c, 1), last, binStride_, accRe, accIm);
}

void ZnPartitionedConvolution::processChunk (Channel& c, const float* in, float* out, int count, bool blockComplete) noexcept
{
    std::copy (in, in + count, c.input + position_);
    float* x = historySlot (c, currentSlot_);
    fft_.forward (c.input, x, x + binStride_);
    if (position_ == 0)
        formTail (c);

    // The current block's spectrum times the first partition, plus the older blocks' sum.
    std::copy (c.tail, c.tail + numBins_, spectrum_);
    std::copy (c.tail + binStride_, c.tail + binStride_ + numBins_, spectrum_ + binStride_);
    const float* h = partition (c, 0);
    multiplyAdd (x, x + binStride_, h, h + binStride_, spectrum_, spectrum_ + binStride_, numBins_);
    fft_.inverse (spectrum_, spectrum_ + binStride_, output_);

    for (int i = 0; i < count; ++i)
        out[i] = output_[position_ + i] + c.overlap[position_ + i];

    if (blockComplete)
    {
        std::fill (c.input, c.input + blockSize_, 0.0f);
        // What this block leaves for the following ones, added to what earlier blocks left.
        const int carried = fftSize_ - 2 * blockSize_;
        for (int i = 0; i < carried; ++i)
            c.overlap[i] = output_[blockSize_ + i] + c.overlap[blockSize_ + i];
        std::copy (output_ + blockSize_ + carried, output_ + fftSize_, c.overlap + carried);
    }
}

void ZnPartitionedConvolution::process (const float* const* in, float* const* out, int numChannels, int numSamples) noexcept
{
    const int channels = std::clamp (numChannels, 0, maxChannels);
    for (int done = 0; done < numSamples;)
    {
        const int count = std::min (numSamples - done, blockSize_ - position_);
        const bool complete = position_ + count == blockSize_;
        for (int ch = 0; ch < channels; ++ch)
            processChunk (channels_[ch], in[ch] + done, out[ch] + done, count, complete);
        position_ += count;
        if (complete)
        {
            position_ = 0;
            currentSlot_ = currentSlot_ > 0 ? currentSlot_ - 1 : numHistory_ - 1;
            blocksDone_ = std::min (blocksDone_ + 1, numHistory_);
        }
        done += count;
    }
}
