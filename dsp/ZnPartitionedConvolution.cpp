#include "dsp/ZnPartitionedConvolution.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{
int blockSizeFor (int maxBlock)
{
    return std::max (16, juce::nextPowerOfTwo (std::clamp (maxBlock, 1, ZnPartitionedConvolution::maxBlockSize)));
}

int fftSizeFor (int blockSize) { return blockSize > 128 ? 2 * blockSize : 4 * blockSize; }

/** The block of the inner engine that takes the response past the first two of its blocks, or 0
    when the response is too short to leave it a block of its own (this engine then convolves all
    of it). */
int tailBlockFor (int responseLength, int blockSize)
{
    const int tailBlock = ZnPartitionedConvolution::tailFactor * blockSize;
    return tailBlock <= ZnPartitionedConvolution::maxBlockSize && responseLength > 3 * tailBlock ? tailBlock : 0;
}

/** Complex products (bins x partitions) in one unit of an inner engine's sum: half a megabyte of
    spectra read, a small part of a 64-sample block's time. */
constexpr int unitProducts = 1 << 16;

int runsPerUnitFor (int numPartitions, int numRuns)
{
    const int perRun = ZnPartitionedConvolution::runLength * std::max (1, numPartitions - 1);
    return std::clamp (unitProducts / perRun, 1, numRuns);
}

/** acc = sum over the partitions i = 1 .. count of x_i * h_i, x_i being the spectrum in the delay
    line's slot (first + (i - 1) x step) mod numSlots. Both are stored in runs of `run` bins
    (real parts, then imaginary parts): for each run, the runs of all slots, then of all partitions,
    follow each other, so that the sums of a run stay in registers while two streams are read in
    order. accRe and accIm receive the bins of runs runBegin .. runEnd - 1 (at run x r on). */
// The AVX2 clone is chosen by a resolver the loader runs before any sanitizer's runtime is up; an
// instrumented resolver crashes there, so sanitized builds keep the default version only.
#if ! defined(__SANITIZE_THREAD__) && ! defined(__SANITIZE_ADDRESS__)
__attribute__ ((target_clones ("avx2", "default")))
#endif
void sumProductsKernel (const float* __restrict history, int numSlots, int first, int step, const float* __restrict response,
                        int numPartitions, int count, int runBegin, int runEnd, float* __restrict accRe, float* __restrict accIm) noexcept
{
    constexpr int run = ZnPartitionedConvolution::runLength;
    for (int r = runBegin; r < runEnd; ++r)
    {
        float sr[run] {}, si[run] {};
        const float* hp = response + ((std::size_t) r * (std::size_t) numPartitions + 1) * 2 * run;
        const float* xs = history + (std::size_t) r * (std::size_t) numSlots * 2 * run;
        int slot = first;
        for (int i = 0; i < count; ++i, hp += 2 * run)
        {
            const float* xp = xs + (std::size_t) slot * 2 * run;
            for (int k = 0; k < run; ++k)
            {
                const float xr = xp[k], xi = xp[run + k], hr = hp[k], hi = hp[run + k];
                sr[k] += xr * hr - xi * hi;
                si[k] += xr * hi + xi * hr;
            }
            slot += step;
            if (slot >= numSlots)
                slot -= numSlots;
        }
        for (int k = 0; k < run; ++k)
        {
            accRe[r * run + k] = sr[k];
            accIm[r * run + k] = si[k];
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

ZnPartitionedConvolution::ZnPartitionedConvolution (const juce::AudioBuffer<float>& response, int maxBlock)
    : responseLength_ (std::max (1, response.getNumSamples())),
      blockSize_ (blockSizeFor (maxBlock)),
      tailBlock_ (tailBlockFor (responseLength_, blockSize_)),
      headLength_ (tailBlock_ > 0 ? 2 * tailBlock_ : responseLength_),
      fftSize_ (fftSizeFor (blockSize_)),
      partitionLength_ (fftSize_ - blockSize_),
      numBins_ (fftSize_ / 2 + 1),
      binStride_ ((numBins_ + runLength - 1) / runLength * runLength),
      numRuns_ (binStride_ / runLength),
      numPartitions_ (headLength_ / partitionLength_ + 1),
      historyStep_ (partitionLength_ / blockSize_),
      numHistory_ (numPartitions_ * historyStep_),
      runsPerUnit_ (runsPerUnitFor (numPartitions_, numRuns_)),
      runUnits_ ((numRuns_ + runsPerUnit_ - 1) / runsPerUnit_),
      fft_ (juce::roundToInt (std::log2 (fftSize_)))
{
    const int responseChannels = std::clamp (response.getNumChannels(), 1, maxChannels);
    const std::size_t spectrum = 2 * (std::size_t) binStride_;
    const std::size_t perResponse = ((std::size_t) numPartitions_ + 1) * spectrum;
    const std::size_t perChannel = (std::size_t) fftSize_ + (std::size_t) partitionLength_ + spectrum + (std::size_t) numHistory_ * spectrum;
    const std::size_t total = (std::size_t) responseChannels * perResponse + maxChannels * perChannel + 2 * spectrum + (std::size_t) fftSize_;
    // Uninitialised: every part is written before it is read (see reset and formTail).
    memory_ = ZnAlignedFloats::allocate (total);

    float* p = memory_.get();
    float* responseSpectra = p;
    p += (std::size_t) responseChannels * perResponse;
    for (auto& c : channels_)
    {
        c.input = p;
        c.overlap = c.input + fftSize_;
        c.tail = c.overlap + partitionLength_;
        c.history = c.tail + spectrum;
        p = c.history + (std::size_t) numHistory_ * spectrum;
    }
    current_ = p;
    spectrum_ = current_ + spectrum;
    output_ = spectrum_ + spectrum;
    clearPadding (current_); // the transforms write the bins only

    // The partitions' spectra, scaled by 1 / fftSize for the unscaled inverse transform: the first
    // in plain split form, all of them in runs.
    const float scale = 1.0f / (float) fftSize_;
    const float unit = 1.0f; // no samples: a unit sample, as prepareResponse gives
    for (int ch = 0; ch < maxChannels; ++ch)
    {
        auto& c = channels_[ch];
        c.first = responseSpectra + (std::size_t) std::min (ch, responseChannels - 1) * perResponse;
        c.response = c.first + spectrum;
        if (ch >= responseChannels)
            continue;
        const float* samples = response.getNumSamples() > 0 ? response.getReadPointer (ch) : &unit;
        for (int i = 0; i < numPartitions_; ++i)
        {
            const int start = i * partitionLength_;
            const int count = std::max (0, std::min (partitionLength_, headLength_ - start));
            std::copy (samples + start, samples + start + count, output_);
            std::fill (output_ + count, output_ + fftSize_, 0.0f);
            fft_.forward (output_, current_, current_ + binStride_);
            for (int k = 0; k < numBins_; ++k)
            {
                current_[k] *= scale;
                current_[binStride_ + k] *= scale;
            }
            if (i == 0)
                std::copy (current_, current_ + spectrum, c.first);
            toRuns (current_, c.response, numPartitions_, i);
        }
    }
    for (auto& c : channels_)
        std::fill (c.input + blockSize_, c.input + fftSize_, 0.0f); // the zero padding stays

    if (tailBlock_ > 0)
    {
        const int tailLength = responseLength_ - headLength_;
        juce::AudioBuffer<float> tail (responseChannels, tailLength);
        for (int ch = 0; ch < responseChannels; ++ch)
            tail.copyFrom (ch, 0, response, ch, headLength_, tailLength);
        tail_ = std::make_unique<ZnPartitionedConvolution> (tail, tailBlock_);
        tailIn_.resize ((std::size_t) maxChannels * (std::size_t) tailBlock_);
        tailOut_.resize (2 * (std::size_t) maxChannels * (std::size_t) tailBlock_);
    }
    reset();
}

void ZnPartitionedConvolution::toRuns (const float* spectrum, float* runs, int count, int index) const noexcept
{
    for (int r = 0; r < numRuns_; ++r)
    {
        float* to = runs + ((std::size_t) r * (std::size_t) count + (std::size_t) index) * 2 * runLength;
        std::copy (spectrum + r * runLength, spectrum + (r + 1) * runLength, to);
        std::copy (spectrum + binStride_ + r * runLength, spectrum + binStride_ + (r + 1) * runLength, to + runLength);
    }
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
    job_.active = false; // a block in work is dropped
    if (tail_ != nullptr)
    {
        tail_->reset();
        std::fill (tailOut_.begin(), tailOut_.end(), 0.0f);
        tailPosition_ = 0;
        playing_ = 0;
    }
}

void ZnPartitionedConvolution::tailBounds (int& first, int& last) const noexcept
{
    // Partition i meets the block i x historyStep_ blocks back; slots not written since the reset
    // hold no input and are skipped.
    last = std::min (numPartitions_ - 1, blocksDone_ / historyStep_);
    first = currentSlot_ + historyStep_ < numHistory_ ? currentSlot_ + historyStep_ : currentSlot_ + historyStep_ - numHistory_;
}

void ZnPartitionedConvolution::sumRuns (Channel& c, int first, int last, int runBegin, int runEnd) noexcept
{
    float* accRe = c.tail;
    float* accIm = c.tail + binStride_;
    if (last < 1)
    {
        std::fill (accRe + runBegin * runLength, accRe + runEnd * runLength, 0.0f);
        std::fill (accIm + runBegin * runLength, accIm + runEnd * runLength, 0.0f);
        return;
    }
    sumProductsKernel (c.history, numHistory_, first, historyStep_, c.response, numPartitions_, last, runBegin, runEnd, accRe, accIm);
}

void ZnPartitionedConvolution::formTail (Channel& c) noexcept
{
    int first = 0, last = 0;
    tailBounds (first, last);
    sumRuns (c, first, last, 0, numRuns_);
}

void ZnPartitionedConvolution::transformBack (Channel& c, float* out, int position, int count, bool add) noexcept
{
    // The current block's spectrum times the first partition, plus the older blocks' sum.
    std::copy (c.tail, c.tail + numBins_, spectrum_);
    std::copy (c.tail + binStride_, c.tail + binStride_ + numBins_, spectrum_ + binStride_);
    multiplyAdd (current_, current_ + binStride_, c.first, c.first + binStride_, spectrum_, spectrum_ + binStride_, numBins_);
    fft_.inverse (spectrum_, spectrum_ + binStride_, output_);

    if (add)
        for (int i = 0; i < count; ++i)
            out[i] += output_[position + i] + c.overlap[position + i];
    else
        for (int i = 0; i < count; ++i)
            out[i] = output_[position + i] + c.overlap[position + i];
}

void ZnPartitionedConvolution::completeBlock (Channel& c) noexcept
{
    // The whole block's spectrum goes into the delay line for the blocks to come.
    toRuns (current_, c.history, numHistory_, currentSlot_);
    std::fill (c.input, c.input + blockSize_, 0.0f);
    // What this block leaves for the following ones, added to what earlier blocks left.
    const int carried = fftSize_ - 2 * blockSize_;
    for (int i = 0; i < carried; ++i)
        c.overlap[i] = output_[blockSize_ + i] + c.overlap[blockSize_ + i];
    std::copy (output_ + blockSize_ + carried, output_ + fftSize_, c.overlap + carried);
}

void ZnPartitionedConvolution::nextBlock() noexcept
{
    position_ = 0;
    currentSlot_ = currentSlot_ > 0 ? currentSlot_ - 1 : numHistory_ - 1;
    blocksDone_ = std::min (blocksDone_ + 1, numHistory_);
}

void ZnPartitionedConvolution::processChunk (Channel& c, const float* in, float* out, int count, bool blockComplete) noexcept
{
    std::copy (in, in + count, c.input + position_);
    fft_.forward (c.input, current_, current_ + binStride_);
    if (position_ == 0)
        formTail (c);
    transformBack (c, out, position_, count, false);
    if (blockComplete)
        completeBlock (c);
}

void ZnPartitionedConvolution::startJob (const float* const* in, float* const* out, int numChannels) noexcept
{
    advanceJob (1, 1); // the previous block's work, should any be left
    const int channels = std::clamp (numChannels, 0, maxChannels);
    for (int ch = 0; ch < channels; ++ch)
    {
        job_.out[ch] = out[ch];
        std::copy (in[ch], in[ch] + blockSize_, channels_[ch].input);
    }
    if (tail_ != nullptr)
    {
        // The output starts as this engine's tail's part in it, and the block joins the tail's.
        for (int ch = 0; ch < channels; ++ch)
        {
            std::copy (tailOutput (playing_, ch) + tailPosition_, tailOutput (playing_, ch) + tailPosition_ + blockSize_, out[ch]);
            std::copy (in[ch], in[ch] + blockSize_, tailInput (ch) + tailPosition_);
        }
        tailPosition_ += blockSize_;
        if (tailPosition_ == tailBlock_)
            switchTailBlock (channels);
        job_.slice = tailPosition_ / blockSize_;
    }
    else
        for (int ch = 0; ch < channels; ++ch)
            std::fill (out[ch], out[ch] + blockSize_, 0.0f);
    tailBounds (job_.first, job_.last);
    job_.channels = channels;
    job_.units = channels * (runUnits_ + 2);
    job_.done = 0;
    job_.active = true;
}

void ZnPartitionedConvolution::advanceJob (juce::int64 done, juce::int64 total) noexcept
{
    if (! job_.active)
        return;
    const auto target = std::min<juce::int64> (job_.units, (done * job_.units + total - 1) / total);
    while (job_.done < target)
        runUnit (job_.done++);
    // This engine's tail spreads its work over the blocks of this engine that its block spans.
    if (tail_ != nullptr)
        tail_->advanceJob ((juce::int64) job_.slice * total + done, (juce::int64) (tailBlock_ / blockSize_) * total);
    if (done >= total)
        job_.active = false;
}

void ZnPartitionedConvolution::runUnit (int unit) noexcept
{
    // Per channel: the sum in runUnits_ slices, the forward transform, the rest of the block.
    const int perChannel = runUnits_ + 2;
    const int ch = unit / perChannel;
    const int step = unit % perChannel;
    auto& c = channels_[ch];
    if (step < runUnits_)
        sumRuns (c, job_.first, job_.last, step * runsPerUnit_, std::min (numRuns_, (step + 1) * runsPerUnit_));
    else if (step == runUnits_)
        fft_.forward (c.input, current_, current_ + binStride_);
    else
    {
        transformBack (c, job_.out[ch], 0, blockSize_, true);
        completeBlock (c);
    }
    if (unit == job_.units - 1)
        nextBlock();
}

void ZnPartitionedConvolution::switchTailBlock (int numChannels) noexcept
{
    tail_->advanceJob (1, 1);
    playing_ = 1 - playing_;
    const int channels = std::clamp (numChannels, 0, maxChannels);
    const float* blockIn[maxChannels] {};
    float* blockOut[maxChannels] {};
    for (int ch = 0; ch < channels; ++ch)
    {
        blockIn[ch] = tailInput (ch);
        blockOut[ch] = tailOutput (1 - playing_, ch);
    }
    tail_->startJob (blockIn, blockOut, channels);
    tailPosition_ = 0;
}

void ZnPartitionedConvolution::process (const float* const* in, float* const* out, int numChannels, int numSamples) noexcept
{
    if (tail_ == nullptr)
    {
        processHead (in, out, numChannels, numSamples);
        return;
    }
    // The tail's output for the block before the previous one is added to this one's head, while
    // this block's input is gathered for the tail and the previous block's tail work is done in
    // shares.
    const int channels = std::clamp (numChannels, 0, maxChannels);
    for (int done = 0; done < numSamples;)
    {
        const int count = std::min (numSamples - done, tailBlock_ - tailPosition_);
        const float* chunkIn[maxChannels] {};
        float* chunkOut[maxChannels] {};
        for (int ch = 0; ch < channels; ++ch)
        {
            std::copy (in[ch] + done, in[ch] + done + count, tailInput (ch) + tailPosition_); // before out overwrites it
            chunkIn[ch] = in[ch] + done;
            chunkOut[ch] = out[ch] + done;
        }
        processHead (chunkIn, chunkOut, channels, count);
        for (int ch = 0; ch < channels; ++ch)
            juce::FloatVectorOperations::add (chunkOut[ch], tailOutput (playing_, ch) + tailPosition_, count);
        tailPosition_ += count;
        if (tailPosition_ == tailBlock_)
            switchTailBlock (channels);
        else
            tail_->advanceJob (tailPosition_, tailBlock_);
        done += count;
    }
}

void ZnPartitionedConvolution::processHead (const float* const* in, float* const* out, int numChannels, int numSamples) noexcept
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
            nextBlock();
        done += count;
    }
}
