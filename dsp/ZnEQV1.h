#pragma once

#include "dsp/BiquadFilter.h"
#include "dsp/FilterFadeIn.h"
#include "dsp/FilterFadeOut.h"
#include "dsp/FilterSwitching.h"
#include "dsp/RBJFilter.h"
#include "dsp/SwitchableFilters.h"
#include "dsp/ZnCrossFade.h"
#include "dsp/ZnEQHistory.h"
#include "dsp/ZnEQParamType.h"
#include "dsp/ZnGainGlide.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

/** An eight-band parametric equaliser for a stereo signal whose every change is click-free: a
    rebuilt band warms up and crossfades in, a removed band fades out, the whole equaliser fades in
    and out, a full rebuild crossfades from the old set to the new one.

    Threads: the control operations (`setParam`, `setSoloInstanceIndex`, `startFadeOut`,
    `fadeInWorkingInstances`, `init`, `setSampleRate`, `setBandType`, `addBand`) run on one
    thread at a time: whichever thread owns the effects rack (the parameter dispatch, the views'
    band work, a host's preparation or restore). They build filters and records and change the lists under the
    EQ lock, and free what they replace. `process` runs on the audio thread: it only tries the lock
    (a block that finds it taken passes with the output gain alone and is counted), never
    allocates or frees, and ends a finished switch by setting the state to 0; the record is freed
    by the next control operation that replaces it. Filters are shared between the lists and the
    records, so a band rebuilt during a switch or fade-out stays alive until the record is freed. */
class ZnEQV1 : public juce::ChangeBroadcaster, public ZnEQHistory
{
public:
    static constexpr int numInstances = 8;
    static constexpr int maxBlock = 512;

    enum State
    {
        idle = 0,
        switchingInstance = 1,
        switchingToSolo = 2,
        switchingFromSolo = 3,
        switchingSoloToSolo = 4,
        switchingAll = 5,
        fadingOutInstance = 6,
        fadingIn = 7
    };

    /** One band's settings as the parameters give them. */
    struct Band
    {
        int type = 2;
        float frequency = 1000.0f;
        float gain = 0.0f;
        float q = 1.0f;
        int order = 2;
        bool enabled = false;
        bool activated = false;
    };

    /** Every band, the solo index and the rate, taken together under the EQ lock. */
    struct Snapshot
    {
        std::array<Band, 8> bands;
        int soloIndex = -1;
        float sampleRate = 44100.0f;
    };

    ZnEQV1();
    ~ZnEQV1() override;

    /** Control side: a consistent copy of the band settings, taken briefly under the EQ lock. */
    Snapshot getSnapshot() const;

    /** A filter designed as the equaliser designs band b from these settings at this rate: the
        views compute curves from it without touching the audio side's filters. Any thread but
        the audio thread (allocates). */
    static std::shared_ptr<RBJFilter> makeBandFilter (const Band& b, float sampleRate);

    /** Control side, one operation: stores band i's type, gain and order and rebuilds its filter
        once under the EQ lock (a type change with its companion values). Invalid types and bands
        are ignored. */
    void setBandType (int instance, int type, float gain, int order);
    /** Control side, one operation: stores every setting of band i, switches it on and activates
        it, building its filter once under the EQ lock. Invalid types and bands are ignored. */
    void addBand (int instance, int type, float frequency, float gain, float q, int order);

    /** Re-rates history, crossfade and every filter (control side); nothing when unchanged. */
    void setSampleRate (float sampleRate);
    /** Rebuilds every band from the stored settings and crossfades from the old set (control side).
        A fade of the whole equaliser in or out that runs goes on over the rebuilt set instead. */
    void init();
    /** Stores one band property (values as the parameters give them) and updates the filters. */
    void setParam (int instance, ZnEQParamType property, float value);
    /** Starts (0..7) or ends (-1) the audition of one band alone. */
    void setSoloInstanceIndex (int instance);
    /** Fades the whole equaliser out to the unfiltered signal; sets the fading flag. */
    void startFadeOut();
    /** Resets the working filters and fades them in from the unfiltered signal. */
    void fadeInWorkingInstances();

    /** Audio thread, before the first block after a prepare: there is nothing to crossfade from
        yet, so whatever switch, fade or rebuild is pending takes effect at once (a fade-out ends
        on the unfiltered signal, clearing the fading flag) and the filters start from silence.
        No allocation, no waiting: returns false, leaving everything as it was, when the control
        side holds the EQ lock. */
    bool takePendingAtOnce() noexcept;

    /** Audio thread: filters the block in place (one channel, or the first two), applies the
        output gain and feeds the history while watched. No allocation, no waiting. */
    void process (juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    /** The views' curve grid: count angular frequencies (radians per sample), 20 Hz to 20 kHz
        evenly in log10. */
    void calculateAngularFreqsInLog10 (int count, std::vector<float>& angularFrequencies) const;

    /** Makeup gain in dB (any thread): factor 10^(dB/20), 0 at -100 dB or lower. `process`
        glides to a new factor over ZnGainGlide's few milliseconds. */
    void setOutputGainDb (float db) noexcept;
    /** The next block takes the makeup at once, without a glide from the factor in use (the
        owner's preparation, while no block is processed). */
    void restartOutputGain() noexcept;
    /** The output gain, derived from the level stored last. Any thread. */
    float getOutputGain() const noexcept { return gainOf (getOutputGainDb()); }
    float getOutputGainDb() const noexcept { return outputGainDb_.load (std::memory_order_relaxed); }

    /** Control side: whether a band setting changed while `initialised` was clear (its filters
        were left as they were), since the last call. An owner that clears the flag to set many
        values at once rebuilds with `init` only when this says the set changed. */
    bool takeUnreadyChanges() noexcept { return unreadyChanges_.exchange (false); }

    /** Control side: writes the line that the audio thread left (a finished switch), if any. */
    void flushAudioLines();

    // Flags read by the rack and the views (see the class comment).
    std::atomic<bool> watching { false };
    std::atomic<bool> initialised { false };
    std::atomic<bool> on { false };
    std::atomic<bool> fading { false };

    int getState() const noexcept { return state_.load(); }
    int getSoloIndex() const noexcept { return soloIndex_; }
    float getSampleRate() const noexcept { return sampleRate_; }
    /** Blocks that found the lock taken and passed unfiltered (audio side counter). */
    int getMissedBlocks() const noexcept { return missedBlocks_.load(); }

    /** Control side inspection. */
    RBJFilter* getFilter (int instance) const noexcept { return filters_[(size_t) instance].get(); }
    RBJFilter* getSoloFilter() const noexcept { return soloFilter_.get(); }
    const std::vector<int>& getWorkingIndices() const noexcept { return workingIndices_; }
    float getFrequency (int i) const noexcept { return frequency_[(size_t) i]; }
    const FilterSwitching* getSwitch() const noexcept { return switch_.get(); }

private:
    using FilterPtr = std::shared_ptr<RBJFilter>;
    using FilterList = std::vector<FilterPtr>;

    FilterPtr createFilter (int i) const;
    FilterPtr createSoloFilter (int i, int order) const;
    void doUpdateWorkingFiltersList_();
    void updateFilter (int i);
    void updateSoloFilter (int i);
    void updateSoloFilterParameters (int i);
    void fadeOutWorkingInstance (int i);
    void startSwitch (int instance, std::shared_ptr<SwitchableFilter> newP, std::shared_ptr<SwitchableFilter> oldP, int state);
    std::shared_ptr<SwitchableFilter> adapterOver (const std::vector<SwitchableFilter*>& list) const;
    void reprepareBiquad (int i);
    void noteUnreadyChange() noexcept { unreadyChanges_.store (true); }

    void processChunk (int numSamples, int numChannels, float* const* channels) noexcept;
    void processFilterSwitchingMono (int numSamples, float* samples) noexcept;
    void processFilterSwitchingStereo (int numSamples, float* const* channels) noexcept;
    void processWorking (int numSamples, int numChannels, float* const* channels, int skipInstance) noexcept;

    std::atomic<bool> unreadyChanges_ { false };
    std::array<FilterPtr, numInstances> filters_;
    FilterList oldFilters_;
    std::vector<SwitchableFilter*> oldRaw_;
    FilterList working_;
    std::vector<SwitchableFilter*> workingRaw_;
    std::vector<BiquadFilter*> workingBiquads_; // per working filter: the two-channel biquad it is, or null
    std::vector<int> workingIndices_;
    int soloIndex_ = -1;
    /** Written by the control thread, read by the views and the history. */
    std::atomic<float> sampleRate_ { 0.0f };
    juce::CriticalSection lock_;
    /** 10^(dB/20), or 0 at -100 dB or lower. */
    static float gainOf (float db) noexcept;
    /** The output level: set at once on any thread, its gain derived where it is read. */
    std::atomic<float> outputGainDb_ { 0.0f };
    /** Audio side: the factor in use on its way to the makeup, and the rate its glide is timed for. */
    ZnGainGlide<> outputGlide_;
    float outputGlideRate_ = 0.0f;
    /** Every switch and fade of this equaliser blends two versions of one signal (old and new
        filters, filtered and dry): the linear curve keeps their level, where the decibel curve
        would take both to -90 dB half-way. */
    ZnCrossFade crossfade_ { 0.1f, 44100.0f, ZnFade::linear };
    std::atomic<int> state_ { idle };
    std::unique_ptr<FilterFadeOut> fadeOut_;
    std::unique_ptr<FilterFadeIn> fadeIn_;
    std::unique_ptr<FilterSwitching> switch_;
    FilterPtr soloFilter_;
    std::shared_ptr<SwitchableFilter> workingAdapter_;
    FilterPtr replacedFilter_;
    std::vector<SwitchableFilter*> silent_;
    std::atomic<int> finishedLine_ { 0 }; // 1 mono, 2 stereo: a switch ended on the audio thread
    std::atomic<int> missedBlocks_ { 0 };

    std::array<float, numInstances> frequency_ {};
    std::array<float, numInstances> gain_ {};
    std::array<int, numInstances> order_ {};
    std::array<float, numInstances> q_ {};
    std::array<int, numInstances> type_ {};
    std::array<bool, numInstances> enabled_ {};
    std::array<bool, numInstances> activated_ {};
};
