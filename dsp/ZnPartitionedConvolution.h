#pragma once

#include "dsp/ZnRealFFT.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstddef>
#include <memory>
#include <vector>

/** A zero-latency, uniformly partitioned FFT convolution of one or two channels with a fixed
    response (an engine: built for one response and one largest block size).

    Structure: the partition is the block size B (the largest block rounded up to a power of two,
    at least 16); the FFT has 2B points (4B for B up to 128, the response then being cut in
    partitions of 3B). Every call runs the input received so far in the current block through the
    FFT, multiplies it by the first partition's spectrum and adds the sum, formed once per block, of
    the older input blocks' spectra (a frequency-domain delay line) times the later partitions; the
    output is overlap-added. So the output of a sample is ready in the call that brings it, for
    any block size up to B, and equals the direct convolution up to FFT rounding.

    Long responses: past three tail blocks of T = tailFactor x B samples (while T fits
    maxBlockSize), the response's tail goes to an inner engine of partition T, fed whole blocks of
    T samples: the first 2T samples of the response run here. The input's block k is gathered
    while it plays; the inner engine's work on it is spread over the T samples that follow, a
    share at every call in proportion to the samples it brings, and its output is due T samples
    after that, when block k + 2 begins. So the output stays at zero latency, the tail costs large
    transforms and few spectral products per sample, and no call does more than its share of the
    tail's work (plus one unit of it: a transform or a slice of the sum over the partitions),
    however long the response. An inner engine runs its own inner engine the same way, its share
    counted in its own blocks.

    Memory: one contiguous allocation per engine holds the response spectra, the delay line and
    the working buffers; nothing in it is cleared that is written before it is read (the delay
    line's slots are read only once written since the last reset). The spectra of the partitions
    and of the delay line are padded with zeros to whole runs of runLength bins and stored run by
    run: a run of every slot, then the next run, so that the sum over the partitions reads two
    streams in order and keeps its sums in registers.

    Threads: construction and `prepareResponse` allocate (control side); `process` and `reset`
    allocate nothing and take no lock (audio thread), and must not run concurrently. */
class ZnPartitionedConvolution
{
public:
    static constexpr int maxChannels = 2;
    static constexpr int maxBlockSize = 32768;
    /** Spectra are stored in runs of this many bins (see the class notes). */
    static constexpr int runLength = 16;
    /** The tail's partition in blocks of this engine (see the class notes). */
    static constexpr int tailFactor = 16;

    /** response: 1 or 2 channels of at least one sample (a mono response serves both channels),
        already prepared (see prepareResponse). maxBlock: the largest block `process` will be
        given, clamped to [1, maxBlockSize]. */
    ZnPartitionedConvolution (const juce::AudioBuffer<float>& response, int maxBlock);
    ~ZnPartitionedConvolution();

    ZnPartitionedConvolution (const ZnPartitionedConvolution&) = delete;
    ZnPartitionedConvolution& operator= (const ZnPartitionedConvolution&) = delete;

    /** A response as this engine expects it from the samples of a response at responseRate, for
        an engine at rate: at most two channels (none gives a single unit sample), resampled with
        `juce::ResamplingAudioSource` to round (length x rate / responseRate) samples when the rates
        differ, then scaled so that the larger channel energy is 1/64 (a response of energy below
        1e-8 is left as it is). Control side: allocates. */
    static juce::AudioBuffer<float> prepareResponse (const juce::AudioBuffer<float>& response, double responseRate, double rate);

    /** Audio thread: clears the state (the input history, the overlap, the block in progress). */
    void reset() noexcept;

    /** Audio thread: convolves numSamples (any count) of in[0 .. numChannels) into out, channel by
        channel (numChannels 1 or 2). in and out may be the same arrays. */
    void process (const float* const* in, float* const* out, int numChannels, int numSamples) noexcept;

    /** The response's length in samples (after preparation). */
    int getResponseLength() const noexcept { return responseLength_; }
    /** The partition B: blocks up to it run at zero latency. */
    int getPartitionSize() const noexcept { return blockSize_; }

private:
    struct Channel
    {
        float* input;    // fftSize: the block in progress, zeros after it
        float* overlap;  // fftSize - blockSize: the later blocks' part of earlier blocks' output
        float* tail;     // 2 x binStride: the older blocks' contribution to the current block
        float* history;  // numHistory x 2 x binStride in runs: spectra of past blocks (delay line)
        float* first;    // 2 x binStride: the first partition's spectrum / fftSize, split form
        float* response; // numPartitions x 2 x binStride in runs: the partitions' spectra / fftSize
    };

    /** Copies a split-form spectrum into place index of count spectra stored in runs. */
    void toRuns (const float* spectrum, float* runs, int count, int index) const noexcept;
    /** Zeros the bins past Nyquist of a spectrum (its padding up to binStride_). */
    void clearPadding (float* spectrum) const noexcept;
    void formTail (Channel& c) noexcept;
    void processChunk (Channel& c, const float* in, float* out, int count, bool blockComplete) noexcept;

    void processHead (const float* const* in, float* const* out, int numChannels, int numSamples) noexcept;

    // Steps of a block: the sum over the older blocks' spectra, for a range of runs (the partition
    // bounds first and last as formTail reckons them); the current spectrum times the first
    // partition and the inverse transform, into out from position (added when add is set); the
    // block's spectrum into the delay line and its overlap kept; the next block's slot.
    void sumRuns (Channel& c, int first, int last, int runBegin, int runEnd) noexcept;
    void tailBounds (int& first, int& last) const noexcept;
    void transformBack (Channel& c, float* out, int position, int count, bool add) noexcept;
    void completeBlock (Channel& c) noexcept;
    void nextBlock() noexcept;

    // As an inner engine: a whole block of blockSize_ samples given by startJob, whose output is
    // written to out as its work is done in units by advanceJob (done of total: the share of the
    // time the parent has until the output is due).
    void startJob (const float* const* in, float* const* out, int numChannels) noexcept;
    void advanceJob (juce::int64 done, juce::int64 total) noexcept;
    void runUnit (int unit) noexcept;
    /** The tail's block is gathered: its previous block's work is completed, its output plays
        from now, and the work on the new block begins. */
    void switchTailBlock (int numChannels) noexcept;

    const int responseLength_;
    const int blockSize_, tailBlock_, headLength_, fftSize_, partitionLength_, numBins_, binStride_, numRuns_;
    const int numPartitions_, historyStep_, numHistory_;
    const int runsPerUnit_, runUnits_; // the sum over the partitions in units of at most runsPerUnit_ runs
    ZnRealFFT fft_;
    ZnAlignedFloats::Pointer memory_;
    Channel channels_[maxChannels];
    float* current_;  // 2 x binStride: the block in progress's spectrum
    float* spectrum_; // 2 x binStride
    float* output_;   // fftSize
    int position_ = 0;       // samples of the current block received
    int currentSlot_ = 0;    // history slot of the current block
    int blocksDone_ = 0;     // whole blocks since the reset, at most numHistory_

    /** The block in work when this engine is an inner one. */
    struct Job
    {
        float* out[maxChannels] {};
        int channels = 0;
        int units = 0, done = 0;
        int first = 0, last = 0; // the partitions the sum covers (see tailBounds)
        int slice = 0;           // this block's place in the block of this engine's own tail
        bool active = false;
    } job_;

    // The response past headLength_ (none when it is short): the block of tailBlock_ samples being
    // gathered for it, and its outputs: the one playing and the one its work is writing.
    std::unique_ptr<ZnPartitionedConvolution> tail_;
    std::vector<float> tailIn_;  // maxChannels x tailBlock_
    std::vector<float> tailOut_; // 2 x maxChannels x tailBlock_
    int tailPosition_ = 0;       // samples of the tail's block gathered
    int playing_ = 0;            // which of the two outputs plays
    float* tailInput (int ch) noexcept { return tailIn_.data() + (std::size_t) ch * (std::size_t) tailBlock_; }
    float* tailOutput (int which, int ch) noexcept
    {
        return tailOut_.data() + ((std::size_t) which * maxChannels + (std::size_t) ch) * (std::size_t) tailBlock_;
    }
};
