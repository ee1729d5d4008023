#include "dsp/ZnFxModuleV1.h"

#include "dsp/ZnFxModuleHost.h"
#include "foundation/XRDParametersEnum.h"
#include "foundation/ZnParameterListV1.h"

#include <algorithm>
#include <cmath>

namespace
{
/** The stored state of switch id in list; null (reads as off) when id is
    not a switch there. */
const std::atomic<bool>* switchState (const ZnParameterList& list, int id) noexcept
{
    auto* param = list.getParam (id);
    jassert (param != nullptr && param->kind_ == ZnParam::kindBool);
    if (param == nullptr || param->kind_ != ZnParam::kindBool)
        return nullptr;
    return &static_cast<const ZnParamBool*> (param)->value_;
}
} // namespace

ZnFxModuleV1::ZnFxModuleV1 (const ZnInstrument* inst, ZnParameterList* list, ZnReverbV1::EngineStart reverbStart)
    : instrument (inst), parameterList (list), reverb (reverbStart)
{
    if (auto* host = dynamic_cast<ZnFxModuleHost*> (list))
        host->fxModuleSlot() = this;
    init();
}

ZnFxModuleV1::~ZnFxModuleV1()
{
    if (auto* host = dynamic_cast<ZnFxModuleHost*> (parameterList); host != nullptr && host->fxModuleSlot() == this)
        host->fxModuleSlot() = nullptr;
}

void ZnFxModuleV1::init()
{
    if (parameterList != nullptr)
    {
        const auto& list = *parameterList;
        switches_.bypass = switchState (list, FX_Bypassed);
        switches_.compressor = switchState (list, FX_Comp_Toggle);
        switches_.equaliser = switchState (list, FX_EQ_Toggle);
        switches_.delay = switchState (list, FX_Delay_Toggle);
        switches_.reverb = switchState (list, FX_Reverb_Toggle);
    }
    subBlockSize_ = subBlockSize;
    for (auto* b : { &delayReturn_, &send_, &reverbInput_, &compressed_ })
        b->setSize (2, subBlockSize, false, false, false);
}

void ZnFxModuleV1::reInit (bool useDefaultRate)
{
    reset();
    const float rate = useDefaultRate ? 44100.0f : engineRate_.load();
    compressor.setSampleRate (rate);
    compressorMix_.setRate (rate);
    // Nothing rendered at this rate yet: the first block takes the switch and the makeups as set.
    compressorMix_.restart();
    compressor.restartMakeupGlide();
    mainEQ.restartOutputGain();
    delay.setSampleRate (rate);
    delay.restartSends();
    mainEQ.setSampleRate (rate);
    reverb.setSampleRate (rate);
    if (! useDefaultRate)
        reverb.releaseEngine();
    channelEQ1.setSampleRate (rate);
    channelEQ2.setSampleRate (rate);
    unsettled_.store (allUnsettled);
}

void ZnFxModuleV1::settleBeforeFirstBlock() noexcept
{
    if (clearRequested_.load (std::memory_order_relaxed) && clearRequested_.exchange (false))
    {
        clearMemories();
        unsettled_.fetch_or (allUnsettled);
    }
    const int unsettled = unsettled_.load();
    if (unsettled == 0)
        return;
    if ((unsettled & 8) != 0)
        reverb.endFadeOutAtOnce();
    int left = unsettled & 7;
    ZnEQV1* eqs[] = { &mainEQ, &channelEQ1, &channelEQ2 };
    for (int k = 0; k < 3; ++k)
        if ((left & (1 << k)) != 0 && eqs[k]->takePendingAtOnce())
            left &= ~(1 << k);
    // An equaliser whose lock the control side held (real time only) settles at the next block.
    unsettled_.fetch_and (~(unsettled & ~left));
}

void ZnFxModuleV1::clearMemories() noexcept
{
    compressor.resetState();
    compressor.restartMakeupGlide();
    compressorMix_.restart();
    // The delay and the reverb clear at their next section, under their own hand-overs; an
    // equaliser's filters start from silence when it settles as at a first block.
    delay.requestClear();
    reverb.requestReset();
    for (auto* eq : { &mainEQ, &channelEQ1, &channelEQ2 })
        eq->restartOutputGain();
}

void ZnFxModuleV1::updateHostTempo (double bpm, int denominator)
{
    const bool newDenominator = denominator != denominator_;
    hostTempo_ = bpm;
    denominator_ = denominator;
    // Without the sync the manual tempo stays, but a new denominator applies.
    if (bpmSync_)
        delay.updateBPM (hostTempo_, denominator_);
    else if (newDenominator)
        delay.updateBPM (delayBpm_, denominator_);
}

void ZnFxModuleV1::setDelayBpm (float bpm)
{
    delayBpm_ = bpm;
    if (! bpmSync_)
        delay.updateBPM (delayBpm_, denominator_);
}

void ZnFxModuleV1::setDelayBpmSync (bool on)
{
    bpmSync_ = on;
    delay.updateBPM (on ? hostTempo_ : (double) delayBpm_, denominator_);
}

bool ZnFxModuleV1::shouldProcess() const noexcept
{
    return mainEQ.fading.load() || reverb.isFadingOut() || ZnFxSwitches::isOn (switches_.bypass)
        || ZnFxSwitches::isOn (switches_.compressor) || compressorMix_.value() != 0.0f
        || compressorMix_.remaining() > 0;
}

void ZnFxModuleV1::process (juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    auto& block = context.getOutputBlock();
    const int total = (int) block.getNumSamples();
    if (total <= 0 || block.getNumChannels() < 2)
        return;
    const int s = subBlockSize_ > 0 ? subBlockSize_ : subBlockSize;
    for (int offset = 0; offset < total; offset += s)
    {
        auto sub = block.getSubsetChannelBlock (0, 2).getSubBlock ((size_t) offset, (size_t) std::min (s, total - offset));
        juce::dsp::ProcessContextReplacing<float> ctx (sub);
        processBlock (ctx);
    }
}

void ZnFxModuleV1::processRack (float** channels, int numFrames) noexcept
{
    if (channels == nullptr || numFrames <= 0)
        return;
    juce::dsp::AudioBlock<float> block (channels, 2, (size_t) numFrames);
    juce::dsp::ProcessContextReplacing<float> context (block);
    process (context);
}

bool ZnFxModuleV1::channelEqFadingOut (int index) const noexcept
{
    if (index == 0)
        return channelEQ1.fading.load();
    if (index == 1)
        return channelEQ2.fading.load();
    return false;
}

void ZnFxModuleV1::processChannelEq (int index, float** channels, int numFrames) noexcept
{
    if ((index != 0 && index != 1) || channels == nullptr || numFrames <= 0)
        return;
    auto& eq = index == 0 ? channelEQ1 : channelEQ2;
    juce::dsp::AudioBlock<float> block (channels, 2, (size_t) numFrames);
    for (int offset = 0; offset < numFrames; offset += ZnEQV1::maxBlock)
    {
        auto sub = block.getSubBlock ((size_t) offset, (size_t) std::min (ZnEQV1::maxBlock, numFrames - offset));
        juce::dsp::ProcessContextReplacing<float> context (sub);
        eq.process (context);
    }
}

void ZnFxModuleV1::runCompressor (float* l, float* r, int n, bool on) noexcept
{
    const float target = on ? 1.0f : 0.0f;
    if (! compressorMix_.steadyAt (target) || compressorMix_.value() != 1.0f)
    {
        // Off, or on the way between off and on: the compressor follows the signal on a copy,
        // with the curve in use, so that switching it on finds its gain settled, and the output
        // glides between the dry signal and the compressed one (two versions of one signal: a
        // straight line keeps the level between theirs).
        compressor.adoptPendingTable();
        float* cl = compressed_.getWritePointer (0);
        float* cr = compressed_.getWritePointer (1);
        std::copy_n (l, n, cl);
        std::copy_n (r, n, cr);
        compressor.processStereo (cl, cr, n, compressor.rmsDetection.load (std::memory_order_relaxed),
                                  compressor.autoRelease.load (std::memory_order_relaxed));
        if (compressorMix_.steadyAt (target) && compressorMix_.value() == 0.0f)
            return;
        for (int i = 0; i < n; ++i)
        {
            const float m = compressorMix_.next (target);
            l[i] += m * (cl[i] - l[i]);
            r[i] += m * (cr[i] - r[i]);
        }
        return;
    }
    compressor.adoptPendingTable();
    const bool rms = compressor.rmsDetection.load (std::memory_order_relaxed);
    const bool autoRelease = compressor.autoRelease.load (std::memory_order_relaxed);
    auto& h = compressor.history;
    if (! h.watching.load (std::memory_order_relaxed))
    {
        compressor.processStereo (l, r, n, rms, autoRelease);
        return;
    }
    // The meters are watched: they take the input, the output and the smoothed gains.
    for (int i = 0; i < n; ++i)
        h.inputPairs[(size_t) i] = { std::abs (l[i]), std::abs (r[i]) };
    compressor.processStereo (l, r, n, rms, autoRelease, h.gains.data());
    for (int i = 0; i < n; ++i)
        h.outputPairs[(size_t) i] = { l[i], r[i] };
    h.updateHistoryStereo (n);
}

void ZnFxModuleV1::processBlock (juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    auto& block = context.getOutputBlock();
    const int n = (int) std::min<size_t> (block.getNumSamples(), (size_t) subBlockSize);
    if (n <= 0 || block.getNumChannels() < 2)
        return;
    float* l = block.getChannelPointer (0);
    float* r = block.getChannelPointer (1);

    // The rack's switch takes the compressor in and out as its own switch does, gliding.
    const bool rackOn = ZnFxSwitches::isOn (switches_.bypass);
    runCompressor (l, r, n, rackOn && ZnFxSwitches::isOn (switches_.compressor));
    // Bypassed, with no fade left: only the compressor's glide to the dry signal was to run, or
    // its following of the signal, so that switching the rack on finds its gain settled.
    if (! rackOn && ! mainEQ.fading.load() && ! reverb.isFadingOut())
        return;

    if (ZnFxSwitches::isOn (switches_.equaliser) || mainEQ.on.load() || mainEQ.fading.load())
    {
        auto sub = block.getSubBlock (0, (size_t) n);
        juce::dsp::ProcessContextReplacing<float> ctx (sub);
        mainEQ.process (ctx);
    }

    const bool delayOn = ZnFxSwitches::isOn (switches_.delay) && delay.getEnabledCount() > 0;
    // Bypassed, the reverb sounds only while it fades out: the equaliser's switch runs longer
    // than the reverb's fade, and must not bring the reverb back after it.
    const bool reverbActive = (rackOn && reverb.isOn()) || reverb.isFadingOut();
    if (! delayOn && ! reverbActive)
        return;

    for (auto* b : { &delayReturn_, &send_, &reverbInput_ })
        b->setNotClear();

    if (delayOn)
    {
        float* retL = delayReturn_.getWritePointer (0);
        float* retR = delayReturn_.getWritePointer (1);
        float* sendL = send_.getWritePointer (0);
        float* sendR = send_.getWritePointer (1);
        delay.processSection (l, r, retL, retR, sendL, sendR, n);
        if (reverbActive)
        {
            float* inL = reverbInput_.getWritePointer (0);
            float* inR = reverbInput_.getWritePointer (1);
            juce::FloatVectorOperations::add (inL, l, sendL, n);
            juce::FloatVectorOperations::add (inR, r, sendR, n);
            juce::dsp::AudioBlock<float> in (reverbInput_.getArrayOfWritePointers(), 2, (size_t) n);
            juce::dsp::AudioBlock<float> out (send_.getArrayOfWritePointers(), 2, (size_t) n);
            juce::dsp::ProcessContextNonReplacing<float> ctx (in, out);
            reverb.process (ctx);
        }
        juce::FloatVectorOperations::add (l, retL, n);
        juce::FloatVectorOperations::add (r, retR, n);
    }
    else
    {
        float* dry[2] = { l, r };
        juce::dsp::AudioBlock<float> in (dry, 2, (size_t) n);
        juce::dsp::AudioBlock<float> out (send_.getArrayOfWritePointers(), 2, (size_t) n);
        juce::dsp::ProcessContextNonReplacing<float> ctx (in, out);
        reverb.process (ctx);
    }
    if (reverbActive)
    {
        juce::FloatVectorOperations::add (l, send_.getReadPointer (0), n);
        juce::FloatVectorOperations::add (r, send_.getReadPointer (1), n);
    }
}
