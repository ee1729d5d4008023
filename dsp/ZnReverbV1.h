#pragma once

#include "dsp/BiquadFilter.h"
#include "dsp/ZnBuiltInIRs.h"
#include "dsp/ZnConvolutionHandOver.h"
#include "dsp/ZnFadeOut.h"
#include "dsp/ZnGainGlide.h"
#include "dsp/ZnIRData.h"
#include "dsp/ZnWaveHistory.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

/** The rack's convolution reverb send: input x wet gain through a zero-latency partitioned
    convolution with one of four built-in impulse responses or a user WAV file, shaped by pre-delay,
    room size and two shelves before it reaches the convolution.

    Threads: the setters and the impulse-response work run on the control side (parameter dispatch,
    preset loader). A changed response is prepared and its convolution engine built there, at once,
    and handed to the audio thread, which takes it up at the start of its next block: crossfaded in
    over 50 ms from the engine in use, or in place at once after a change of rate or block size.
    `process` runs on the audio thread: no allocation, no lock, any block size; a reset asked for by
    the control side is done there.

    Each time the control side prepares a response for its engine it also publishes a copy of it
    for views (`getPublishedIR`): the views never read the responses the control side rebuilds.
    The audio thread takes no part in it. */
class ZnReverbV1
{
public:
    static constexpr int numBuiltIn = ZnBuiltInIRs::count;
    static constexpr int userType = 4;
    static constexpr int preDelaySpaceSamples = ZnBuiltInIRs::preDelaySpace;
    static const std::array<float, 5> irGains;
    static const std::array<const char*, 5> irNames;

    /** When the first convolution engine is built: at construction, for 44.1 kHz and blocks of
        512 (ready to process at once), or not before `releaseEngine`, for an owner that learns its
        rate later and would otherwise build an engine for a rate it never uses. */
    enum class EngineStart
    {
        atConstruction,
        onRelease
    };

    explicit ZnReverbV1 (EngineStart start = EngineStart::atConstruction);
    ~ZnReverbV1();

    /** Ends the hold of `EngineStart::onRelease` (control side, while the audio thread is not
        processing): the engine for the current response at the current rate and block is built and
        put in place at the next block. Until then the settings, rate and responses change as usual
        but no engine is built and `process` gives silence; a built-in response is made when a
        setter reshapes it or at the release, not for the rate alone. Nothing when no hold is on. */
    void releaseEngine();

    /** Re-prepares when the rate changes or the block grows (control side, while the audio thread
        is not processing); the current response is in place, with a clear state, at the next block. */
    void prepareToPlay (float sampleRate, int maxBlock);
    void setSampleRate (float sampleRate);
    /** Builds the convolution engine for the current processed response of type and hands it to
        the audio thread, which crossfades to it from its next block. Control side. */
    void loadIRToConvolver (int irType);

    /** Audio thread: input x wet gain, convolved, into the context's output; fade and meters. A
        block longer than the prepared size is run in pieces of that size.
        While the convolution's input has been silent (no sample above silenceLevel: exact zeros,
        or the alternating denormal guard of a filter upstream) for longer than its response and
        partitions, the output is exact zeros and the convolution is not run. */
    void process (juce::dsp::ProcessContextNonReplacing<float>& context) noexcept;

    // Parameter side (each acts only on a change, as the dispatch rules say).
    void setOn (bool on);
    void setBassOn (bool on);
    void setTrebleOn (bool on);
    void setIRType (int type);
    void setRoomSize (int percent);
    void setPreDelayMs (int ms);
    void setBassGainDb (float db);
    void setTrebleGainDb (float db);
    void setVolumeDb (float db);
    void setSendDb (float db);
    /** The convolution's tail is cleared at the next `process` (FX-Bypassed on, switching on, a
        host's reset), a response posted meanwhile taken up in place and the wet gain as set; a
        fade-out asked for before or running then ends there: the reverb sounds again. Any thread. */
    void requestReset() noexcept
    {
        fadeStart_.store (false);
        resetRequested_.store (true);
    }
    /** Starts the 0.1 s fade-out of the output. */
    void startFadeOut() noexcept { fadeStart_.store (true); }
    /** Audio thread, before the first block after a prepare: a fade-out asked for or running ends
        at once (there is no tail yet to fade). */
    void endFadeOutAtOnce() noexcept
    {
        fadeStart_.store (false);
        fadeRunning_.store (false);
        fadeOut_.position = -1;
    }

    /** Loads a user WAV file as response type 4, read by ZnWavLayout (the framework's WAV reader
        never sees it; metadata chunks are stepped over unread). Refuses, keeping the previous
        response, a file that is missing, larger than 512 MB, not a WAV whose layout the walk
        accepts, empty, holding a sample that is not finite, or whose length at the engine's current
        rate passes `ZnIRData::maxFrames`; no sample is read before the header is checked. error then
        holds one line: the reason and the file's path. */
    bool loadUserIR (const juce::File& file, juce::String& error);

    /** The ready flag: while clear, parameter changes update the settings without re-preparing the
        current response (a preset loader sets many at once). Control side. */
    void setReady (bool ready) noexcept { ready_ = ready; }
    bool isReady() const noexcept { return ready_; }
    /** Re-prepares the current type's response once from the current settings (pre-delay, room
        size, both shelves) and loads it; nothing when the type has no response, or while the
        engine is held and the response was not made yet (the release makes it). Control side. */
    void reprepareCurrent();
    /** How many times a setter or `reprepareCurrent` has re-prepared the current response
        (each one re-shapes the whole response and loads it). Any thread. */
    int getPreparationCount() const noexcept { return preparations_.load (std::memory_order_relaxed); }

    /** A processed response as the reverb last prepared it for its engine: both channels with room
        size and shelves applied, without the pre-delay, at the response's own rate. Never changed
        once published. */
    struct PublishedIR
    {
        juce::AudioBuffer<float> buffer;
        float sampleRate = 44100.0f;
        int type = -1;
    };

    /** The newest published response, or null before the first. Any thread but the audio thread
        (the copy of the pointer is taken under a lock held only for that); the caller's reference
        keeps the response alive, and a newer publication never touches it. */
    std::shared_ptr<const PublishedIR> getPublishedIR() const;

    bool isFadingOut() const noexcept { return fadeRunning_.load() || fadeStart_.load(); }
    bool isOn() const noexcept { return on_.load(); }
    /** The wet gain the next block glides to (over ZnGainGlide's few milliseconds): derived from
        the send, the volume and the type stored last, whatever order their writers ran in. Any
        thread. */
    float getWetGain() const noexcept;
    int getPreDelaySamples() const noexcept { return preDelaySamples_; }
    int getIRType() const noexcept { return irType_; }
    double getSampleRate() const noexcept { return sampleRate_; }
    int getMaxBlockSize() const noexcept { return maxBlockSize_; }
    /** The length of the newest response handed to the convolution (in use from the next block),
        in samples at the engine's rate. */
    int getCurrentIRSize() const noexcept { return convolution_.getLatestResponseLength(); }
    /** True while `process` skips the convolution (its input and tail silent). */
    bool isConvolutionIdle() const noexcept { return skipping_.load (std::memory_order_relaxed); }
    /** The response of type (a built-in one is made on first use), or null. Control side. */
    const ZnIRData* getIR (int type) const { return responseOf (type); }
    juce::String userIRPath;

    ZnWaveHistory inputL, inputR, outputL, outputR;
    std::atomic<bool> watching { false };
    /** Set by the reverb view's lock button: while set, "FX-Reverb-Send" changes the parameter
        but not the send. */
    std::atomic<bool> sendLock { false };

private:
    /** -140 dBFS: below it a block of the convolution's input counts as silence. */
    static constexpr float silenceLevel = 1.0e-7f;
    static bool isSilent (const float* samples, int n) noexcept;
    /** Publishes type's current response, then builds the engine for it and posts it (crossfade or
        in place at once). */
    void postResponse (int type, bool crossfade);
    /** Copies response (without its pre-delay space) and makes the copy the published one. */
    void publish (int type, const ZnIRData& response);
    /** The response of type, a built-in one made when first asked for; null for a type without
        one. Control side. */
    ZnIRData* responseOf (int type) const;
    /** Whether the response of type exists (a built-in one is made on first use). */
    bool isMade (int type) const noexcept;
    /** Pre-delay, room size and shelves of ir from the current settings. */
    void prepareFromSettings (ZnIRData& ir);
    /** Whether length samples of source from offset (both channels, a mono source's one for
        both) at responseRate are what the engine last posted was built from, at the current
        engine rate and block. */
    bool isPosted (const juce::AudioBuffer<float>& source, int offset, int length, double responseRate) const noexcept;
    /** Runs the convolution from work into target, or skips it while input and tail are silent. */
    void convolve (juce::dsp::AudioBlock<float>& work, juce::dsp::AudioBlock<float>& target, bool silent) noexcept;
    /** One piece of at most maxBlockSize_ samples of `process`. */
    void processPiece (const juce::dsp::AudioBlock<const float>& in, juce::dsp::AudioBlock<float>& target, int c, int n) noexcept;
    /** 10^((send + volume)/20) (0 at -100 dB or lower), times the built-in type's level. */
    static float wetGainOf (float sendDb, float volumeDb, int type) noexcept;
    void designShelves();
    int preDelayFor (const ZnIRData& ir) const noexcept;
    /** frames at rate, resampled to the engine's rate (rounded up; huge values held well inside
        the type). */
    juce::int64 lengthAtEngineRate (juce::int64 frames, double rate) const noexcept;
    /** The re-prepare of the dispatch rules: when ready and the type has a response. */
    template <typename Steps>
    void reprepare (Steps&& steps);

    ZnConvolutionHandOver convolution_;
    // Audio thread: consecutive silent input samples, and whether the last block skipped the work.
    juce::int64 silentRun_ = 0;
    std::atomic<bool> skipping_ { false };
    bool lastRunSilent_ = false;
    std::atomic<int> tailSlack_ { 0 }; // written with the convolution's preparation
    double sampleRate_ = 0.0;
    int maxBlockSize_ = 512;
    int numChannels_ = 2;
    BiquadFilter bassShelf_ { 2 }, trebleShelf_ { 2 };
    int preDelaySamples_ = 0;
    mutable std::vector<std::unique_ptr<ZnIRData>> irs_; // built-in slots filled on first use
    /** What the engine last posted was built from (control side). */
    struct PostedResponse
    {
        juce::AudioBuffer<float> response;
        double responseRate = 0.0, engineRate = 0.0;
        int maxBlock = 0;
    } posted_;
    /** Guards only the exchange and copy of published_. */
    mutable std::mutex publishLock_;
    std::shared_ptr<const PublishedIR> published_;
    bool ready_ = false;
    std::atomic<int> preparations_ { 0 };
    bool engineHeld_ = false; // EngineStart::onRelease until releaseEngine
    juce::AudioBuffer<float> workBuffer_;
    ZnFadeOut fadeOut_ { 0.1f, 44100.0f };
    // The type, send and volume are set on any thread (the send and volume at once, outside the
    // rack's owner); the audio thread derives the wet gain from them.
    std::atomic<int> irType_ { 2 };
    /** Audio side: the wet gain in use, gliding to a new one over a few milliseconds. */
    ZnGainGlide<> wetGlide_;
    std::atomic<float> sendDb_ { -9.0f }, volumeDb_ { 0.0f };
    int roomSize_ = 100, preDelayMs_ = 0;
    float bassGainDb_ = 0.0f, trebleGainDb_ = 0.0f;
    bool bassOn_ = false, trebleOn_ = false;
    std::atomic<bool> on_ { false };
    std::atomic<bool> resetRequested_ { false };
    std::atomic<bool> fadeStart_ { false };
    std::atomic<bool> fadeRunning_ { false };
};
