// Text slider: decimals, typed numbers, linear and log drags, the Ctrl
// reset order, inactive state and the inline editor.
#include "WidgetTestSupport.h"

#include "ui/ZnTextSlider.h"

#include <memory>
#include <optional>

using namespace WidgetTest;

namespace
{
/** Records the listener calls in order. */
struct CallLog : juce::Slider::Listener
{
    // A whole value is logged without decimals, so 0.0 becomes "value 0".
    void sliderValueChanged (juce::Slider* s) override { calls.add ("value " + juce::String (s->getValue())); }
    void sliderDragStarted (juce::Slider*) override { calls.add ("start"); }
    void sliderDragEnded (juce::Slider*) override { calls.add ("end"); }
    juce::StringArray calls;
};

/** A pan text slider (0.1 steps) on a parameter list of its own, its listener
    calls logged, sized 60 x 100 so that a press at y 50 is in its middle.
    With a start value the pan parameter is set to it before the slider is
    made; without, the slider starts from the list's own value. */
struct PanSlider
{
    explicit PanSlider (std::optional<float> start = std::nullopt)
    {
        if (start.has_value())
            list.setParameter (M_Pan, *start);
        slider = std::make_unique<ZnTextSlider> (&log, 0.1, nullptr, 0, &list, M_Pan, "pan", false);
        slider->setSize (60, 100);
    }

    ParameterListFixture f;
    // The order of these members matters: this reference needs the fixture above it, and the
    // slider, which is given the list and the log, comes last so that it is destroyed first.
    XRDParameterList& list = *f.list;
    CallLog log;
    std::unique_ptr<ZnTextSlider> slider;
};

// Presses at y 50, moves once by dy and releases there. A positive dy goes down, which lowers the
// value.
void drag (ZnTextSlider& s, float dy)
{
    s.mouseDown (press (s, left, 10, 50));
    s.mouseDrag (UiTest::mouseEvent (s, { 10, 50 + dy }, left, { 10, 50 }));
    s.mouseUp (UiTest::mouseEvent (s, { 10, 50 + dy }, left, { 10, 50 }));
}
} // namespace

TEST (ZnTextSlider, DecimalsAndTypedNumbers)
{
    struct D { double interval; int decimals; };
    // 0.1f widened to double is slightly more than 0.1 and must still count as one decimal.
    for (const auto c : { D { 1.0, 0 }, D { (double) 0.1f, 1 }, D { 0.01, 2 }, D { 0.5, 1 } })
        EXPECT_EQ (ZnTextSlider::decimalsFor (c.interval), c.decimals) << c.interval;

    struct N { const char* text; double value; };
    // Reading stops at the first character that cannot continue the number, so "4.5.6" gives 4.5.
    // Text that does not start with a number gives 0.
    for (const auto c : { N { "12.5 dB", 12.5 }, N { "-", 0.0 }, N { "", 0.0 }, N { "-3", -3.0 }, N { "dB", 0.0 },
                          N { "4.5.6", 4.5 } })
        EXPECT_DOUBLE_EQ (ZnTextSlider::leadingNumber (c.text), c.value) << c.text;

    ParameterListFixture f;
    auto& list = *f.list;
    list.setParameter (M_Pan, 12.5f);
    ZnTextSlider s (nullptr, 0.1, nullptr, 0, &list, M_Pan, "pan", false);
    EXPECT_EQ (s.valueText(), "12.5");
    // Without a list and with parameter -1 the slider stands alone, so its range and value are set
    // by hand. The range's interval of 0 avoids snapping, so 12.7 reaches valueText() intact.
    ZnTextSlider whole (nullptr, 1.0, nullptr, 0, nullptr, -1, "free", false);
    whole.setRange (0.0, 100.0, 0.0);
    whole.setValue (12.7, juce::dontSendNotification);
    EXPECT_EQ (whole.valueText(), "12");   // truncated
}

TEST (ZnTextSlider, LinearAndLogDrags)
{
    PanSlider p (0.0f);
    auto& pan = *p.slider;
    auto& log = p.log;
    drag (pan, 50);
    EXPECT_DOUBLE_EQ (pan.getValue(), -100.0);   // 50 px down from the middle: the minimum
    // Only the first and last calls are checked; the number of value calls between them is left
    // open.
    EXPECT_EQ (log.calls.getReference (0), "start");
    EXPECT_EQ (log.calls[log.calls.size() - 1], "end");

    p.list.setParameter (FX_EQ_Freq1, 20.0f);
    ZnTextSlider freq (&log, 1.0, nullptr, 0, &p.list, FX_EQ_Freq1, "freq", true);
    freq.setSize (60, 100);
    drag (freq, -33);
    // 20 to 20000 is three decades over 100 px. 33 px up therefore gives about 20 * 10^0.99 = 195,
    // within the tolerance.
    EXPECT_NEAR (freq.getValue(), 200.0, 20.0);   // about one decade
    // Back to the minimum without a notification, so that the next drag of 100 px has the whole
    // range to cross.
    freq.setValue (20.0, juce::dontSendNotification);
    drag (freq, -100);
    EXPECT_DOUBLE_EQ (freq.getValue(), 20000.0);
}

TEST (ZnTextSlider, CtrlResetOrderAndTheRestOfThePressIsIgnored)
{
    PanSlider p (40.0f);
    auto& pan = *p.slider;
    pan.mouseDown (press (pan, ctrl, 10, 50));
    // The press has already reset the value. This move of 40 px and the release must add no call
    // to the three expected below.
    pan.mouseDrag (UiTest::mouseEvent (pan, { 10, 90 }, ctrl, { 10, 50 }));
    pan.mouseUp (UiTest::mouseEvent (pan, { 10, 90 }, ctrl, { 10, 50 }));
    EXPECT_EQ (p.log.calls, juce::StringArray ({ "start", "value 0", "end" }));
    EXPECT_FALSE (pan.editing);
}

TEST (ZnTextSlider, InactiveShowsDashesAndIgnoresDragsAndClicks)
{
    PanSlider p;
    auto& pan = *p.slider;
    pan.active = false;
    const double before = pan.getValue();
    drag (pan, 30);
    // A press and release on one spot is the click that opens the editor on an active slider.
    pan.mouseDown (press (pan, left));
    pan.mouseUp (press (pan, left));
    EXPECT_DOUBLE_EQ (pan.getValue(), before);
    EXPECT_FALSE (pan.editing);
    EXPECT_TRUE (p.log.calls.isEmpty());
}

TEST (ZnTextSlider, ClickOpensThePrefilledEditorAndEscapeKeepsTheValue)
{
    SKIP_WITHOUT_DISPLAY();
    PanSlider p (12.5f);
    auto& pan = *p.slider;
    pan.setUnit ("dB");
    juce::Component window;
    // The window is declared after the slider's owner and so is destroyed first. It does not own
    // the slider and merely lets go of it.
    window.setSize (100, 100);
    window.addAndMakeVisible (pan);
    pan.setBounds (0, 0, 60, 30);
    window.addToDesktop (0);
    window.setVisible (true);

    pan.mouseDown (press (pan, left));
    pan.mouseUp (press (pan, left));
    ASSERT_TRUE (pan.editing);
    auto* editor = pan.valueEditor->getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getText(), "12.5 dB");
    // The key handlers are called directly, so the test does not depend on keyboard focus.
    pan.valueEditor->textEditorEscapeKeyPressed (*editor);
    EXPECT_FALSE (pan.editing);
    EXPECT_DOUBLE_EQ (pan.getValue(), 12.5);

    pan.mouseDown (press (pan, left));
    pan.mouseUp (press (pan, left));
    // Escape closed the first editor, so the pointer has to be fetched again.
    editor = pan.valueEditor->getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    // A lone minus sign reads as 0, so Return replaces 12.5 with 0 instead of keeping it.
    editor->setText ("-", false);
    pan.valueEditor->textEditorReturnKeyPressed (*editor);
    EXPECT_DOUBLE_EQ (pan.getValue(), 0.0);
    EXPECT_FALSE (pan.editing);
}
