#pragma once

#include "dsp/ZnPartitionedConvolution.h"

#include <atomic>
#include <memory>
#include <vector>

/** Hands convolution engines built on the control side to the audio thread, and crossfades from
    the engine in use to a new one.

    The control side builds an engine and `post`s it; the audio thread takes it up at the start of
    its next block (`beginBlock`) through an atomic pointer: no lock, no allocation, no freeing
    there. A crossfading take-up keeps the old engine running, with its state, and mixes the two
    linearly over 50 ms (old x g + new x (1 - g), g stepping from 1 to 0); a further engine waits
    until that fade is over. The old engine then goes back to the control side, which frees it at
    its next `post` or `collectRetired` (or at destruction).

    Threads: `prepare`, `post`, `collectRetired`, `getLatestResponseLength` and the destructor on
    the control side (`prepare` only while the audio thread is not processing); `beginBlock`,
    `process`, `reset` and the getters marked so on the audio thread. */
class ZnConvolutionHandOver
{
public:
    ZnConvolutionHandOver() = default;
    ~ZnConvolutionHandOver();

    ZnConvolutionHandOver (const ZnConvolutionHandOver&) = delete;
    ZnConvolutionHandOver& operator= (const ZnConvolutionHandOver&) = delete;

    /** Control side: the fade's length, floor (0.05 x sampleRate) samples, and a scratch buffer for
        blocks of up to maxBlock samples (allocates). */
    void prepare (double sampleRate, int maxBlock);

    /** Control side: hands engine over for the audio thread's next block, to be crossfaded in
        from the engine in use when crossfade is set and one is in use, otherwise to replace it at
        once. An engine posted before and not taken up yet is freed instead of it. Null is ignored. */
    void post (std::unique_ptr<ZnPartitionedConvolution> engine, bool crossfade);
    /** Control side: frees the engines the audio thread has let go. */
    void collectRetired();
    /** Control side: the response length of the engine posted last (0 before any). */
    int getLatestResponseLength() const noexcept { return latestLength_.load (std::memory_order_relaxed); }

    /** Audio thread, at the start of a block: takes up a posted engine. With allowFade false (over
        silence) a running fade ends at once and a posted engine replaces the one in use. */
    void beginBlock (bool allowFade) noexcept;
    /** Audio thread: numSamples (up to the prepared block) of numChannels (1 or 2) through the
        engine in use (and the old one during a fade) into out; zeros without an engine. */
    void process (const float* const* in, float* const* out, int numChannels, int numSamples) noexcept;
    /** Audio thread: clears the state of the engine in use and ends a fade. */
    void reset() noexcept;
    /** Audio thread: the longest response among the engines in use (0 without one). */
    int getTailLength() const noexcept;
    /** Audio thread: the response length of the engine in use (0 without one). */
    int getCurrentResponseLength() const noexcept { return current_ != nullptr ? current_->engine->getResponseLength() : 0; }
    bool isFading() const noexcept { return previous_ != nullptr; }

private:
    struct Node
    {
        std::unique_ptr<ZnPartitionedConvolution> engine;
        bool crossfade = false;
        Node* next = nullptr; // in the retired list
    };

    void retire (Node* node) noexcept;
    static void freeList (Node* node) noexcept;

    std::atomic<Node*> pending_ { nullptr };
    std::atomic<Node*> retired_ { nullptr };
    std::atomic<int> latestLength_ { 0 };
    std::atomic<int> fadeSteps_ { 0 };
    // Audio thread.
    Node* current_ = nullptr;
    Node* previous_ = nullptr;
    float gain_ = 1.0f, step_ = 0.0f; // the old engine's gain during a fade
    int countdown_ = 0;
    std::vector<float> scratch_, gains_;
};
