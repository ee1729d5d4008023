// The host parameters: what the host sees, values both ways, gestures.
#include "HostProcessorFixture.h"
#include "parameters/juceParameterFloatLog.h"

#include <gtest/gtest.h>

namespace
{
/** Counts what the processor tells the host. */
struct HostListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        edits.push_back ({ index, value });
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { begins.push_back (index); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ends.push_back (index); }

    // Each pair holds the host's parameter index and the normalised value, in order of arrival.
    // The index is not the parameter id: id 25 is hidden, so id 26 has index 25. Tests therefore
    // take the index from the adapter.
    std::vector<std::pair<int, float>> edits;
    std::vector<int> begins, ends;
};

// Reads the id back from the decimal text that the adapter was published under. The cast is not
// checked here, so p must be a juce::RangedAudioParameter; the loop below asserts that before it
// calls this.
int hostIdOf (juce::AudioProcessorParameter* p)
{
    return dynamic_cast<juce::RangedAudioParameter*> (p)->getParameterID().getIntValue();
}
} // namespace

// Walks the published parameters in host order and ties each one to its entry in the list, then
// walks the list to prove the reverse. The order matters because the host addresses parameters by
// index.
TEST (HostParameters, PublishesTheHostVisibleParametersInIdOrder)
{
    HostProcessorFixture processor;
    const auto& params = processor.getParameters();
    ASSERT_EQ (params.size(), 164);

    // Indexed by kind_, so this relies on the four kinds having the values 0 to 3.
    int kinds[4] {};
    int previous = -1;
    for (auto* p : params)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        ASSERT_NE (ranged, nullptr);
        const int id = hostIdOf (p);
        EXPECT_EQ (ranged->getParameterID(), juce::String (id)) << "decimal id text, no leading zeros";
        // Starting from -1 lets id 0 pass, and the strict comparison also rules out an id
        // published twice.
        EXPECT_GT (id, previous);
        EXPECT_LE (id, 330);
        previous = id;
        auto* param = processor.list().getParam (id);
        EXPECT_TRUE (param->hostVisible_);
        EXPECT_EQ (param->hostParameter_, ranged);
        EXPECT_EQ (p->getName (100), param->name_);
        EXPECT_TRUE (p->getLabel().isEmpty());
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_TRUE (p->isMetaParameter());
        ++kinds[param->kind_];
    }
    EXPECT_EQ (kinds[ZnParam::kindFloat], 91);
    EXPECT_EQ (kinds[ZnParam::kindFloatLog], 24);
    EXPECT_EQ (kinds[ZnParam::kindInt], 29);
    EXPECT_EQ (kinds[ZnParam::kindBool], 20);
    EXPECT_EQ (params[0]->getName (100), "M-Mic 1 Vol");
    EXPECT_EQ (hostIdOf (params[0]), 0);
    EXPECT_EQ (hostIdOf (params[163]), 330);

    // The other direction: a visible id up to 330 must have an adapter, and a hidden or higher id
    // must have none.
    for (int id = 0; id < ZnParameterList::numParameters; ++id)
    {
        auto* param = processor.list().getParam (id);
        EXPECT_EQ (param->hostParameter_ != nullptr, param->hostVisible_ && id <= 330) << id;
    }
}

TEST (HostParameters, RangesDefaultsAndTextsByKind)
{
    HostProcessorFixture processor;
    auto* freq1 = processor.host (FX_EQ_Freq1);   // 20..20000 Hz, default 30
    EXPECT_NEAR (freq1->convertFrom0to1 (0.0f), 20.0f, 1e-3f);
    EXPECT_NEAR (freq1->convertFrom0to1 (0.25f), 112.47f, 0.01f);
    EXPECT_NEAR (freq1->convertFrom0to1 (0.5f), 632.46f, 0.01f);
    EXPECT_NEAR (freq1->convertFrom0to1 (0.75f), 3556.56f, 0.01f);
    EXPECT_NEAR (freq1->convertFrom0to1 (1.0f), 20000.0f, 0.05f);
    // The inverse is ln(value / 20) / ln(1000): for 1000 Hz that is 3.912 / 6.908 = 0.566323, and
    // for the default of 30 Hz 0.058697.
    EXPECT_NEAR (freq1->convertTo0to1 (1000.0f), 0.566323f, 1e-6f);
    EXPECT_NEAR (freq1->convertTo0to1 (100.0f), 0.232990f, 1e-6f);
    EXPECT_NEAR (freq1->getDefaultValue(), 0.058697f, 1e-6f);
    EXPECT_NEAR (freq1->convertFrom0to1 (0.3f), 20.0f * std::pow (1000.0f, 0.3f), 0.01f) << "no snapping";
    EXPECT_EQ (freq1->getText (freq1->convertTo0to1 (1000.0f), 0), "1000.00");
    EXPECT_EQ (freq1->getText (freq1->convertTo0to1 (30.0f), 0), "30.00");
    // With a maximum length of 4 the text is 1000, while the length of 0 used above gives the full
    // 1000.00.
    EXPECT_EQ (juceParameterFloatLog::frequencyText (1000.0f, 4), "1000");

    // Linear float: 0.01 grid from the minimum, two-decimal text.
    auto* mic = processor.host (M_Mic_1_Vol);   // 0..2, default 0.9
    // 0.3333 of the range 0..2 is 0.6666, which lands on the grid at 0.67.
    EXPECT_NEAR (mic->convertFrom0to1 (0.3333f), 0.67f, 1e-6f);
    EXPECT_NEAR (mic->getDefaultValue(), 0.45f, 1e-6f);
    EXPECT_EQ (mic->getText (mic->convertTo0to1 (0.9f), 0), "0.90");

    // Integer: bounds and default as whole numbers.
    auto* capo = dynamic_cast<juce::AudioParameterInt*> (processor.host (M_Capo));
    ASSERT_NE (capo, nullptr);
    EXPECT_EQ (capo->getRange().getStart(), 0);
    EXPECT_EQ (capo->getRange().getEnd(), 11);
    EXPECT_EQ (capo->get(), 0);

    // Switches: on by default only above 0.5 (defaults of -1 and 0 are off).
    struct SwitchCase { int id; bool on; };
    for (const auto& c : { SwitchCase { M_Fret_Sound, true }, { M_Acc_Toggle, false }, { FX_Bypassed, true } })
    {
        auto* sw = dynamic_cast<juce::AudioParameterBool*> (processor.host (c.id));
        ASSERT_NE (sw, nullptr) << c.id;
        EXPECT_EQ (sw->get(), c.on) << c.id;
    }
}

// Follows a value from the host's side through the adapter, the dispatch and the stored value to a
// control on screen. The cases share one processor and depend on their order: "resent unchanged"
// and "integer equal" only mean something after the case before them.
TEST (HostParameters, HostValuesReachTheDispatchOnceAndAreNotEchoed)
{
    HostProcessorFixture processor;
    // Must come after the processor has built its list, because it replaces the callback of each
    // parameter. It still runs the real dispatch, so values are stored as usual. The callbacks
    // refer to this object, so no host value may arrive once it is gone.
    DispatchRecorder recorder (processor.list());
    HostListener listener;
    processor.addListener (&listener);
    MarkedControl control (&processor.list(), M_Mic_1_Vol);

    struct Case
    {
        const char* what;
        int id;
        float normalised;
        bool dispatched;
        float value;    // dispatched
        float stored;   // read back
    };
    // 0.455 of 0..2 is 0.91. Off is dispatched as -1, the off value of that switch, yet reads back
    // as 0. A value in between is first reduced to on or off: 0.67 after "on" is no change, while
    // 0.33 turns the switch off and dispatches once.
    const Case cases[] = {
        { "float moves one 0.01 step", M_Mic_1_Vol, 0.455f, true, 0.91f, 0.91f },
        { "float resent unchanged", M_Mic_1_Vol, 0.455f, false, 0.0f, 0.91f },
        { "frequency to the middle", FX_EQ_Freq1, 0.5f, true, 632.456f, 632.456f },
        { "integer changes", M_Capo, 3.0f / 11.0f, true, 3.0f, 3.0f },
        { "integer equal", M_Capo, 3.0f / 11.0f, false, 0.0f, 3.0f },
        { "switch off", M_Fret_Sound, 0.0f, true, -1.0f, 0.0f },
        { "switch off again", M_Fret_Sound, 0.0f, false, 0.0f, 0.0f },
        { "switch on", M_Fret_Sound, 1.0f, true, 1.0f, 1.0f },
        { "switch in between, reads as on", M_Fret_Sound, 0.67f, false, 0.0f, 1.0f },
        { "switch in between, reads as off", M_Fret_Sound, 0.33f, true, -1.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        // Cleared for each case, so that the counts below belong to a single setValue call.
        recorder.calls.clear();
        listener.edits.clear();
        control.needsUpdate_ = false;
        processor.host (c.id)->setValue (c.normalised);   // as the host's wrapper stores a value
        if (c.dispatched)
        {
            ASSERT_EQ (recorder.calls.size(), 1u) << c.what;
            EXPECT_EQ (recorder.calls[0].first, c.id) << c.what;
            EXPECT_NEAR (recorder.calls[0].second, c.value, 1e-3f) << c.what;
        }
        else
        {
            EXPECT_TRUE (recorder.calls.empty()) << c.what;
        }
        EXPECT_NEAR (processor.list().getParameter (c.id), c.stored, 1e-3f) << c.what;
        EXPECT_TRUE (listener.edits.empty()) << c.what << ": a host value never goes back to the host";
        if (c.id == M_Mic_1_Vol)
        {
            // The control watches M_Mic_1_Vol alone, and it must be marked only when the value
            // really changed, so a resent value causes no redraw.
            EXPECT_EQ (control.needsUpdate_.load(), c.dispatched) << c.what;
        }
        if (c.id == M_Fret_Sound)
        {
            EXPECT_EQ (processor.host (c.id)->getValue(), c.stored) << c.what << ": a switch holds exactly 0 or 1";
        }
    }
    // The listener is destroyed before the processor, which would otherwise keep a pointer to it.
    processor.removeListener (&listener);
}

// Covers the opposite direction: a change made by the program goes to the host through the
// adapter. Five sets give four edits, because the repeated master volume is not reported again.
TEST (HostParameters, ProgramChangesAreReportedOnceWithoutADispatch)
{
    HostProcessorFixture processor;
    DispatchRecorder recorder (processor.list());
    HostListener listener;
    processor.addListener (&listener);

    processor.list().setParameter (M_Master_Vol, 1.5f);
    processor.list().setParameter (M_Master_Vol, 1.5f);   // unchanged: nothing more to report
    processor.list().setParameter (FX_EQ_Freq1, 1000.0f);
    processor.list().setParameter (M_Fret_Sound, 0.0f);
    processor.list().setParameter (M_Width, 50.0f);       // the host sees the percentage

    EXPECT_TRUE (recorder.calls.empty()) << "the adapters' own valueChanged does not dispatch again";
    ASSERT_EQ (listener.edits.size(), 4u);
    const int index = processor.host (M_Master_Vol)->getParameterIndex();
    EXPECT_EQ (listener.edits[0].first, index);
    // 1.5 in the range 0..2 is 0.75 for the host.
    EXPECT_NEAR (listener.edits[0].second, 0.75f, 1e-6f);
    EXPECT_NEAR (listener.edits[1].second, 0.566323f, 1e-6f);
    EXPECT_EQ (listener.edits[2].second, 0.0f);
    // Converted back before comparing: in the range 1..100 a width of 50 is (50 - 1) / 99 =
    // 0.4949, not 0.5.
    EXPECT_NEAR (processor.host (M_Width)->convertFrom0to1 (listener.edits[3].second), 50.0f, 1e-4f);
    processor.removeListener (&listener);
}

// A gesture gives the user priority over automation: while it is open, values from the host are
// dropped, but values set by the program are still reported. Begin and end are each passed on
// once, however often they are repeated.
TEST (HostParameters, GesturesHoldOffHostValues)
{
    HostProcessorFixture processor;
    DispatchRecorder recorder (processor.list());
    HostListener listener;
    processor.addListener (&listener);
    auto& list = processor.list();
    auto* pan = processor.host (M_Pan);

    list.beginParameterChangeGesture (M_Pan);
    list.beginParameterChangeGesture (M_Pan);   // a second begin changes nothing
    // 0.75 of -100..100 would be 50. The same value is sent again after the gesture, where it must
    // be applied.
    pan->setValue (0.75f);
    EXPECT_TRUE (recorder.calls.empty()) << "host automation is dropped while the user drags";
    EXPECT_EQ (list.getParameter (M_Pan), 0.0f);

    list.setParameter (M_Pan, -20.0f);   // the user's drag still reaches the host
    EXPECT_EQ (listener.edits.size(), 1u);
    list.endParameterChangeGesture (M_Pan);
    list.endParameterChangeGesture (M_Pan);   // an end without a begin changes nothing
    EXPECT_FALSE (list.getParam (M_Pan)->gestureOpen_.load());
    EXPECT_EQ (listener.begins, std::vector<int> { pan->getParameterIndex() });
    EXPECT_EQ (listener.ends, std::vector<int> { pan->getParameterIndex() });

    pan->setValue (0.75f);
    ASSERT_EQ (recorder.calls.size(), 1u) << "after the drag the host applies again";
    EXPECT_NEAR (list.getParameter (M_Pan), 50.0f, 1e-4f);

    // Ids that cannot be host parameters, and hidden ones, are ignored.
    for (int id : { -1, 331, 353, 1000, (int) R_Vel_Prop })
    {
        // 331 is the first id past the host range, 353 the last id of the list, and -1 and 1000
        // lie outside it. R_Vel_Prop is within the host range but hidden, so the range check alone
        // would not stop it.
        list.beginParameterChangeGesture (id);
        list.endParameterChangeGesture (id);
    }
    EXPECT_EQ (listener.begins.size(), 1u);
    EXPECT_FALSE (list.getParam (R_Vel_Prop)->gestureOpen_.load());
    processor.removeListener (&listener);
}

// A controller position between 0 and 1 must give the same value as the host's slider at that
// position. Half of the capo range 0..11 is 5.5 and becomes 6, and 0.2 on a switch is below one
// half and so off.
TEST (HostParameters, ControllerConversionUsesTheHostMapping)
{
    HostProcessorFixture processor;
    auto& list = processor.list();
    struct Case { int id; float normalised; float expected; };
    const Case cases[] = {
        { M_Pitch_Bend, 8192.0f / 16383.0f, 0.0f },   // centred bend snaps to 0.00
        { M_Master_Vol, 1.0f, 2.0f },
        { FX_EQ_Freq1, 0.5f, 632.456f },
        { M_Capo, 0.5f, 6.0f },
        { M_Fret_Sound, 0.2f, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (list.getParam (c.id)->convertFromNormValue (c.normalised), c.expected, 1e-3f) << c.id;
}
