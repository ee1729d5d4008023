#include "dsp/ZnReverbV1.h"

#include "dsp/ZnBuiltInIRs.h"
#include "dsp/ZnWavLayout.h"
#include "foundation/ZnTrace.h"

#include <cmath>
#include <cstring>
#include <limits>

const std::array<float, 5> ZnReverbV1::irGains { 1.9952623f, 3.9810717f, 3.5481339f, 3.1622777f, 1.0f };
const std::array<const char*, 5> ZnReverbV1::irNames { "Room", "Small Hall", "Hall", "Large Hall", "3rd Party" };

namespace
{
const float meterFloor = std::pow (10.0f, -70.0f / 20.0f);
constexpr float reverbMeterRate = 20.0f; // 2205 samples per value at 44.1 kHz
constexpr juce::int64 maxUserFileBytes = 512 * 1024 * 1024;
} // namespace

ZnReverbV1::ZnReverbV1 (EngineStart start)
    : inputL (44100.0f, reverbMeterRate, 4, -70.0f, meterFloor), inputR (44100.0f, reverbMeterRate, 4, -70.0f, meterFloor),
      outputL (44100.0f, reverbMeterRate, 4, -70.0f, meterFloor), outputR (44100.0f, reverbMeterRate, 4, -70.0f, meterFloor),
      engineHeld_ (start == EngineStart::onRelease)
{
    // The built-in responses are made when first used: most instances only ever play one.
    irs_.resize ((size_t) numBuiltIn);
    prepareToPlay (44100.0f, 512);
}

ZnReverbV1::~ZnReverbV1() = default;

void ZnReverbV1::prepareToPlay (float sampleRate, int maxBlock)
{
    if ((double) sampleRate == sampleRate_ && maxBlockSize_ >= maxBlock)
        return;
    workBuffer_.setSize (2, std::max (maxBlock, 1), true, false, false);
    maxBlockSize_ = std::max (maxBlock, 1);
    TORVELL_TRACE_LOG ("prepare to play, sample rate:" + juce::String ((double) sampleRate) + ", max Samples per block:" + juce::String (maxBlock));
    setSampleRate (sampleRate);
}

void ZnReverbV1::designShelves()
{
    bassShelf_.prepare (RBJFilterType::lowShelf, (float) sampleRate_, 160.0f, 0.5f, bassGainDb_);
    trebleShelf_.prepare (RBJFilterType::highShelf, (float) sampleRate_, 5000.0f, 0.5f, trebleGainDb_);
}

int ZnReverbV1::preDelayFor (const ZnIRData& ir) const noexcept
{
    // Counted at the response's own rate, so that the time is the same at every engine rate.
    return std::max (0, (int) std::lround ((double) preDelayMs_ * (double) ir.sampleRate / 1000.0));
}

void ZnReverbV1::setSampleRate (float sampleRate)
{
    fadeOut_.setSampleRate (sampleRate);
    sampleRate_ = sampleRate;
    // Nothing was sent at this rate yet: the first block takes the wet gain as set.
    wetGlide_.setRate (sampleRate_);
    wetGlide_.restart();
    convolution_.prepare (sampleRate_, maxBlockSize_);
    // Beyond the response: a margin of the convolution's block-sized partitions and the 50 ms
    // crossfade between an old and a new engine.
    tailSlack_.store (4 * std::max (16, juce::nextPowerOfTwo (maxBlockSize_)) + (int) std::ceil (0.05 * sampleRate_));
    designShelves();
    // While the engine is held, a built-in response not made yet stays so: the current type may
    // change before the engine is released, and a response is made (and decoded, the first time in
    // the process) only for a type that is used.
    const bool deferred = engineHeld_ && ! isMade (irType_);
    if (auto* current = deferred ? nullptr : responseOf (irType_))
    {
        prepareFromSettings (*current);
        postResponse (irType_, false);
    }
    ready_ = true;
}

void ZnReverbV1::prepareFromSettings (ZnIRData& ir)
{
    preDelaySamples_ = preDelayFor (ir);
    ir.preDelaySamples = preDelaySamples_;
    ir.setRoomSize (roomSize_);
    ir.setFilterStatus (&bassShelf_, bassOn_, &trebleShelf_, trebleOn_);
}

bool ZnReverbV1::isMade (int type) const noexcept
{
    return type >= 0 && type < (int) irs_.size() && irs_[(size_t) type] != nullptr;
}

void ZnReverbV1::releaseEngine()
{
    if (! engineHeld_)
        return;
    engineHeld_ = false;
    // A response whose preparation setSampleRate deferred.
    if (! isMade (irType_))
        if (auto* current = responseOf (irType_))
            prepareFromSettings (*current);
    postResponse (irType_, false);
}

void ZnReverbV1::loadIRToConvolver (int type)
{
    postResponse (type, true);
}

void ZnReverbV1::postResponse (int type, bool crossfade)
{
    auto* response = engineHeld_ && ! isMade (type) ? nullptr : responseOf (type);
    if (response == nullptr)
        return;
    auto& r = *response;
    if (r.isEmpty())
        return;
    publish (type, r);
    if (engineHeld_)
        return;
    const auto& source = r.currentBuffer();
    const int offset = std::max (0, r.preDelaySpace - r.preDelaySamples);
    const int length = source.getNumSamples() - offset;
    if (length <= 0)
        return;
    // The response, rate and block of the engine last posted: a new engine would only repeat it,
    // so it is not built again (a post in place would add no more than a clear state). Compared
    // in place: a restore or a preparation posts the same long response several times.
    if (isPosted (source, offset, length, (double) r.sampleRate))
    {
        if (! crossfade)
            requestReset();
        return;
    }
    juce::AudioBuffer<float> copy (2, length);
    for (int ch = 0; ch < 2; ++ch)
        copy.copyFrom (ch, 0, source, std::min (ch, source.getNumChannels() - 1), offset, length);
    // A response loaded at one rate may pass the longest one at a higher rate: its end is left out.
    if (lengthAtEngineRate (length, r.sampleRate) > ZnIRData::maxFrames)
        copy.setSize (2, (int) std::floor ((double) ZnIRData::maxFrames * (double) r.sampleRate / sampleRate_), true);
    // Both channels alike (a mono file): the engine keeps the spectra of one, which serves both.
    juce::AudioBuffer<float> single;
    const bool mono = std::memcmp (copy.getReadPointer (0), copy.getReadPointer (1), sizeof (float) * (size_t) copy.getNumSamples()) == 0;
    if (mono)
        single.setDataToReferTo (copy.getArrayOfWritePointers(), 1, copy.getNumSamples());
    const auto prepared = ZnPartitionedConvolution::prepareResponse (mono ? single : copy, (double) r.sampleRate, sampleRate_);
    convolution_.post (std::make_unique<ZnPartitionedConvolution> (prepared, maxBlockSize_), crossfade);
    posted_ = { std::move (copy), (double) r.sampleRate, sampleRate_, maxBlockSize_ };
    TORVELL_TRACE_LOG ("load ir:" + juce::String (type) + ", predelay samples:" + juce::String (r.preDelaySamples));
}

juce::int64 ZnReverbV1::lengthAtEngineRate (juce::int64 frames, double rate) const noexcept
{
    const double length = std::ceil ((double) frames * sampleRate_ / rate);
    return length < (double) std::numeric_limits<juce::int64>::max() / 2 ? (juce::int64) length : std::numeric_limits<juce::int64>::max() / 2;
}

ZnIRData* ZnReverbV1::responseOf (int type) const
{
    if (type < 0 || type >= (int) irs_.size())
        return nullptr;
    auto& slot = irs_[(size_t) type];
    if (slot == nullptr && type < numBuiltIn)
        slot = ZnBuiltInIRs::make (type);
    return slot.get();
}

bool ZnReverbV1::isPosted (const juce::AudioBuffer<float>& source, int offset, int length, double responseRate) const noexcept
{
    const auto& p = posted_.response;
    if (posted_.responseRate != responseRate || posted_.engineRate != sampleRate_ || posted_.maxBlock != maxBlockSize_
        || p.getNumChannels() != 2 || p.getNumSamples() != length || source.getNumChannels() < 1)
        return false;
    const auto bytes = sizeof (float) * (size_t) length;
    for (int ch = 0; ch < 2; ++ch)
        if (std::memcmp (p.getReadPointer (ch), source.getReadPointer (std::min (ch, source.getNumChannels() - 1), offset), bytes) != 0)
            return false;
    return true;
}

template <typename Steps>
void ZnReverbV1::reprepare (Steps&& steps)
{
    auto* current = responseOf (irType_);
    if (! ready_ || current == nullptr)
        return;
    steps (*current);
    preparations_.fetch_add (1, std::memory_order_relaxed);
    loadIRToConvolver (irType_);
}

void ZnReverbV1::reprepareCurrent()
{
    // While the engine is held a built-in response not made yet stays so:
    // the release makes and prepares the one then current.
    auto* current = engineHeld_ && ! isMade (irType_) ? nullptr : responseOf (irType_);
    if (current == nullptr)
        return;
    preparations_.fetch_add (1, std::memory_order_relaxed);
    auto& ir = *current;
    preDelaySamples_ = preDelayFor (ir);
    ir.preDelaySamples = preDelaySamples_;
    ir.setRoomSize (roomSize_);
    ir.lowShelfApplied = ir.highShelfApplied = false;
    ir.setFilterStatus (&bassShelf_, bassOn_, &trebleShelf_, trebleOn_);
    loadIRToConvolver (irType_);
}

float ZnReverbV1::wetGainOf (float sendDb, float volumeDb, int type) noexcept
{
    const float s = sendDb + volumeDb;
    float g = s <= -100.0f ? 0.0f : std::pow (10.0f, s / 20.0f);
    if (type >= 0 && type < numBuiltIn)
        g *= irGains[(size_t) type];
    return g;
}

float ZnReverbV1::getWetGain() const noexcept
{
    return wetGainOf (sendDb_.load (std::memory_order_relaxed), volumeDb_.load (std::memory_order_relaxed),
                      irType_.load (std::memory_order_relaxed));
}

void ZnReverbV1::setOn (bool on)
{
    if (on == on_.load())
        return;
    on_ = on;
    if (on)
        requestReset();
    else
        startFadeOut();
}

void ZnReverbV1::setBassOn (bool on)
{
    if (on == bassOn_)
        return;
    bassOn_ = on;
    reprepare ([this] (ZnIRData& ir) { ir.setFilterStatus (&bassShelf_, bassOn_, &trebleShelf_, trebleOn_); });
}

void ZnReverbV1::setTrebleOn (bool on)
{
    if (on == trebleOn_)
        return;
    trebleOn_ = on;
    reprepare ([this] (ZnIRData& ir) { ir.setFilterStatus (&bassShelf_, bassOn_, &trebleShelf_, trebleOn_); });
}

void ZnReverbV1::setIRType (int type)
{
    if (type == irType_)
        return;
    irType_ = type;
    reprepare ([this] (ZnIRData& ir)
    {
        ir.lowShelfApplied = ir.highShelfApplied = false;
        preDelaySamples_ = preDelayFor (ir);
        ir.preDelaySamples = preDelaySamples_;
        ir.setRoomSize (roomSize_);
        ir.setFilterStatus (&bassShelf_, bassOn_, &trebleShelf_, trebleOn_);
    });
}

void ZnReverbV1::setRoomSize (int percent)
{
    if (percent == roomSize_)
        return;
    roomSize_ = percent;
    reprepare ([this] (ZnIRData& ir)
    {
        ir.setRoomSize (roomSize_);
        if (bassOn_ || trebleOn_)
        {
            ir.lowShelfApplied = ir.highShelfApplied = false;
            ir.setFilterStatus (&bassShelf_, bassOn_, &trebleShelf_, trebleOn_);
        }
    });
}

void ZnReverbV1::setPreDelayMs (int ms)
{
    if (ms == preDelayMs_)
        return;
    preDelayMs_ = std::clamp (ms, 0, 500);
    reprepare ([this] (ZnIRData& ir)
    {
        preDelaySamples_ = preDelayFor (ir);
        ir.preDelaySamples = preDelaySamples_;
    });
}

void ZnReverbV1::setBassGainDb (float db)
{
    if (std::abs (db - bassGainDb_) < 0.001f)
        return;
    bassGainDb_ = db;
    bassShelf_.prepare (RBJFilterType::lowShelf, (float) sampleRate_, 160.0f, 0.5f, bassGainDb_);
    if (bassOn_)
        reprepare ([this] (ZnIRData& ir) { ir.setFilterCoeff (&bassShelf_, &trebleShelf_, true); });
}

void ZnReverbV1::setTrebleGainDb (float db)
{
    if (std::abs (db - trebleGainDb_) < 0.001f)
        return;
    trebleGainDb_ = db;
    trebleShelf_.prepare (RBJFilterType::highShelf, (float) sampleRate_, 5000.0f, 0.5f, trebleGainDb_);
    if (trebleOn_)
        reprepare ([this] (ZnIRData& ir) { ir.setFilterCoeff (&bassShelf_, &trebleShelf_, false); });
}

void ZnReverbV1::setVolumeDb (float db)
{
    volumeDb_.store (db);
}

void ZnReverbV1::setSendDb (float db)
{
    sendDb_.store (db);
}

bool ZnReverbV1::loadUserIR (const juce::File& file, juce::String& error)
{
    const auto path = file.getFullPathName();
    const auto refuse = [&error, &path] (const juce::String& why)
    {
        error = "impulse response refused (" + why + "): " + path;
        return false;
    };
    if (! file.existsAsFile())
    {
        error = "impulse response file not found: " + path;
        return false;
    }
    if (file.getSize() > maxUserFileBytes)
        return refuse ("file larger than " + juce::String (maxUserFileBytes / (1024 * 1024)) + " MB");
    const auto stream = file.createInputStream();
    if (stream == nullptr)
        return refuse ("unreadable");
    const auto layout = ZnWavLayout::walk (*stream);
    if (layout.refusal.isNotEmpty())
        return refuse (layout.refusal);
    // At the engine's rate: a tiny rate makes a short file a huge response. The longest accepted
    // (240 s at 48 kHz) plays in real time in blocks of 64, the convolution's tail work spread over
    // the blocks; in use it holds about 620 MB (stereo: the raw form, the copies posted and
    // published, the engine's spectra and input history) or 440 MB (mono: one channel's spectra).
    const auto atEngineRate = lengthAtEngineRate (layout.frames, layout.sampleRate);
    if (atEngineRate > ZnIRData::maxFrames)
    {
        const auto hz = [] (double rate) { return juce::String ((juce::int64) std::llround (rate)) + " Hz"; };
        return refuse (juce::String (layout.frames) + " frames at " + hz (layout.sampleRate) + ", "
                       + juce::String (atEngineRate) + " at " + hz (sampleRate_) + ", more than " + juce::String (ZnIRData::maxFrames));
    }
    auto ir = std::make_unique<ZnIRData> (preDelaySpaceSamples);
    ir->name = path;
    juce::String refusal;
    if (! ir->init (*stream, layout, &refusal))
        return refuse (refusal);
    if ((int) irs_.size() > userType)
        irs_[(size_t) userType] = std::move (ir);
    else
        irs_.push_back (std::move (ir));
    userIRPath = path;
    if (irType_ == userType)
    {
        irType_ = -1; // force the re-prepare of the new response
        setIRType (userType);
    }
    return true;
}

void ZnReverbV1::publish (int type, const ZnIRData& response)
{
    const auto& b = response.currentBuffer();
    const int length = std::min (response.getLength(), b.getNumSamples() - response.preDelaySpace);
    // The same response published again (each setting a restore or a preparation applies posts
    // it) keeps the copy the views hold: a long response is not copied once per setting.
    if (const auto last = getPublishedIR(); last != nullptr && last->type == type && last->sampleRate == response.sampleRate
                                            && last->buffer.getNumChannels() == b.getNumChannels()
                                            && last->buffer.getNumSamples() == std::max (0, length))
    {
        bool same = true;
        for (int ch = 0; ch < b.getNumChannels() && length > 0 && same; ++ch)
            same = std::memcmp (last->buffer.getReadPointer (ch), b.getReadPointer (ch, response.preDelaySpace),
                                sizeof (float) * (size_t) length) == 0;
        if (same)
            return;
    }
    auto copy = std::make_shared<PublishedIR>();
    copy->buffer.setSize (b.getNumChannels(), std::max (0, length));
    for (int ch = 0; ch < b.getNumChannels() && length > 0; ++ch)
        copy->buffer.copyFrom (ch, 0, b, ch, response.preDelaySpace, length);
    copy->sampleRate = response.sampleRate;
    copy->type = type;
    std::shared_ptr<const PublishedIR> previous = std::move (copy);
    {
        const std::lock_guard<std::mutex> lock (publishLock_);
        std::swap (previous, published_);
    }
    // previous (the copy before) is released here, outside the lock, unless a reader still holds it.
}

std::shared_ptr<const ZnReverbV1::PublishedIR> ZnReverbV1::getPublishedIR() const
{
    const std::lock_guard<std::mutex> lock (publishLock_);
    return published_;
}

bool ZnReverbV1::isSilent (const float* samples, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        if (std::abs (samples[i]) > silenceLevel)
            return false;
    return true;
}

void ZnReverbV1::convolve (juce::dsp::AudioBlock<float>& work, juce::dsp::AudioBlock<float>& target, bool silent) noexcept
{
    const int n = (int) work.getNumSamples();
    const int c = (int) work.getNumChannels();
    silentRun_ = silent ? silentRun_ + n : 0;
    // Once the silent input has outlasted the responses in use, the engine's partitions and an
    // engine crossfade, the convolution's output would be exact zeros (input exactly zero) or below
    // the silence level (a filter's denormal guard upstream): it is not run and gives exact zeros.
    // The last block it ran must have been silent as well.
    const bool skip = silent && lastRunSilent_ && silentRun_ > (juce::int64) convolution_.getTailLength() + tailSlack_.load (std::memory_order_relaxed);
    if (skip)
    {
        target.clear();
        // Over silence a new response is taken up at once and a crossfade ends.
        convolution_.beginBlock (false);
        skipping_.store (true, std::memory_order_relaxed);
        return;
    }
    if (skipping_.load (std::memory_order_relaxed))
    {
        // Sound again after a skipped stretch: the newest response alone, from a clear state, as if
        // its crossfade had run during the silence.
        convolution_.beginBlock (false);
        convolution_.reset();
        skipping_.store (false, std::memory_order_relaxed);
    }
    else
        convolution_.beginBlock (true);
    float* in[2] { work.getChannelPointer (0), c > 1 ? work.getChannelPointer (1) : nullptr };
    float* out[2] { target.getChannelPointer (0), c > 1 ? target.getChannelPointer (1) : nullptr };
    convolution_.process (in, out, c, n);
    lastRunSilent_ = silent;
    for (int ch = 0; lastRunSilent_ && ch < c; ++ch)
        lastRunSilent_ = isSilent (target.getChannelPointer ((size_t) ch), n);
}

void ZnReverbV1::processPiece (const juce::dsp::AudioBlock<const float>& in, juce::dsp::AudioBlock<float>& target, int c, int n) noexcept
{
    const float gain = getWetGain();
    float* w[2] { workBuffer_.getWritePointer (0), c > 1 ? workBuffer_.getWritePointer (1) : nullptr };
    if (wetGlide_.steadyAt (gain))
    {
        for (int ch = 0; ch < c; ++ch)
            juce::FloatVectorOperations::multiply (w[ch], in.getChannelPointer ((size_t) ch), wetGlide_.value(), n);
    }
    else
    {
        // A new wet gain glides in over a few milliseconds, the same step for both channels.
        for (int ch = 0; ch < c; ++ch)
            juce::FloatVectorOperations::copy (w[ch], in.getChannelPointer ((size_t) ch), n);
        wetGlide_.apply (w, c, n, gain);
    }
    bool silent = true;
    for (int ch = 0; ch < c; ++ch)
        silent = silent && isSilent (w[ch], n);
    juce::dsp::AudioBlock<float> work (workBuffer_.getArrayOfWritePointers(), (size_t) c, (size_t) n);
    convolve (work, target, silent);

    if (fadeRunning_.load (std::memory_order_relaxed))
    {
        const int length = fadeOut_.getLength();
        int start = fadeOut_.position;
        const int count = std::max (0, std::min (n, length - start));
        for (int ch = 0; ch < c; ++ch)
        {
            float* o = target.getChannelPointer ((size_t) ch);
            juce::FloatVectorOperations::multiply (o, fadeOut_.getTable().data() + start, count);
            juce::FloatVectorOperations::clear (o + count, n - count);
        }
        start += count;
        if (start >= length)
        {
            fadeOut_.position = -1;
            fadeRunning_ = false;
        }
        else
            fadeOut_.position = start;
    }
}

void ZnReverbV1::process (juce::dsp::ProcessContextNonReplacing<float>& context) noexcept
{
    const auto& in = context.getInputBlock();
    auto& out = context.getOutputBlock();
    const int n = (int) std::min (in.getNumSamples(), out.getNumSamples());
    const int c = (int) std::min ({ in.getNumChannels(), out.getNumChannels(), (size_t) 2 });
    if (n <= 0 || c <= 0)
        return;
    if (resetRequested_.exchange (false))
    {
        // Nothing sounds from before the reset: a response posted meanwhile is taken up in place
        // and the wet gain as set, with nothing to crossfade or glide from.
        convolution_.reset();
        convolution_.beginBlock (false);
        wetGlide_.restart();
        silentRun_ = 0;
        skipping_.store (false, std::memory_order_relaxed);
        fadeOut_.position = -1;
        fadeRunning_ = false;
    }
    if (fadeStart_.exchange (false))
    {
        fadeOut_.position = 0;
        fadeRunning_ = true;
    }

    auto target = out.getSubsetChannelBlock (0, (size_t) c).getSubBlock (0, (size_t) n);
    for (int start = 0; start < n; start += maxBlockSize_)
    {
        const int count = std::min (maxBlockSize_, n - start);
        auto pieceIn = in.getSubBlock ((size_t) start, (size_t) count);
        auto pieceOut = target.getSubBlock ((size_t) start, (size_t) count);
        processPiece (pieceIn, pieceOut, c, count);
    }

    if (watching.load (std::memory_order_relaxed))
    {
        for (int i = 0; i < n; ++i)
        {
            inputL.feed (in.getSample (0, i));
            outputL.feed (target.getSample (0, i));
            if (c > 1)
            {
                inputR.feed (in.getSample (1, i));
                outputR.feed (target.getSample (1, i));
            }
            if (inputL.countSample())
            {
                inputL.insert();
                outputL.insert();
                if (c > 1)
                {
                    inputR.insert();
                    outputR.insert();
                }
            }
        }
    }
}
