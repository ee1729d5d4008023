#include "dsp/ZnIRData.h"

#include <cmath>

ZnIRData::ZnIRData (int space) : preDelaySpace (std::max (0, space))
{
}

ZnIRData::ZnIRData (const char* data, int numBytes, int space) : ZnIRData (space)
{
    if (data == nullptr || numBytes <= 0)
        return;
    juce::WavAudioFormat wav;
    auto* stream = new juce::MemoryInputStream (data, (size_t) numBytes, false);
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream, true));
    if (reader != nullptr)
        init (reader.get());
}

bool ZnIRData::init (juce::AudioFormatReader* reader)
{
    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->lengthInSamples > maxFrames || reader->numChannels < 1
        || ! (reader->sampleRate > 0.0))
        return false;
    const int length = (int) reader->lengthInSamples;
    const int total = preDelaySpace + length;
    juce::AudioBuffer<float> raw (2, total);
    raw.clear();
    const bool stereo = reader->numChannels >= 2;
    if (! reader->read (&raw, preDelaySpace, length, 0, true, stereo))
        return false;
    if (! stereo)
        raw.copyFrom (1, preDelaySpace, raw, 0, preDelaySpace, length);
    rawIR = std::move (raw);
    sampleRate = (float) reader->sampleRate;
    for (auto* b : { &lowShelfIR, &highShelfIR, &sizedIR })
    {
        b->setSize (2, total);
        b->clear (0, preDelaySpace);
    }
    lowShelfApplied = highShelfApplied = false;
    lastShelf = 0;
    return true;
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
    const float low = 0.063095726f;
    for (int ch = 0; ch < 2; ++ch)
    {
        const float* in = rawIR.getReadPointer (ch, preDelaySpace);
        float* out = sizedIR.getWritePointer (ch, preDelaySpace);
        if (roomSize == 100)
        {
            std::copy (in, in + n, out);
        }
        else if (roomSize < 75)
        {
            int L = (int) ((double) n * (0.05 + 0.95 * (double) roomSize / 75.0));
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
    filter->reset();
    const int n = getLength();
    if (n <= 0 || source.getNumChannels() != filter->getNumChannels())
        return;
    for (int ch = 0; ch < source.getNumChannels() && ch < target.getNumChannels(); ++ch)
        filter->process (ch, source.getReadPointer (ch, preDelaySpace), target.getWritePointer (ch, preDelaySpace), n);
}

void ZnIRData::applyLSFilter (BiquadFilter* lowShelf)
{
    runShelf (lowShelf, highShelfApplied ? highShelfIR : unshelved(), lowShelfIR);
    lowShelfApplied = true;
}

void ZnIRData::applyHSFilter (BiquadFilter* highShelf)
{
    runShelf (highShelf, lowShelfApplied ? lowShelfIR : unshelved(), highShelfIR);
    highShelfApplied = true;
}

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
        if (lowOn && highOn) { clearLS(); clearHS(); LS(); HS(); lastShelf = 3; }
        else if (lowOn) { clearHS(); if (lastShelf == 2) LS(); }
        else if (highOn) { clearLS(); if (lastShelf == 3) HS(); }
        else { clearLS(); clearHS(); }
    }
}

void ZnIRData::setFilterCoeff (BiquadFilter* ls, BiquadFilter* hs, bool lowChanged)
{
    const bool low = lowShelfApplied, high = highShelfApplied;
    if (low && high)
    {
        if (lowChanged)
        {
            if (lastShelf == 2)
                applyLSFilter (ls);
            else
            {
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

void ZnIRData::getProcessedAudioBuffer (juce::AudioBuffer<float>& view, int startSample)
{
    auto& b = const_cast<juce::AudioBuffer<float>&> (currentBuffer());
    const int start = std::min (std::max (startSample, 0), b.getNumSamples());
    const int channels = std::min (2, b.getNumChannels());
    for (int ch = 0; ch < channels; ++ch)
        viewChannels_[ch] = b.getWritePointer (ch, start);
    view.setDataToReferTo (viewChannels_, channels, b.getNumSamples() - start);
}
