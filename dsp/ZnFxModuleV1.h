#pragma once

#include "dsp/ZnCompressorV1.h"
#include "dsp/ZnDelayV1.h"
#include "dsp/ZnEQV1.h"
#include "dsp/ZnFxSwitches.h"
#include "dsp/ZnGainGlide.h"
#include "dsp/ZnReverbV1.h"
#include "dsp/ZnMixEffects.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>

class ZnInstrument;
class ZnParameterList;

/** The effects rack of one plug-in instance: compressor -> main equaliser -> delay and reverb sends
    added to the post-equaliser signal, in sub-blocks of at most 512 samples; it also owns the two
    channel equalisers that the engine's complement hook runs.

    Threads: construction, `init` and `reInit` on the message thread (prepareToPlay) while audio is
    stopped; `process` on the audio thread only (no allocation, no blocking lock: the blocks' own
    hand-overs are try-locks or lock-free). The parameter dispatch writes the blocks directly.
    It is also the configurator's view of the effects (`ZnMixEffects`): the rack on the output and
    the two channel equalisers on the microphone and DI buses. */
class ZnFxModuleV1 : public ZnMixEffects
{
public:
    static constexpr int subBlockSize = 512;

    /** Registers with the parameter list (its rack pointer) and calls `init`. Either may be null
        (tests); the engine rate then comes from `setEngineRate`. reverbStart says whether the
        reverb builds its convolution engine at once (at 44.1 kHz) or at the first `reInit (false)`,
        at the engine rate (an owner that sets the engine rate before its first block). */
    ZnFxModuleV1 (const ZnInstrument* instrument, ZnParameterList* list,
                  ZnReverbV1::EngineStart reverbStart = ZnReverbV1::EngineStart::atConstruction);
    virtual ~ZnFxModuleV1();

    /** Takes the switch records from the parameter list and sizes the work buffers. */
    virtual void init();
    /** Re-rates every block to 44100 Hz (true) or to the engine rate (which also ends the
        reverb's hold on its engine, see the constructor); the next block is a first block
        (`settleBeforeFirstBlock`). */
    virtual void reInit (bool useDefaultRate);
    /** Audio thread, at the start of every block the owner renders: at the first block after
        `reInit`, whatever the switches left pending (an equaliser's switch, fade or rebuild, the
        reverb's fade-out) takes effect at once, so that the rack's state at the first block is
        what sounds from it. Later blocks return at once. No allocation, no waiting. */
    void settleBeforeFirstBlock() noexcept;
    /** Any thread, no lock, no wait (a host's reset may come on its UI thread while the rack's
        owner is held): what the rack holds of the signal so far is cleared at the start of the
        next block the owner renders (`settleBeforeFirstBlock`), before any of it is processed:
        the delay lines, the reverb's tail and convolution state, the compressor's detectors and
        the equalisers' filters; every glide and crossfade is at its target, as at a first
        block. `reInit` asks for it too. */
    virtual void reset() noexcept { clearRequested_.store (true); }

    /** Audio thread: the chain over the context's first two channels, in sub-blocks. */
    void process (juce::dsp::ProcessContextReplacing<float>& context) noexcept;
    /** Audio thread: one sub-block (at most subBlockSize samples) through the chain, in place. */
    void processBlock (juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    /** What the engine's hook asks before calling `process`: the rack is in use (FX-Bypassed on),
        or the main equaliser or the reverb is still fading out, or the compressor has yet to
        glide out (the rack switched off; before the first block with the rack off it is
        taken out at once), or the compressor is switched on: bypassed, it follows the signal
        on a copy and leaves the output as it is. */
    bool shouldProcess() const noexcept;

    // ZnMixEffects (audio thread; no allocation, no blocking lock).
    /** Same as `shouldProcess`. */
    bool rackHasWork() const noexcept override { return shouldProcess(); }
    /** The rack over channels[0] and channels[1], numFrames samples, in place (sub-blocked). */
    void processRack (float** channels, int numFrames) noexcept override;
    /** Channel equaliser 0 (`channelEQ1`) or 1 (`channelEQ2`) is fading out; false for other indices. */
    bool channelEqFadingOut (int index) const noexcept override;
    /** Channel equaliser `index` over two channels in place, in blocks of at most
        ZnEQV1::maxBlock samples; other indices do nothing. */
    void processChannelEq (int index, float** channels, int numFrames) noexcept override;

    /** Control side, from FX-Bypassed's dispatch: records the rack's switch (true: in use) and
        says whether it differs from the one recorded before (always true at the first). */
    bool takeRackSwitch (bool inUse) noexcept
    {
        const int wanted = inUse ? 1 : 0;
        return rackSwitch_.exchange (wanted) != wanted;
    }

    /** The engine rate (Hz) that `reInit (false)` follows; set by the engine (44100 or 48000). */
    void setEngineRate (float rate) noexcept { engineRate_.store (rate); }
    /** Switches read by `processBlock`; `init` takes them from the parameter list when there is one. */
    void setSwitches (const ZnFxSwitches& s) noexcept { switches_ = s; }
    const ZnFxSwitches& getSwitches() const noexcept { return switches_; }

    int getSubBlockSize() const noexcept { return subBlockSize_; }

    /** The host's tempo and time-signature denominator (control side: re-times delay lines, which
        allocates). The tempo reaches the delay only while FX-Delay-BPMSync is on; a new
        denominator always does (with the manual tempo while the sync is off). */
    void updateHostTempo (double bpm, int denominator);
    /** FX-Delay-BPM: the manual tempo, used while the sync is off. */
    void setDelayBpm (float bpm);
    /** FX-Delay-BPMSync: on takes the host tempo, off the manual one. */
    void setDelayBpmSync (bool on);

    const ZnInstrument* instrument;
    ZnParameterList* parameterList;

    ZnCompressorV1 compressor;
    ZnDelayV1 delay;
    ZnReverbV1 reverb;
    ZnEQV1 mainEQ, channelEQ1, channelEQ2;

    /** The effects page's shown view (0 compressor, 1 equaliser, 2 delay, 3 reverb) and the view
        being switched to. Written on the message thread by the page's tabs; the page's render
        thread reads currentFXPage. Not part of the plug-in state. */
    std::atomic<int> currentFXPage { 1 }, nextFXPage { 1 };

private:
    /** The compressor insert: in place while on; while off it follows the signal on a copy (and
        takes up a new curve table as it does while on) and leaves the output dry; a switch
        glides between the two. */
    void runCompressor (float* l, float* r, int n, bool on) noexcept;

    ZnFxSwitches switches_;
    std::atomic<float> engineRate_ { 44100.0f };
    /** The rack's switch as FX-Bypassed last set it: 1 in use, 0 bypassed, -1 never set. */
    std::atomic<int> rackSwitch_ { -1 };
    /** The effects still to settle at the first block: bit k for equaliser k (main, channel 1,
        channel 2), bit 3 for the reverb. */
    static constexpr int allUnsettled = 0xF;
    std::atomic<int> unsettled_ { allUnsettled };
    /** Raised by `reset`, served by the next `settleBeforeFirstBlock`. */
    std::atomic<bool> clearRequested_ { false };
    /** Audio thread, before a block: clears the memories `reset` names. */
    void clearMemories() noexcept;
    juce::AudioBuffer<float> delayReturn_, send_, reverbInput_, compressed_;
    /** Audio side: 0 the dry signal, 1 the compressed one, gliding when the switch changes. */
    ZnGainGlide<> compressorMix_;
    int subBlockSize_ = 0;
    double hostTempo_ = 120.0;
    int denominator_ = 4;
    float delayBpm_ = 120.0f;
    bool bpmSync_ = false;
};
