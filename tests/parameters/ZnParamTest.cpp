// Setting and reading values through the list, normalised conversion and the
// report of program changes to a host parameter.
#include "ParameterListFixture.h"
#include "parameters/ParamControls.h"

#include <gtest/gtest.h>

TEST (ParameterValues, SetAndReadBackByKind)
{
    ParameterListFixture f;
    auto& list = *f.list;

    struct Case { int id; float set; float read; };
    const Case cases[] {
        { M_Sound_Mode, 2.9f, 2.0f },          // Int: integer part
        { M_Capo, -0.7f, 0.0f },               // toward zero
        { Str_4_Tuner, -1.9f, -1.0f },
        { M_Mic_1_Vol, 7.5f, 7.5f },           // Float: not clamped
        { FX_EQ_Freq1, 5.0f, 5.0f },           // Log: not clamped
        { M_Width, 20.0f, 20.0f },             // stored as hundredths, read as set
        { M_Acc_Toggle, 0.5f, 0.0f },          // Bool off, reads 0
        { FX_Bypassed, 0.5f, -1.0f },          // Bool off, reads -1
        { FX_Bypassed, 0.51f, 1.0f },
        { FX_Comp_SoftKnee, -1.0f, 0.0f },
        { FX_ChannelEQ_1_Toggle, 0.0f, 0.0f },
        { FX_EQ_Enabled3, -1.0f, -1.0f },
        { Open_String_2, 1.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        list.setParameter (c.id, c.set);
        EXPECT_FLOAT_EQ (list.getParameter (c.id), c.read) << list.getParam (c.id)->name_;
    }
    EXPECT_FLOAT_EQ (list.floatParam (M_Width).getValue(), 0.2f);
}

TEST (ParameterValues, FixedAndOutOfRangeIdsReadZeroAndChangeNothing)
{
    ParameterListFixture f;
    auto& list = *f.list;
    EXPECT_EQ (list.getParameter (-1), 0.0f);
    EXPECT_EQ (list.getParameter (331), 0.0f);
    EXPECT_EQ (list.getParameter (354), 0.0f);
    list.setParameter (354, 1.0f);
    list.setParameter (-5, 1.0f);
    list.setParameter (Num_Host_Params, 5.0f);
    EXPECT_EQ (list.getParameter (331), 0.0f);

    EXPECT_EQ (list.getParameter (R_Theme), 1.0f);
    list.setParameter (R_Theme, 0.0f);
    EXPECT_EQ (list.getParameter (R_Theme), 1.0f);
}

TEST (ParameterValues, OffValuesFollowTheTable)
{
    ParameterListFixture f;
    for (int id = 0; id < 354; ++id)
    {
        if (f.list->getParam (id)->kind_ != ZnParam::kindBool)
            continue;
        f.list->setParameter (id, 0.0f);
        EXPECT_FLOAT_EQ (f.list->getParameter (id), (float) XRDParameterList::offValueOf (id)) << id;
        f.list->setParameter (id, 1.0f);
        // "R-Play Toggle" shows whether the riff plays (there is no riff player
        // here) and "T-Play Toggle" turns on only with a song loaded.
        EXPECT_FLOAT_EQ (f.list->getParameter (id), id == R_Play_Toggle || id == T_Play_Toggle ? 0.0f : 1.0f) << id;
    }
}

TEST (ParameterValues, InitParamsAppliesEveryDefault)
{
    ParameterListFixture f;
    juce::AudioProcessorGraph processor;   // any processor; no host parameters yet
    f.list->initParams (processor);
    EXPECT_FLOAT_EQ (f.list->getParameter (M_Mic_1_Vol), 0.9f);
    EXPECT_FLOAT_EQ (f.list->getParameter (M_Width), 20.0f);
    EXPECT_FLOAT_EQ (f.list->getParameter (FX_EQ_Freq4), 2800.0f);
    EXPECT_FLOAT_EQ (f.list->getParameter (FX_ChannelEQ_2_Freq2), 1500.0f);
    EXPECT_FLOAT_EQ (f.list->getParameter (FX_Delay_Toggle), -1.0f);
    EXPECT_FLOAT_EQ (f.list->getParameter (Auto_Legato), 1.0f);
    EXPECT_FLOAT_EQ (f.list->getParameter (R_Theme), 1.0f);
}

TEST (ParameterConversion, NormalisedWithoutHostParameterIsLinear)
{
    ParameterListFixture f;
    auto& list = *f.list;
    EXPECT_EQ (list.getParam (R_Vel_Prop)->convertFromNormValue (0.5f), 5.0f);   // 4.5 rounds away from zero
    EXPECT_EQ (list.getParam (Str_4_Tuner)->convertFromNormValue (0.25f), -2.0f); // -1.5 rounds away from zero
    EXPECT_FLOAT_EQ (list.getParam (FX_Comp_CFReleaseTime)->convertFromNormValue (0.5f), 250.05f);
    EXPECT_FLOAT_EQ (list.getParam (FX_EQ_Freq1)->convertFromNormValue (0.5f), 10010.0f);
    EXPECT_EQ (list.getParam (M_Acc_Toggle)->convertFromNormValue (0.5f), 0.0f);
    EXPECT_EQ (list.getParam (M_Acc_Toggle)->convertFromNormValue (0.51f), 1.0f);
}

TEST (ParameterDefinition, LogDefinitionIgnoresGivenNumbersAndReassignReplacesControls)
{
    ZnParam::setControlsFactory (&ParamControls::create);   // as a parameter list does
    std::array<ZnParam*, 354> table {};
    ZnParamFloatLog log;
    log.assignParam ("Band", 3, 1.0f, 6.0f, 2.0f, "tip", table.data());
    EXPECT_EQ (log.min_, 20.0f);
    EXPECT_EQ (log.max_, 20000.0f);
    EXPECT_EQ (log.default_, 1000.0f);
    EXPECT_TRUE (log.resettable_);
    EXPECT_EQ (table[3], &log);
    EXPECT_EQ (log.getValue(), 1.0f);   // a built frequency holds 1 until set

    ZnParamInt param;
    param.assignParam ("A", 7, 0, 9, 1, {}, table.data(), true);
    param.assignParam ("A", 7, 0, 9, 1, {}, table.data(), false);
    EXPECT_NE (param.controls_.get(), nullptr);
    EXPECT_EQ (param.controls_->size(), 0);
    EXPECT_FALSE (param.resettable_);
}

namespace
{
/** Counts what a host parameter hears. */
struct HostEar : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float v) override { ++changes; last = v; }
    void parameterGestureChanged (int, bool starting) override { gestures.push_back (starting); }
    int changes = 0;
    float last = -1.0f;
    std::vector<bool> gestures;
};
} // namespace

TEST (ParameterHostReport, ProgramChangesReachTheHostOnceAndHostChangesDoNot)
{
    ParameterListFixture f;
    auto& list = *f.list;

    juce::AudioParameterFloat hostFloat ("0", "M-Mic 1 Vol", { 0.0f, 2.0f, 0.01f }, 0.9f);
    juce::AudioParameterInt hostInt ("6", "M-Sound Mode", 0, 3, 0);
    juce::AudioParameterBool hostBool ("8", "M-Acc Toggle", false);
    list.getParam (M_Mic_1_Vol)->attachHostParameter (&hostFloat);
    list.getParam (M_Sound_Mode)->attachHostParameter (&hostInt);
    list.getParam (M_Acc_Toggle)->attachHostParameter (&hostBool);
    HostEar floatEar, intEar, boolEar;
    hostFloat.addListener (&floatEar);
    hostInt.addListener (&intEar);
    hostBool.addListener (&boolEar);

    list.setParameter (M_Mic_1_Vol, 1.5f);
    EXPECT_EQ (floatEar.changes, 1);
    EXPECT_FLOAT_EQ (hostFloat.get(), 1.5f);
    list.setParameter (M_Mic_1_Vol, 1.5f);   // the host holds it already
    EXPECT_EQ (floatEar.changes, 1);

    list.setParameter (M_Sound_Mode, 2.7f);
    EXPECT_EQ (hostInt.get(), 2);
    list.setParameter (M_Sound_Mode, 2.2f);
    EXPECT_EQ (intEar.changes, 1);

    list.setParameter (M_Acc_Toggle, 1.0f);
    list.setParameter (M_Acc_Toggle, 0.9f);
    EXPECT_TRUE (hostBool.get());
    EXPECT_EQ (boolEar.changes, 1);

    // A switch the host left at a value in between (a plain framework switch
    // keeps it) that reads as the state set is still set to exactly 0 or 1.
    auto& hostBoolValue = static_cast<juce::AudioProcessorParameter&> (hostBool);
    for (const auto& [inBetween, set] : { std::pair { 0.67f, 1.0f }, std::pair { 0.33f, 0.0f } })
    {
        hostBoolValue.setValue (inBetween);
        list.setParameter (M_Acc_Toggle, set);
        EXPECT_EQ (hostBoolValue.getValue(), set) << inBetween;
    }
    EXPECT_EQ (boolEar.changes, 3);

    // A change that came from the host is stored but not sent back.
    auto& mic = *list.getParam (M_Mic_1_Vol);
    mic.hostSetting_ = true;
    mic.valueCallback_ (M_Mic_1_Vol, 0.25f);
    mic.hostSetting_ = false;
    EXPECT_FLOAT_EQ (list.getParameter (M_Mic_1_Vol), 0.25f);
    EXPECT_EQ (floatEar.changes, 1);

    // "M-Width" reports the percentage, stores the fraction.
    juce::AudioParameterFloat hostWidth ("5", "M-Width", { 1.0f, 100.0f, 0.01f }, 20.0f);
    list.getParam (M_Width)->attachHostParameter (&hostWidth);
    list.setParameter (M_Width, 50.0f);
    EXPECT_FLOAT_EQ (hostWidth.get(), 50.0f);
    EXPECT_FLOAT_EQ (list.getParameter (M_Width), 50.0f);

    // Gestures: only for published ids, one open at a time.
    list.beginParameterChangeGesture (M_Mic_1_Vol);
    list.beginParameterChangeGesture (M_Mic_1_Vol);
    list.endParameterChangeGesture (M_Mic_1_Vol);
    list.endParameterChangeGesture (M_Mic_1_Vol);
    list.beginParameterChangeGesture (-1);
    list.beginParameterChangeGesture (331);
    EXPECT_EQ (floatEar.gestures, (std::vector<bool> { true, false }));
    EXPECT_FALSE (mic.gestureOpen_);

    hostFloat.removeListener (&floatEar);
    hostInt.removeListener (&intEar);
    hostBool.removeListener (&boolEar);
}

TEST (ParameterHostReport, ConversionUsesTheHostMappingWhenPublished)
{
    ParameterListFixture f;
    juce::AudioParameterInt hostInt ("23", "R-Swing", 0, 100, 0);
    f.list->getParam (R_Swing)->attachHostParameter (&hostInt);
    EXPECT_EQ (f.list->getParam (R_Swing)->convertFromNormValue (0.505f), hostInt.convertFrom0to1 (0.505f));
}

TEST (ParameterSmoother, GlidesExponentiallyFromZero)
{
    ZnParamFloat gain;
    gain.setParamValue (1.0f);
    float smoothed = 0.0f;
    for (int frame = 1; frame <= 200; ++frame)
    {
        smoothed = gain.nextSmoothed();
        if (frame == 1)
        {
            EXPECT_FLOAT_EQ (smoothed, 0.005f);
        }
    }
    EXPECT_NEAR (smoothed, 1.0 - std::pow (0.995, 200), 1.0e-5);   // one time constant: about 63 %
    EXPECT_EQ (gain.getValue(), 1.0f);
}
