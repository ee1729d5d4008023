/*
 * Runs a set of equaliser bands, or a single solo filter in their place, and crossfades when
 * filters change so that a change does not cut in abruptly. Control methods store the band values,
 * build filters and, under lock_, install them with a switch or fade record and set state_. The
 * audio side's process tries that lock for each chunk, and processChunk picks the path from
 * state_, returning to idle when a fade ends. The working lists hold the bands that are both
 * activated and enabled, and must be rebuilt whenever that set or one of its filters changes.
 */
#include "dsp/ZnEQV1.h"

#include "dsp/BandPassFilter.h"
#include "dsp/BiquadFilter.h"
#include "dsp/EQParamsRange.h"
#include "dsp/HighPassFilter.h"
#include "dsp/LowPassFilter.h"
#include "foundation/ZnTrace.h"

#include <algorithm>
#include <cmath>

namespace
{
juce::String num (double v)
{
    return juce::String (v);
}
} // namespace

ZnEQV1::ZnEQV1()
{
    // Band 0 starts as an audible band of type 2 at 1000 Hz with 0 gain; the others are off. The
    // values must be in place before setSampleRate, whose init builds a filter from each.
    for (int i = 0; i < numInstances; ++i)
    {
        frequency_[(size_t) i] = i == 0 ? 1000.0f : 20.0f;
        gain_[(size_t) i] = 0.0f;
        order_[(size_t) i] = 2;
        q_[(size_t) i] = 1.0f;
        type_[(size_t) i] = 2;
        activated_[(size_t) i] = enabled_[(size_t) i] = i == 0;
    }
    setSampleRate (44100.0f);
    initialised = true;
}

ZnEQV1::~ZnEQV1() = default;

void ZnEQV1::flushAudioLines()
{
    // The audio side leaves just a number, 1 for mono or 2 for stereo, and the text is built here,
    // on the control side. The exchange takes the number out, so one finish is logged once; a
    // second finish before the next flush overwrites the first.
    const int mode = finishedLine_.exchange (0);
    if (mode != 0)
        TORVELL_TRACE_LOG ("switching finished, fst:" + juce::String (0) + (mode == 1 ? " in Mono mode" : " in Stereo mode"));
}

void ZnEQV1::setSampleRate (float sampleRate)
{
    if (sampleRate == sampleRate_)
        return;
    flushAudioLines();
    sampleRate_ = sampleRate;
    TORVELL_TRACE_LOG ("set EQ sample rate:" + num (sampleRate));
    setHistorySampleRate (sampleRate);
    {
        // The crossfade is used by the audio side while it holds this lock, so its rate must not
        // change in the middle of a chunk.
        const juce::ScopedLock sl (lock_);
        crossfade_.setSampleRate (sampleRate);
    }
    // Filter coefficients depend on the rate, so every band is built again from its stored values;
    // sampleRate_ therefore has to be stored before this call.
    init();
    // A change message is delivered through JUCE's message manager, so none is sent when there is
    // no manager.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        sendChangeMessage();
}

ZnEQV1::FilterPtr ZnEQV1::createFilter (int i) const
{
    const auto k = (size_t) i;
    Band b;
    b.type = type_[k];
    b.frequency = frequency_[k];
    b.gain = gain_[k];
    b.q = q_[k];
    b.order = order_[k];
    return makeBandFilter (b, sampleRate_);
}

// Picks the filter class from the type: 4 is a low-pass and 0 a high-pass, which use the order and
// ignore the gain; the rest are two-channel biquads, which use the gain and ignore the order. A
// band's type thus decides which later parameter changes need any work on its filter.
std::shared_ptr<RBJFilter> ZnEQV1::makeBandFilter (const Band& b, float sampleRate)
{
    switch (b.type)
    {
        case 4:
        {
            auto f = std::make_shared<LowPassFilter>();
            f->prepare (sampleRate, b.frequency, b.order, b.q);
            return f;
        }
        case 0:
        {
            auto f = std::make_shared<HighPassFilter>();
            f->prepare (sampleRate, b.frequency, b.order, b.q);
            return f;
        }
        default:
        {
            auto f = std::make_shared<BiquadFilter> (2);
            f->prepare ((RBJFilterType) b.type, sampleRate, b.frequency, b.q, b.gain);
            return f;
        }
    }
}

ZnEQV1::Snapshot ZnEQV1::getSnapshot() const
{
    Snapshot s;
    // setBandType and addBand write their fields under the same lock, so a snapshot shows such a
    // change as a whole or not at all.
    const juce::ScopedLock sl (lock_);
    for (size_t k = 0; k < (size_t) numInstances; ++k)
        s.bands[k] = { type_[k], frequency_[k], gain_[k], q_[k], order_[k], enabled_[k], activated_[k] };
    s.soloIndex = soloIndex_;
    s.sampleRate = sampleRate_;
    return s;
}

void ZnEQV1::setBandType (int i, int type, float gain, int order)
{
    if (i < 0 || i >= numInstances || type < 0 || type > 4)
        return;
    flushAudioLines();
    const auto k = (size_t) i;
    const juce::ScopedLock sl (lock_);
    // Changing type, gain and order together costs one new filter and one crossfade instead of up
    // to three. The comparison is exact, so any difference counts.
    if (type == type_[k] && gain == gain_[k] && order == order_[k])
        return;
    type_[k] = type;
    gain_[k] = gain;
    order_[k] = order;
    TORVELL_TRACE_LOG ("set filter type:" + juce::String (type) + " gain:" + num (gain) + " order:"
                       + juce::String (order) + " for instance:" + juce::String (i));
    if (! initialised)
        return noteUnreadyChange();
    // updateFilter takes lock_ again, which works because a JUCE CriticalSection may be re-entered
    // by the thread that holds it. The list is rebuilt last, so that it picks up the new filter.
    updateFilter (i);
    updateSoloFilter (i);
    doUpdateWorkingFiltersList_();
}

void ZnEQV1::addBand (int i, int type, float frequency, float gain, float q, int order)
{
    if (i < 0 || i >= numInstances || type < 0 || type > 4)
        return;
    flushAudioLines();
    const auto k = (size_t) i;
    const juce::ScopedLock sl (lock_);
    type_[k] = type;
    frequency_[k] = std::clamp (frequency, 20.0f, 20000.0f);
    gain_[k] = gain;
    q_[k] = q;
    order_[k] = order;
    enabled_[k] = true;
    activated_[k] = true;
    TORVELL_TRACE_LOG ("add band type:" + juce::String (type) + " frequency:" + num (frequency_[k]) + " gain:" + num (gain)
                       + " for instance:" + juce::String (i));
    if (! initialised)
        return noteUnreadyChange();
    // The new filter goes in without a crossfade and with no earlier state. Until the list is
    // rebuilt below, working_ still owns the filter it replaces, so the raw pointers beside it
    // stay valid.
    filters_[k] = createFilter (i);
    updateSoloFilter (i);
    doUpdateWorkingFiltersList_();
}

// Builds the filter that lets one band's region be heard alone: types 0 and 1 give a low-pass at
// the band's frequency, 3 and 4 a high-pass, and 2 a band-pass whose width follows Q. Any other
// type gives null.
ZnEQV1::FilterPtr ZnEQV1::createSoloFilter (int i, int order) const
{
    const auto k = (size_t) i;
    const float f = frequency_[k];
    switch (type_[k])
    {
        case 0:
        case 1:
        {
            auto lp = std::make_shared<LowPassFilter>();
            lp->prepare (sampleRate_, f, order, 1.0f);
            return lp;
        }
        case 3:
        case 4:
        {
            auto hp = std::make_shared<HighPassFilter>();
            hp->prepare (sampleRate_, f, order, 1.0f);
            return hp;
        }
        case 2:
        {
            const double b = (double) f / (double) q_[k];
            // The edges satisfy fh - fl = f / Q and fl * fh = f * f. For f = 1000 and Q = 1 they
            // are about 618 and 1618 Hz, so the band-pass gets a centre of 1118 and a width of
            // 1000. The centre passed on is the arithmetic middle, not f itself.
            const double fl = (std::sqrt (b * b + 4.0 * (double) f * (double) f) - b) / 2.0;
            // The cap narrows high bands: f = 16000 with Q = 1 would reach about 25889 Hz, so the
            // upper edge becomes 20000 and both centre and width shrink with it.
            const double fh = std::min (20000.0, (double) f * (double) f / fl);
            auto bp = std::make_shared<BandPassFilter>();
            Dsp::Params p = bp->defaultParams();
            p[bp->findParamIndex (Dsp::idSampleRate)] = sampleRate_;
            p[bp->findParamIndex (Dsp::idOrder)] = order;
            p[bp->findParamIndex (Dsp::idFrequency)] = (fl + fh) / 2.0;
            p[bp->findParamIndex (Dsp::idBandwidthHz)] = fh - fl;
            bp->assignParams (p);
            return bp;
        }
        default:
            return nullptr;
    }
}

// The adapter is given the list's address, so the list has to outlive it. That is why callers pass
// member lists and not local ones.
std::shared_ptr<SwitchableFilter> ZnEQV1::adapterOver (const std::vector<SwitchableFilter*>& list) const
{
    return std::make_shared<SwitchableFilters> (&list);
}

// Rebuilds four parallel lists in band order; entry k of each describes the same band. Call it
// with lock_ held, because the audio side walks these lists under that lock. Clearing working_ may
// free a filter that nothing else owns.
void ZnEQV1::doUpdateWorkingFiltersList_()
{
    working_.clear();
    workingRaw_.clear();
    workingBiquads_.clear();
    workingIndices_.clear();
    for (int i = 0; i < numInstances; ++i)
        if (activated_[(size_t) i] && enabled_[(size_t) i])
        {
            auto* f = filters_[(size_t) i].get();
            auto* biquad = dynamic_cast<BiquadFilter*> (f);
            working_.push_back (filters_[(size_t) i]);
            workingRaw_.push_back (f);
            // A null entry tells processWorking to run this filter on its own; a biquad joins a
            // chain only if it was made for two channels.
            workingBiquads_.push_back (biquad != nullptr && biquad->getNumChannels() == 2 ? biquad : nullptr);
            workingIndices_.push_back (i);
        }
}

// Installs the crossfade record and the state that makes processChunk run it. Both must change
// under one hold of lock_, or the audio side could pair the new state with the old record.
void ZnEQV1::startSwitch (int instance, std::shared_ptr<SwitchableFilter> newP, std::shared_ptr<SwitchableFilter> oldP, int state)
{
    auto s = std::make_unique<FilterSwitching> (instance, std::move (newP), std::move (oldP), crossfade_);
    switch_.swap (s); // the previous record is freed when s leaves scope, under the caller's lock
    state_ = state;
}

void ZnEQV1::init()
{
    flushAudioLines();
    // The filters are built before the lock is taken, so that the audio side is not shut out
    // during that work.
    std::array<FilterPtr, numInstances> fresh;
    for (int i = 0; i < numInstances; ++i)
        fresh[(size_t) i] = createFilter (i);

    const juce::ScopedLock sl (lock_);
    // A fade of the whole equaliser (out to the unfiltered signal, or in from
    // it) runs on where it is over the rebuilt set, which it reads through
    // the working list: a rebuild (a new rate, a restore) neither turns a
    // fade-out into a switch that keeps filtering nor skips a fade-in.
    const int state = state_.load();
    if ((fading.load() && (state == switchingAll || state == switchingFromSolo)) || state == fadingIn)
    {
        filters_ = fresh;
        soloIndex_ = -1;
        soloFilter_.reset();   // a running switch holds the one it reads
        doUpdateWorkingFiltersList_();
        // The running fade-in may have been reading the solo filter just dropped, so a new one is
        // made over the working list. The crossfade position is not set back here, unlike in
        // fadeInWorkingInstances.
        if (state == fadingIn)
            fadeIn_ = std::make_unique<FilterFadeIn> (&working_, nullptr, crossfade_);
        TORVELL_TRACE_LOG ("init during a fade, fst:" + juce::String (state_.load()));
        return;
    }
    // The copy keeps the old filters alive after filters_ and working_ let go of them; oldRaw_
    // holds plain pointers to them for as long as the switch reads it. Those pointers must be
    // copied before the rebuild clears workingRaw_.
    FilterList kept = working_;
    filters_ = fresh;
    if (soloIndex_ < 0)
    {
        oldFilters_ = kept;
        oldRaw_.assign (workingRaw_.begin(), workingRaw_.end());
        doUpdateWorkingFiltersList_();
        startSwitch (-1, adapterOver (workingRaw_), adapterOver (oldRaw_), switchingAll);
    }
    else
    {
        soloIndex_ = -1;
        oldFilters_.clear();
        oldRaw_.clear();
        // When a solo was on, what sounded before is the solo filter alone, so the old side of the
        // switch holds just that.
        if (soloFilter_ != nullptr)
        {
            oldFilters_.push_back (soloFilter_);
            oldRaw_.push_back (soloFilter_.get());
        }
        soloFilter_.reset();
        doUpdateWorkingFiltersList_();
        startSwitch (-1, adapterOver (workingRaw_), adapterOver (oldRaw_), switchingFromSolo);
    }
    TORVELL_TRACE_LOG ("init, fst:" + juce::String (state_.load()));
}

// Retunes the existing filter object without a crossfade, and does nothing if the band's filter is
// not a biquad.
void ZnEQV1::reprepareBiquad (int i)
{
    const auto k = (size_t) i;
    if (auto* b = dynamic_cast<BiquadFilter*> (filters_[k].get()))
        b->prepare ((RBJFilterType) type_[k], sampleRate_, frequency_[k], q_[k], gain_[k]);
}

// Stores the value first and touches the filter only where the band's type uses that property.
// Type and order changes build a new filter and crossfade to it; Q, gain and frequency are set on
// the existing filter, so a dragged control does not start a fade at each step.
void ZnEQV1::setParam (int i, ZnEQParamType property, float value)
{
    if (i < 0 || i >= numInstances)
        return;
    flushAudioLines();
    const auto k = (size_t) i;
    const bool ready = initialised;
    const auto tail = [i, ready] { return " for instance:" + juce::String (i) + (ready ? " initialized" : " not initialized"); };

    switch (property)
    {
        case eqType:
        {
            // The cast drops the fraction, so 2.9 selects type 2.
            const int t = (int) value;
            if (t == type_[k] || t < 0 || t > 4)
                return;
            type_[k] = t;
            TORVELL_TRACE_LOG ("set filter type:" + juce::String (t) + tail());
            if (! ready)
                return noteUnreadyChange();
            const juce::ScopedLock sl (lock_);
            updateFilter (i);
            updateSoloFilter (i);
            doUpdateWorkingFiltersList_();
            return;
        }
        case eqQ:
        {
            // The comparison is with the stored value, not the last one received, so small steps
            // add up: from a stored 1.0, 1.008 is dropped but a following 1.016 is applied.
            if (std::abs (value - q_[k]) <= 0.01f)
                return;
            q_[k] = value;
            TORVELL_TRACE_LOG ("set filter Q:" + num (value) + tail());
            if (! ready)
                return noteUnreadyChange();
            const juce::ScopedLock sl (lock_);
            if (type_[k] >= 1 && type_[k] <= 3)
            {
                reprepareBiquad (i);
                // Of the solo filters only the band-pass for type 2 depends on Q; the low-pass and
                // high-pass ones are built with a fixed Q of 1.
                if (type_[k] == 2)
                    updateSoloFilterParameters (i);
            }
            else if (auto* m = dynamic_cast<MITFilter*> (filters_[k].get()))
            {
                m->setParameter (Dsp::idQ, value);
            }
            return;
        }
        case eqGain:
        {
            if (std::abs (value - gain_[k]) <= 0.01f)
                return;
            gain_[k] = value;
            TORVELL_TRACE_LOG ("set filter gain:" + num (value) + tail());
            if (! ready)
                return noteUnreadyChange();
            const juce::ScopedLock sl (lock_);
            // For types 0 and 4 the gain is just kept, ready for when the band changes to a type
            // that uses it.
            if (type_[k] >= 1 && type_[k] <= 3)
                reprepareBiquad (i);
            return;
        }
        case eqOrder:
        {
            const int o = (int) value;
            if (o == order_[k])
                return;
            order_[k] = o;
            TORVELL_TRACE_LOG ("set filter order:" + juce::String (o) + tail());
            if (! ready)
                return noteUnreadyChange();
            // The other types ignore the order, so it is stored without a rebuild. The solo filter
            // is left alone, since its order does not come from the band.
            if (type_[k] == 0 || type_[k] == 4)
            {
                const juce::ScopedLock sl (lock_);
                updateFilter (i);
                doUpdateWorkingFiltersList_();
            }
            return;
        }
        case eqFrequency:
        {
            // Clamping comes before the comparison, so repeated values beyond a limit count as no
            // change: at 20000 Hz, a request for 25000 returns early.
            const float f = std::clamp (value, 20.0f, 20000.0f);
            if (std::abs (f - frequency_[k]) <= 0.1f)
                return;
            frequency_[k] = f;
            TORVELL_TRACE_LOG ("set filter frequency:" + num (f) + tail());
            if (! ready)
                return noteUnreadyChange();
            const juce::ScopedLock sl (lock_);
            if (type_[k] >= 1 && type_[k] <= 3)
                reprepareBiquad (i);
            else if (auto* m = dynamic_cast<MITFilter*> (filters_[k].get()))
                m->setParameter (Dsp::idFrequency, f);
            updateSoloFilterParameters (i);
            return;
        }
        case eqActivated:
        case eqEnabled:
        {
            const bool v = value > 0.5f;
            auto& flag = property == eqActivated ? activated_[k] : enabled_[k];
            if (v == flag)
                return;
            flag = v;
            TORVELL_TRACE_LOG ((property == eqActivated ? "set filter activated:" : "set filter enabled:") + num (value) + tail());
            if (! ready)
                return noteUnreadyChange();
            bool endSolo = false;
            {
                const juce::ScopedLock sl (lock_);
                if (property == eqActivated)
                {
                    // A band that is not enabled is outside the working set whatever its activated
                    // flag says, so storing the flag is enough.
                    if (! enabled_[k])
                        return;
                    if (v)
                    {
                        filters_[k] = createFilter (i);
                        updateSoloFilter (i);
                        doUpdateWorkingFiltersList_();
                        return;
                    }
                }
                else if (v)
                {
                    // The filter may hold state from when it last ran; it is emptied before the
                    // band can rejoin the working set, so no old sound is released.
                    filters_[k]->reset();
                    doUpdateWorkingFiltersList_();
                    return;
                }
                // The band has left the working set.
                if (i == soloIndex_)
                {
                    // The list is rebuilt without the band before the solo ends, so the switch
                    // started by setSoloInstanceIndex leads to the remaining bands.
                    doUpdateWorkingFiltersList_();
                    endSolo = true;
                }
                else if (activated_[k] || property == eqActivated)
                {
                    fadeOutWorkingInstance (i);
                }
                else
                {
                    doUpdateWorkingFiltersList_();
                }
            }
            if (endSolo)
                setSoloInstanceIndex (-1);
            return;
        }
    }
}

void ZnEQV1::updateFilter (int i)
{
    auto f = createFilter (i);
    const juce::ScopedLock sl (lock_);
    // While a solo is on, the audio runs through the solo filter, so the band's filter can be
    // replaced without a crossfade.
    if (soloIndex_ >= 0)
    {
        filters_[(size_t) i] = f;
        return;
    }
    replacedFilter_ = filters_[(size_t) i];
    filters_[(size_t) i] = f;
    // The record carries the band's index, so processChunk leaves that band out of the working
    // list and lets the switch run its old and new filters. The caller rebuilds the list
    // afterwards.
    startSwitch (i, f, replacedFilter_, switchingInstance);
    TORVELL_TRACE_LOG ("updateFilter, fst:" + juce::String (state_.load()));
}

// Has an effect only for the soloed band. With a solo filter already in place it crossfades from
// that one to the new one.
void ZnEQV1::updateSoloFilter (int i)
{
    if (i != soloIndex_)
        return;
    auto s = createSoloFilter (i, 4);
    const juce::ScopedLock sl (lock_);
    if (soloFilter_ == nullptr)
    {
        soloFilter_ = s;
        return;
    }
    replacedFilter_ = soloFilter_;
    startSwitch (-1, s, replacedFilter_, switchingSoloToSolo);
    soloFilter_ = s;
    TORVELL_TRACE_LOG ("updateSolo, fst:" + juce::String (state_.load()));
}

void ZnEQV1::updateSoloFilterParameters (int i)
{
    if (i != soloIndex_ || soloFilter_ == nullptr)
        return;
    const auto k = (size_t) i;
    if (auto* lh = dynamic_cast<LHPassFilter*> (soloFilter_.get()))
    {
        lh->prepare (sampleRate_, frequency_[k], 6, 1.0f);
    }
    else if (auto* bp = dynamic_cast<BandPassFilter*> (soloFilter_.get()))
    {
        const double f = frequency_[k];
        const double b = f / (double) q_[k];
        const double fl = (std::sqrt (b * b + 4.0 * f * f) - b) / 2.0;
        const double fh = std::min (20000.0, f * f / fl);
        // Starting from the current parameters keeps the sample rate as set. Centre and width are
        // handed over in one call, so the filter is not given a new centre with the old width.
        Dsp::Params p = bp->currentParams();
        p[bp->findParamIndex (Dsp::idOrder)] = 6;
        p[bp->findParamIndex (Dsp::idFrequency)] = (fl + fh) / 2.0;
        p[bp->findParamIndex (Dsp::idBandwidthHz)] = fh - fl;
        bp->assignParams (p);
    }
}

// A negative n ends the solo; the current index and numbers past the last band are ignored. The
// three branches differ in what the crossfade runs between: bands to solo, solo to solo, or solo
// back to bands.
void ZnEQV1::setSoloInstanceIndex (int n)
{
    flushAudioLines();
    if (n == soloIndex_ || n >= numInstances)
        return;
    auto solo = n >= 0 ? createSoloFilter (n, 4) : nullptr;
    const juce::ScopedLock sl (lock_);
    if (n >= 0 && soloIndex_ < 0)
    {
        workingAdapter_ = adapterOver (workingRaw_);
        soloFilter_ = solo;
        startSwitch (-1, soloFilter_, workingAdapter_, switchingToSolo);
        soloIndex_ = n;
        TORVELL_TRACE_LOG ("set solo index:" + juce::String (n) + "fst:" + juce::String (state_.load()) + ", switching from working filters to solo filter");
    }
    else if (n >= 0)
    {
        // The outgoing filter is kept before soloFilter_ is overwritten, since it is the old side
        // of the switch.
        replacedFilter_ = soloFilter_;
        soloFilter_ = solo;
        startSwitch (-1, soloFilter_, replacedFilter_, switchingSoloToSolo);
        soloIndex_ = n;
        TORVELL_TRACE_LOG ("set solo index:" + juce::String (n) + "fst:" + juce::String (state_.load()) + ", switching from solo filter to solo filter");
    }
    else
    {
        soloIndex_ = -1;
        if (soloFilter_ != nullptr)
        {
            workingAdapter_ = adapterOver (workingRaw_);
            startSwitch (-1, workingAdapter_, soloFilter_, switchingFromSolo);
            TORVELL_TRACE_LOG ("set solo index:" + juce::String (-1) + "fst:" + juce::String (state_.load()) + ", switching from solo filter to working filters");
        }
    }
}

void ZnEQV1::fadeOutWorkingInstance (int i)
{
    const juce::ScopedLock sl (lock_);
    if (working_.empty())
    {
        state_ = idle;
        return;
    }
    // The fade needs the list as it was with the band still in it, so both the copy and the
    // position are taken before the rebuild. With bands 0, 2 and 5 working, removing 2 gives
    // position 1 in a copy of three filters, while the new list holds 0 and 5 for use once the
    // fade ends.
    FilterList snapshot = working_;
    const auto it = std::find (workingIndices_.begin(), workingIndices_.end(), i);
    const int position = it == workingIndices_.end() ? -1 : (int) (it - workingIndices_.begin());
    doUpdateWorkingFiltersList_();
    if (position < 0)
        return; // the band was not sounding: nothing to fade
    fadeOut_ = std::make_unique<FilterFadeOut> (position, std::move (snapshot), crossfade_);
    crossfade_.position = 0;
    state_ = fadingOutInstance;
    TORVELL_TRACE_LOG ("fadeout, fst:" + juce::String (state_.load()));
}

void ZnEQV1::startFadeOut()
{
    flushAudioLines();
    auto silent = adapterOver (silent_);
    const juce::ScopedLock sl (lock_);
    if (soloIndex_ < 0)
    {
        startSwitch (-1, silent, adapterOver (workingRaw_), switchingAll);
        TORVELL_TRACE_LOG ("fadeout, fst:" + juce::String (state_.load()) + ", from working filters to none");
    }
    else
    {
        workingAdapter_ = silent;
        startSwitch (-1, workingAdapter_, soloFilter_, switchingFromSolo);
        TORVELL_TRACE_LOG ("fadeout, fst:" + juce::String (state_.load()) + ", from solo filter to none");
    }
    // Sets this apart from an ordinary switch with the same state, which init has to treat
    // differently; the flag is cleared when the switch finishes.
    fading = true;
}

void ZnEQV1::fadeInWorkingInstances()
{
    flushAudioLines();
    const juce::ScopedLock sl (lock_);
    // Filter states are emptied first, so that the fade does not bring in the remains of sound
    // processed earlier.
    for (auto& f : working_)
        f->reset();
    if (soloIndex_ >= 0 && soloFilter_ != nullptr)
    {
        soloFilter_->reset();
        fadeIn_ = std::make_unique<FilterFadeIn> (nullptr, soloFilter_, crossfade_);
    }
    else
    {
        fadeIn_ = std::make_unique<FilterFadeIn> (&working_, nullptr, crossfade_);
    }
    crossfade_.position = 0;
    state_ = fadingIn;
    fading = false;   // a fade-out it replaces no longer runs
}

void ZnEQV1::setOutputGainDb (float db) noexcept
{
    outputGainDb_.store (db, std::memory_order_relaxed);
}

void ZnEQV1::restartOutputGain() noexcept
{
    outputGlide_.restart();
}

float ZnEQV1::gainOf (float db) noexcept
{
    // -100 dB and below count as full silence, exactly 0; above that, 0 dB gives 1 and -6 dB about
    // 0.501.
    return db <= -100.0f ? 0.0f : std::pow (10.0f, db / 20.0f);
}

void ZnEQV1::calculateAngularFreqsInLog10 (int count, std::vector<float>& w) const
{
    w.resize ((size_t) std::max (0, count));
    const float span = EQParamsRange::maxFreqInLog10 - EQParamsRange::minFreqInLog10;
    for (int i = 0; i < count; ++i)
    {
        // The points are evenly spaced in log frequency, so the middle one of three is the
        // geometric mean of the ends. A single point sits at the minimum, which also avoids
        // dividing by zero.
        const float d = EQParamsRange::minFreqInLog10 + (count > 1 ? (float) i * span / (float) (count - 1) : 0.0f);
        // Radians per sample: 1000 Hz at a rate of 48000 gives about 0.131.
        w[(size_t) i] = 2.0f * juce::MathConstants<float>::pi * std::pow (10.0f, d) / sampleRate_;
    }
}

// Runs the working filters in band order, leaving out skipInstance; -1 leaves out none, as band
// indices start at 0. Mono runs each filter singly.
void ZnEQV1::processWorking (int n, int numChannels, float* const* channels, int skipInstance) noexcept
{
    if (numChannels == 1)
    {
        for (size_t k = 0; k < working_.size(); ++k)
            if (workingIndices_[k] != skipInstance)
                working_[k]->processMono (n, channels[0]);
        return;
    }
    // Neighbouring biquads run as one chain; any other filter runs on its own, in list order.
    std::array<BiquadFilter*, numInstances> chain;
    int chained = 0;
    const auto flush = [&]
    {
        if (chained > 0)
            BiquadFilter::processChain (chain.data(), chained, n, channels);
        chained = 0;
    };
    for (size_t k = 0; k < working_.size(); ++k)
    {
        if (workingIndices_[k] == skipInstance)
            continue;
        if (workingBiquads_[k] != nullptr)
        {
            chain[(size_t) chained++] = workingBiquads_[k];
            continue;
        }
        // The collected biquads must run before this filter to keep the order. For biquad, biquad,
        // low-pass, biquad this gives a chain of two, the low-pass, then a chain of one from the
        // last flush.
        flush();
        working_[k]->process (n, channels);
    }
    flush();
}

void ZnEQV1::processFilterSwitchingMono (int n, float* samples) noexcept
{
    // A true result means the crossfade has ended. From the next chunk the idle path runs the
    // installed filters directly, and the number left in finishedLine_ is logged later by
    // flushAudioLines.
    if (switch_ != nullptr && switch_->processMono (n, samples))
    {
        state_ = idle;
        finishedLine_ = 1;
        fading = false;
    }
}

void ZnEQV1::processFilterSwitchingStereo (int n, float* const* channels) noexcept
{
    if (switch_ != nullptr && switch_->processStereo (n, channels))
    {
        state_ = idle;
        finishedLine_ = 2;
        fading = false;
    }
}

// Runs one chunk according to state_; the caller holds lock_, so lists and records cannot change
// meanwhile.
void ZnEQV1::processChunk (int n, int numChannels, float* const* channels) noexcept
{
    const bool mono = numChannels == 1;
    switch (state_.load())
    {
        case idle:
            if (soloIndex_ >= 0)
            {
                if (soloFilter_ != nullptr)
                    mono ? soloFilter_->processMono (n, channels[0]) : soloFilter_->process (n, channels);
            }
            else
            {
                processWorking (n, numChannels, channels, -1);
            }
            break;
        case switchingInstance:
            // The other bands run first, then the fall-through lets the switch process the changed
            // band after them.
            processWorking (n, numChannels, channels, switch_ != nullptr ? switch_->instanceIndex : -1);
            [[fallthrough]];
        case switchingToSolo:
        case switchingFromSolo:
        case switchingSoloToSolo:
        case switchingAll:
            mono ? processFilterSwitchingMono (n, channels[0]) : processFilterSwitchingStereo (n, channels);
            break;
        case fadingOutInstance:
            if (fadeOut_ != nullptr && (mono ? fadeOut_->processMono (n, channels[0]) : fadeOut_->processStereo (n, channels)))
                state_ = idle;
            break;
        case fadingIn:
            if (fadeIn_ != nullptr && (mono ? fadeIn_->processMono (n, channels[0]) : fadeIn_->processStereo (n, channels)))
                state_ = idle;
            break;
        default:
            break;
    }
}

bool ZnEQV1::takePendingAtOnce() noexcept
{
    // A try-lock keeps the caller from waiting. On false nothing has been changed, so the call can
    // be repeated.
    const juce::ScopedTryLock tl (lock_);
    if (! tl.isLocked())
        return false;
    // The record of the switch or fade stays until the next control operation replaces it; the
    // idle state runs what it would have ended on.
    crossfade_.position = -1;
    state_ = idle;
    fading = false;
    // With the filter states emptied, audio from before this call does not ring on in what
    // follows.
    for (auto& f : working_)
        f->reset();
    if (soloFilter_ != nullptr)
        soloFilter_->reset();
    return true;
}

void ZnEQV1::process (juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    auto& block = context.getOutputBlock();
    const int total = (int) block.getNumSamples();
    // Channels beyond the second get neither the filters nor the output gain.
    const int numChannels = (int) std::min<size_t> (2, block.getNumChannels());
    // Read once per call, so that the input and output histories are fed the same chunks even if
    // the flag changes meanwhile.
    const bool watched = watching.load (std::memory_order_relaxed);
    const float gain = getOutputGain();
    if (sampleRate_.load (std::memory_order_relaxed) != outputGlideRate_)
    {
        outputGlideRate_ = sampleRate_.load (std::memory_order_relaxed);
        outputGlide_.setRate (outputGlideRate_);
    }

    // Long blocks are cut up: with a maxBlock of 512, 1200 samples run as 512, 512 and 176. The
    // lock is released between chunks, which gives a waiting control method a chance to take it.
    for (int start = 0; start < total; start += maxBlock)
    {
        const int n = std::min (maxBlock, total - start);
        auto chunk = block.getSubBlock ((size_t) start, (size_t) n);
        if (watched)
            updateHistory (chunk, true);
        if (numChannels > 0)
        {
            const juce::ScopedTryLock tl (lock_);
            if (tl.isLocked())
            {
                float* channels[2] = { chunk.getChannelPointer (0), numChannels > 1 ? chunk.getChannelPointer (1) : nullptr };
                processChunk (n, numChannels, channels);
            }
            else
            {
                // The chunk passes unfiltered instead of making the audio thread wait for a
                // control method.
                missedBlocks_.fetch_add (1, std::memory_order_relaxed);
            }
        }
        if (numChannels > 0)
        {
            // The makeup glides to a new level (a factor of 1 leaves every sample as it is).
            float* channels[2] = { chunk.getChannelPointer (0), numChannels > 1 ? chunk.getChannelPointer (1) : nullptr };
            // Applied outside the lock and also to a missed chunk, so the output level does not
            // jump there. The output history below therefore measures the signal after this gain.
            outputGlide_.apply (channels, numChannels, n, gain);
        }
        if (watched)
            updateHistory (chunk, false);
    }
}
