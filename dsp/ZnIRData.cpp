/*
 * Holds a stereo impulse response behind a stretch of silence (the pre-delay space) and derives
 * processed copies from it: one shaped by room size, one per shelf filter. The passes chain: the
 * unshelved form feeds the first shelf, and that shelf's output feeds the second. Two applied
 * flags and lastShelf record which buffer holds the finished result, and readers pick it from
 * them. A new room size rewrites the sized form only, so active shelves must be run again
 * afterwards to pick it up.
 */
#include "dsp/ZnIRData.h"

#include <algorithm>
#include <cmath>

ZnIRData::ZnIRData (int space) : preDelaySpace (std::max (0, space))
{
}

// Shares the decoded samples without copying them. The buffer must already contain the pre-delay
// space, with at least one sample after it; otherwise the response stays empty.
ZnIRData::ZnIRData (std::shared_ptr<const juce::AudioBuffer<float>> decoded, float rate, int space) : ZnIRData (space)
{
    if (decoded == nullptr || decoded->getNumChannels() != 2 || decoded->getNumSamples() <= preDelaySpace || ! (rate > 0.0f))
        return;
    sharedRaw_ = std::move (decoded);
    // The const_cast only satisfies the buffer's interface: the samples may have other holders, so
    // nothing may write through rawIR. Keeping sharedRaw_ keeps the memory alive while rawIR
    // refers to it.
    for (int ch = 0; ch < 2; ++ch)
        rawChannels_[ch] = const_cast<float*> (sharedRaw_->getReadPointer (ch));
    rawIR.setDataToReferTo (rawChannels_, 2, sharedRaw_->getNumSamples());
    sampleRate = rate;
}

ZnIRData::ZnIRData (const char* data, int numBytes, int space) : ZnIRData (space)
{
    if (data == nullptr || numBytes <= 0)
        return;
    // The stream reads the caller's bytes in place. They need to last only for this constructor,
    // because init copies the frames into its own buffer.
    juce::MemoryInputStream stream (data, (size_t) numBytes, false);
    init (stream, ZnWavLayout::walk (stream));
}

// Everything is read and checked in a local buffer first, so a refusal leaves the present response
// and its processed forms untouched.
bool ZnIRData::init (juce::InputStream& stream, const ZnWavLayout& layout, juce::String* refusal)
{
    const auto refuse = [refusal] (const juce::String& why)
    {
        if (refusal != nullptr)
            *refusal = why;
        return false;
    };
    if (layout.refusal.isNotEmpty())
        return refuse (layout.refusal);
    // The limit is tested before the count is narrowed to int and used to size a buffer.
    if (layout.frames > maxFrames)
        return refuse (juce::String (layout.frames) + " frames, more than " + juce::String (maxFrames));
    const int length = (int) layout.frames;
    const int total = preDelaySpace + length;
    juce::AudioBuffer<float> raw (2, total); // every sample after the pre-delay space is read
    raw.clear (0, preDelaySpace);
    if (! layout.readFrames (stream, raw.getWritePointer (0, preDelaySpace), raw.getWritePointer (1, preDelaySpace)))
        return refuse ("its data could not be read");
    for (int ch = 0; ch < 2; ++ch)
    {
        const float* s = raw.getReadPointer (ch, preDelaySpace);
        // One NaN or infinity would stay in a recursive filter's state and spoil every sample
        // after it.
        if (! std::all_of (s, s + length, [] (float x) { return std::isfinite (x); }))
            return refuse ("samples that are not finite numbers");
    }
    // The new samples move in before the shared buffer is released, so rawIR never refers to freed
    // memory.
    rawIR = std::move (raw);
    sharedRaw_.reset();
    sampleRate = (float) layout.sampleRate;
    for (auto* b : { &lowShelfIR, &highShelfIR, &sizedIR })
        b->setSize (0, 0); // sized again by the first pass that writes it
    // With the flags down, the next shelf pass starts from the unshelved form and not from a
    // buffer just emptied.
    lowShelfApplied = highShelfApplied = false;
    lastShelf = 0;
    return true;
}

// Only the silent stretch is cleared; the rest is undefined until the calling pass fills it.
void ZnIRData::allocateLikeRaw (juce::AudioBuffer<float>& buffer)
{
    if (buffer.getNumChannels() == 2 && buffer.getNumSamples() == rawIR.getNumSamples())
        return;
    buffer.setSize (2, rawIR.getNumSamples());
    buffer.clear (0, std::min (preDelaySpace, rawIR.getNumSamples()));
}

void ZnIRData::setRoomSize (int percent)
{
    roomSize = percent;
    applyRoomSizing();
}

void ZnIRData::applyRoomSizing()
{
    const int n = getLength();
    if (n <= 0)
        return;
    if (roomSize == 100)
    {
        // The sized form is the raw response itself (see unshelved): no copy is kept.
        sizedIR.setSize (0, 0);
        return;
    }
    const float low = 0.063095726f;
    allocateLikeRaw (sizedIR);
    for (int ch = 0; ch < 2; ++ch)
    {
        const float* in = rawIR.getReadPointer (ch, preDelaySpace);
        float* out = sizedIR.getWritePointer (ch, preDelaySpace);
        if (roomSize < 75)
        {
            // L is the part kept near full level, from 5% of the response at size 0 towards all of
            // it at 75. With n = 1000 and size 50, L is 683; later samples are scaled by low and
            // not cut, so the length stays the same.
            int L = (int) ((double) n * (0.05 + 0.95 * (double) roomSize / 75.0));
            // The cap is applied after the minimum, so n = 2 gives L = 1, and the step below then
            // avoids dividing by zero.
            L = std::max (L, 2);
            if (L >= n)
                L = n - 1;
            float g = 1.0f;
            const float step = L > 1 ? low / (float) (L - 1) : 0.0f;
            for (int k = 0; k < n; ++k)
            {
                out[k] = in[k] * (k < L ? g : low);
                g += step;
            }
        }
        else
        {
            const bool above = roomSize > 100;
            const float c = above ? 3.981072f : low, d = above ? 50.0f : 25.0f;
            // Above 100 the tail is lifted: at 150 the gain reaches about 4.98 on the last sample,
            // at 125 about 2.99. A single-sample response gets no ramp.
            const float t = n > 1 ? (float) std::abs (roomSize - 100) * c / d / (float) (n - 1) : 0.0f;
            float g = 1.0f;
            for (int k = 0; k < n; ++k)
            {
                out[k] = in[k] * g;
                g += t;
            }
        }
    }
}

void ZnIRData::runShelf (BiquadFilter* filter, const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& target)
{
    if (filter == nullptr)
        return;
    // Clearing the history makes each pass start from silence, so the same source gives the same
    // result.
    filter->reset();
    const int n = getLength();
    if (n <= 0)
        return;
    allocateLikeRaw (target);
    // A source that does not match gives silence, since the loop below would otherwise read beyond
    // its channels or samples.
    if (source.getNumChannels() != filter->getNumChannels() || source.getNumSamples() != rawIR.getNumSamples())
    {
        target.clear();
        return;
    }
    for (int ch = 0; ch < source.getNumChannels() && ch < target.getNumChannels(); ++ch)
        filter->process (ch, source.getReadPointer (ch, preDelaySpace), target.getWritePointer (ch, preDelaySpace), n);
}

void ZnIRData::applyLSFilter (BiquadFilter* lowShelf)
{
    // If the other shelf is applied, its output is the source, so this buffer then carries both.
    // The caller records that order in lastShelf.
    runShelf (lowShelf, highShelfApplied ? highShelfIR : unshelved(), lowShelfIR);
    lowShelfApplied = true;
}

void ZnIRData::applyHSFilter (BiquadFilter* highShelf)
{
    runShelf (highShelf, lowShelfApplied ? lowShelfIR : unshelved(), highShelfIR);
    highShelfApplied = true;
}

// Moves from the shelves now applied to those wanted, with as few passes as the buffers allow.
// lastShelf is set only when both are on: 2 means the low shelf ran last, 3 the high shelf.
void ZnIRData::setFilterStatus (BiquadFilter* ls, bool lowOn, BiquadFilter* hs, bool highOn)
{
    const auto LS = [&] { applyLSFilter (ls); };
    const auto HS = [&] { applyHSFilter (hs); };
    const auto clearLS = [&] { lowShelfApplied = false; };
    const auto clearHS = [&] { highShelfApplied = false; };
    const bool low = lowShelfApplied, high = highShelfApplied;

    if (! low && ! high)
    {
        if (lowOn && highOn) { LS(); HS(); lastShelf = 3; }
        else if (lowOn) LS();
        else if (highOn) HS();
    }
    else if (low && ! high)
    {
        // When the high shelf replaces the low one, the low flag must drop first, or the new pass
        // would filter the low shelf's output.
        if (lowOn && highOn) { HS(); lastShelf = 3; }
        else if (lowOn) setFilterCoeff (ls, hs, true);
        else if (highOn) { clearLS(); HS(); }
        else clearLS();
    }
    else if (! low && high)
    {
        if (lowOn && highOn) { LS(); lastShelf = 2; }
        else if (highOn) setFilterCoeff (ls, hs, false);
        else if (lowOn) { clearHS(); LS(); }
        else clearHS();
    }
    else
    {
        // Keeping both rebuilds from the unshelved form, since running one over the other's
        // combined output would apply a shelf twice. Keeping one needs a pass only if its buffer
        // was written last and so contains both; with lastShelf 3 the low buffer already holds the
        // low shelf alone.
        if (lowOn && highOn) { clearLS(); clearHS(); LS(); HS(); lastShelf = 3; }
        else if (lowOn) { clearHS(); if (lastShelf == 2) LS(); }
        else if (highOn) { clearLS(); if (lastShelf == 3) HS(); }
        else { clearLS(); clearHS(); }
    }
}

// Brings the buffers up to date after one shelf's coefficients change. A shelf that is not applied
// needs no work.
void ZnIRData::setFilterCoeff (BiquadFilter* ls, BiquadFilter* hs, bool lowChanged)
{
    const bool low = lowShelfApplied, high = highShelfApplied;
    if (low && high)
    {
        if (lowChanged)
        {
            // If the changed shelf ran last, its input is still valid and one pass is enough.
            // Otherwise the chain is rebuilt with it last, so further changes to the same shelf
            // cost one pass each.
            if (lastShelf == 2)
                applyLSFilter (ls);
            else
            {
                // Both flags drop so that the high shelf reads the unshelved form, not the low
                // buffer made with the old coefficients.
                lowShelfApplied = highShelfApplied = false;
                applyHSFilter (hs);
                applyLSFilter (ls);
                lastShelf = 2;
            }
        }
        else
        {
            if (lastShelf == 3)
                applyHSFilter (hs);
            else
            {
                lowShelfApplied = highShelfApplied = false;
                applyLSFilter (ls);
                applyHSFilter (hs);
                lastShelf = 3;
            }
        }
    }
    else if (low && lowChanged)
        applyLSFilter (ls);
    else if (high && ! lowChanged)
        applyHSFilter (hs);
}

const juce::AudioBuffer<float>& ZnIRData::currentBuffer() const noexcept
{
    const auto& chosen = chosenBuffer();
    // A processed form not written since init (a pass still to come) reads as the raw response.
    return chosen.getNumSamples() == rawIR.getNumSamples() ? chosen : rawIR;
}

const juce::AudioBuffer<float>& ZnIRData::chosenBuffer() const noexcept
{
    if (! lowShelfApplied && ! highShelfApplied)
        return unshelved();
    if (lowShelfApplied && ! highShelfApplied)
        return lowShelfIR;
    if (! lowShelfApplied)
        return highShelfIR;
    switch (lastShelf)
    {
        case 2: return lowShelfIR;
        case 3: return highShelfIR;
        case 1: return sizedIR;
        default: return rawIR;
    }
}

// Gives a view into the current buffer, not a copy, so it must not be used after a later pass
// resizes that buffer or init replaces it.
void ZnIRData::getProcessedAudioBuffer (juce::AudioBuffer<float>& view, int startSample)
{
    auto& b = const_cast<juce::AudioBuffer<float>&> (currentBuffer());
    // A start inside the silence shortens the pre-delay: with a space of 4410, starting at 4000
    // leaves 410 silent samples. A start past the end gives an empty view.
    const int start = std::min (std::max (startSample, 0), b.getNumSamples());
    const int channels = std::min (2, b.getNumChannels());
    for (int ch = 0; ch < channels; ++ch)
        viewChannels_[ch] = b.getWritePointer (ch, start);
    view.setDataToReferTo (viewChannels_, channels, b.getNumSamples() - start);
}
