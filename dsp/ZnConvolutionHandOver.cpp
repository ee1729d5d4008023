/*
 * Swaps convolution engines under running audio without a lock. post leaves an engine in a single
 * atomic slot; beginBlock makes it current and, for a crossfade, keeps the old one as previous;
 * process mixes the two until the countdown ends. Engines the audio thread drops go onto a retired
 * list, which the control side frees. prepare has to come first, since it sizes the fade and the
 * buffers, and beginBlock goes before process.
 */
#include "dsp/ZnConvolutionHandOver.h"

#include <algorithm>
#include <cmath>
#include <utility>

ZnConvolutionHandOver::~ZnConvolutionHandOver()
{
    collectRetired();
    delete pending_.exchange (nullptr);
    delete previous_;
    delete current_;
}

void ZnConvolutionHandOver::prepare (double sampleRate, int maxBlock)
{
    // The fade lasts 50 ms, 2400 samples at 48 kHz.
    fadeSteps_.store ((int) std::floor (0.05 * sampleRate));
    const auto size = (std::size_t) std::max (maxBlock, 1);
    scratch_.resize (ZnPartitionedConvolution::maxChannels * size);
    gains_.resize (size);
}

void ZnConvolutionHandOver::freeList (Node* node) noexcept
{
    // exchange moves node on to its successor before the old node is deleted, because the link
    // lives inside that node.
    while (node != nullptr)
        delete std::exchange (node, node->next);
}

void ZnConvolutionHandOver::collectRetired()
{
    // Acquire pairs with the release in retire, so the links and engines of the whole list are
    // visible here.
    freeList (retired_.exchange (nullptr, std::memory_order_acquire));
}

void ZnConvolutionHandOver::post (std::unique_ptr<ZnPartitionedConvolution> engine, bool crossfade)
{
    collectRetired();
    if (engine == nullptr)
        return;
    latestLength_.store (engine->getResponseLength(), std::memory_order_relaxed);
    auto* node = new Node { std::move (engine), crossfade, nullptr };
    // The audio thread only ever empties the slot, so what comes back was never taken up.
    delete pending_.exchange (node, std::memory_order_acq_rel);
}

void ZnConvolutionHandOver::retire (Node* node) noexcept
{
    if (node == nullptr)
        return;
    // A lock-free push: the control side only takes the whole list, so a retry is rare and short.
    node->next = retired_.load (std::memory_order_relaxed);
    // A failed exchange writes the current head into node->next, so the empty body is enough to
    // retry.
    while (! retired_.compare_exchange_weak (node->next, node, std::memory_order_release, std::memory_order_relaxed))
    {
    }
}

void ZnConvolutionHandOver::beginBlock (bool allowFade) noexcept
{
    // Cuts a running fade short: the current engine is heard alone from this block on.
    if (! allowFade && previous_ != nullptr)
    {
        retire (std::exchange (previous_, nullptr));
        countdown_ = 0;
    }
    // During a fade a pending engine waits, and a newer post may still replace it. The relaxed
    // load is only a cheap early exit; the exchange below does the actual taking.
    if (previous_ != nullptr || pending_.load (std::memory_order_relaxed) == nullptr)
        return;
    Node* fresh = pending_.exchange (nullptr, std::memory_order_acq_rel);
    if (fresh == nullptr)
        return;
    const int steps = fadeSteps_.load (std::memory_order_relaxed);
    if (allowFade && fresh->crossfade && current_ != nullptr && steps > 0)
    {
        previous_ = current_;
        gain_ = 1.0f;
        step_ = -1.0f / (float) steps;
        countdown_ = steps;
    }
    else
        retire (current_);
    current_ = fresh;
}

void ZnConvolutionHandOver::process (const float* const* in, float* const* out, int numChannels, int numSamples) noexcept
{
    const int channels = std::clamp (numChannels, 0, ZnPartitionedConvolution::maxChannels);
    // The gain and scratch buffers hold one prepared block, so a call handles no more samples than
    // that.
    const int n = std::min (numSamples, (int) gains_.size());
    if (current_ == nullptr)
    {
        for (int ch = 0; ch < channels; ++ch)
            std::fill (out[ch], out[ch] + n, 0.0f);
        return;
    }
    if (previous_ == nullptr)
    {
        current_->engine->process (in, out, channels, n);
        return;
    }

    float* old[ZnPartitionedConvolution::maxChannels] { scratch_.data(), scratch_.data() + gains_.size() };
    // The old engine runs first and writes to scratch, so it still reads intact input if in and
    // out share buffers.
    previous_->engine->process (in, old, channels, n);
    current_->engine->process (in, out, channels, n);
    // The old engine's gain steps down to exactly 0 at the fade's last sample and stays there.
    for (int i = 0; i < n; ++i)
    {
        // With 4 steps the gains are 0.75, 0.5, 0.25 and 0. The last is set, not summed, so no
        // rounding remains.
        if (countdown_ > 0 && --countdown_ > 0)
            gain_ += step_;
        else
            gain_ = 0.0f;
        gains_[(std::size_t) i] = gain_;
    }
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < n; ++i)
        {
            const float g = gains_[(std::size_t) i];
            out[ch][i] = out[ch][i] * (g * -1.0f + 1.0f) + old[ch][i] * g;
        }
    if (countdown_ == 0)
        retire (std::exchange (previous_, nullptr));
}

void ZnConvolutionHandOver::reset() noexcept
{
    if (current_ != nullptr)
        current_->engine->reset();
    // Any fade is dropped along with its old engine, while a pending engine stays in its slot.
    retire (std::exchange (previous_, nullptr));
    countdown_ = 0;
}

int ZnConvolutionHandOver::getTailLength() const noexcept
{
    // During a fade the old engine still sounds, so the longer response counts.
    return std::max (getCurrentResponseLength(), previous_ != nullptr ? previous_->engine->getResponseLength() : 0);
}
