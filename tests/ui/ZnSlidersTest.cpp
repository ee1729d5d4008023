// Parameter-bound sliders, knobs, tuner, bar slider and the multi-thumb
// threshold editor: frames, presses and drags against the parameter list.
#include "WidgetTestSupport.h"

#include "resources/BinaryDataCommon.h"
#include "ui/SingleAllocator.h"
#include "ui/ZnKnob.h"
#include "ui/ZnMultipleSlidersV1.h"
#include "ui/ZnSliderH.h"
#include "ui/ZnTuner.h"

using namespace WidgetTest;

TEST (ZnSliders, KnobFrameFromValue)
{
    ParameterListFixture f;
    auto& list = *f.list;
    ZnKnob knob (nullptr, 0.0, BinaryDataCommon::Knob01_png, BinaryDataCommon::Knob01_pngSize, &list, M_Pan, {}, {});
    // The frame height is the knob's own height, so the strip is divided according to setSize(),
    // and resizing the knob changes the frame count.
    knob.setSize (54, 58);   // 31 frames of 54 x 58
    struct Case { double value; int frame; };
    // The range is -100 to 100 over frames 0 to 30, truncated: 98 gives 198 / 200 * 30 = 29.7, so
    // frame 29. The last frame appears only at the very top.
    for (const auto c : { Case { -100.0, 0 }, Case { 100.0, 30 }, Case { 98.0, 29 }, Case { 0.0, 15 } })
    {
        knob.setValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (knob.currentFrame(), c.frame) << c.value;
    }
    // 31 * 58 = 1798 rows of strip hold a single 1000-row frame, so frame 0 is used for every
    // value, even the maximum.
    knob.setSize (54, 1000);   // taller than half the strip: one frame
    knob.setValue (100.0, juce::dontSendNotification);
    EXPECT_EQ (knob.currentFrame(), 0);
}

TEST (ZnSliders, KnobRefreshAndCtrlResetThroughTheListener)
{
    ParameterListFixture f;
    auto& list = *f.list;
    WidgetRecorder owner;
    ZnKnob knob (&owner, 0.0, nullptr, 0, &list, M_Pan, {}, {});
    knob.setSize (54, 58);
    // The value goes into the list and not into the knob. Marking it and then calling
    // checkControlUpdates() is what carries it to the knob.
    list.setParameter (M_Pan, 40.0f);
    list.markForRefresh (M_Pan, nullptr);
    list.checkControlUpdates();
    EXPECT_DOUBLE_EQ (knob.getValue(), 40.0);
    EXPECT_TRUE (owner.values.empty());   // a refresh is not reported

    // Ctrl with a press resets the parameter to its default. Unlike the refresh above, this is
    // reported to the owner, and the test pumps messages until the report arrives.
    knob.mouseDown (press (knob, ctrl));
    UiTest::pumpUntil ([&] { return ! owner.values.empty(); });
    ASSERT_FALSE (owner.values.empty());
    EXPECT_DOUBLE_EQ (owner.values.back(), 0.0);   // M-Pan's default
    knob.mouseUp (press (knob, ctrl));

    // With no list and index -1 there is no parameter to describe, so the tooltip stays empty.
    ZnKnob unbound (&owner, 0.0, nullptr, 0, nullptr, -1, {}, {});
    EXPECT_TRUE (unbound.getTooltip().isEmpty());
}

TEST (ZnSliders, KnobDragHundredPixelsIsTheFullRange)
{
    // The drag needs a component that is really on the desktop, so the test is skipped where there
    // is no display.
    SKIP_WITHOUT_DISPLAY();
    ParameterListFixture f;
    auto& list = *f.list;
    // Starting at the minimum leaves the full range above the knob, so an upward drag can cover
    // all of it.
    list.setParameter (M_Pan, -100.0f);
    ZnKnob knob (nullptr, 0.0, nullptr, 0, &list, M_Pan, {}, {});
    juce::Component host;
    host.setSize (200, 400);
    host.addAndMakeVisible (knob);
    knob.setBounds (0, 200, 54, 58);
    host.addToDesktop (0);
    host.setVisible (true);
    knob.mouseDown (press (knob, left, 20, 20));
    // From y = 20 to y = -30 is 50 pixels up, half of the 100-pixel travel: -100 + 100 = 0.
    knob.mouseDrag (UiTest::mouseEvent (knob, { 20, -30 }, left, { 20, 20 }));
    EXPECT_NEAR (knob.getValue(), 0.0, 1.0);
    // 110 pixels from the press would reach 120, so the value is held at the maximum of 100.
    knob.mouseDrag (UiTest::mouseEvent (knob, { 20, -90 }, left, { 20, 20 }));
    EXPECT_DOUBLE_EQ (knob.getValue(), 100.0);
    knob.mouseUp (UiTest::mouseEvent (knob, { 20, -90 }, left, { 20, 20 }));
}

TEST (ZnSliders, TunerShowsItsLabelsWhilePressed)
{
    SKIP_WITHOUT_DISPLAY();
    ParameterListFixture f;
    auto& list = *f.list;
    list.setParameter (Str_4_Tuner, 0.0f);
    WidgetRecorder owner;
    ZnTuner tuner (&owner, 0.0, nullptr, 0, &list, Str_4_Tuner);
    ZnLabel a ("", "", nullptr, 0), b ("", "", nullptr, 0);
    // The tuner keeps pointers to labels that the test owns; it shows and hides them but does not
    // create them.
    tuner.linkedLabels = { &a, &b };
    juce::Component host;
    host.setSize (100, 200);
    host.addAndMakeVisible (tuner);
    host.addAndMakeVisible (a);
    host.addAndMakeVisible (b);
    // Both labels start hidden so that seeing them after mouseDown() proves that the press showed
    // them.
    a.setVisible (false);
    b.setVisible (false);
    tuner.setBounds (0, 50, 40, 40);
    host.addToDesktop (0);
    host.setVisible (true);

    tuner.mouseDown (press (tuner, left, 20, 10));
    EXPECT_TRUE (a.isVisible() && b.isVisible());
    tuner.mouseDrag (UiTest::mouseEvent (tuner, { 20, 30 }, left, { 20, 10 }));
    EXPECT_DOUBLE_EQ (tuner.getValue(), -2.0);   // 20 px down: the whole range
    tuner.mouseUp (UiTest::mouseEvent (tuner, { 20, 30 }, left, { 20, 10 }));
    // The release hides the labels again, and the value reached by the drag has been reported to
    // the owner.
    EXPECT_FALSE (a.isVisible() || b.isVisible());
    ASSERT_FALSE (owner.values.empty());
    EXPECT_DOUBLE_EQ (owner.values.back(), -2.0);
}

TEST (ZnSliders, BarSliderFrameAndCentring)
{
    ParameterListFixture f;
    auto& list = *f.list;
    ZnSliderH bar (nullptr, 1.0, BinaryDataCommon::temp_binary_data_544, BinaryDataCommon::temp_binary_data_544Size,
                   96, &list, M_Master_Vol);
    // Sets the range explicitly so that the frames below follow from 0 to 2; an interval of 0
    // makes the slider continuous.
    bar.setRange (0.0, 2.0, 0.0);
    struct Case { double value; int frame; };
    // With 96 frames the last index is 95. The middle value gives 0.5 * 95 = 47.5 and must show
    // frame 48, so truncating that product, as the knob does, would fail here.
    for (const auto c : { Case { 0.0, 0 }, Case { 2.0, 95 }, Case { 1.0, 48 } })
    {
        bar.setValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (bar.barFrame(), c.frame) << c.value;
    }
    // The slider is taller than its frame: (15 - 5) / 2 = 5 rows stay free above and below it.
    bar.setSize (289, 15);
    bar.setValue (2.0, juce::dontSendNotification);
    juce::Image out (juce::Image::ARGB, 289, 15, true);
    {
        juce::Graphics g (out);
        bar.paint (g);
    }
    // The 5-pixel frame lands in rows 5..9 and nowhere else.
    auto rowInk = [&] (int y) { int n = 0; for (int x = 0; x < 289; ++x) n += out.getPixelAt (x, y).getAlpha() > 0; return n; };
    for (int y = 0; y < 15; ++y)
        if (y < 5 || y > 9)
            EXPECT_EQ (rowInk (y), 0) << y;
    EXPECT_GT (rowInk (5) + rowInk (6) + rowInk (7) + rowInk (8) + rowInk (9), 0);
}

namespace
{
/** A fixed-size list of atomic entries, as the slider bar edits them. */
struct AtomicList
{
    // Atomics can be neither copied nor moved, so the vector gets its final size here and is then
    // filled with store(). It cannot grow later.
    explicit AtomicList (const std::vector<int>& start) : entries (start.size())
    {
        for (size_t i = 0; i < start.size(); ++i)
            entries[i].store (start[i]);
    }
    // Copies the entries into plain integers so that whole lists can be compared in one check.
    std::vector<int> values() const
    {
        std::vector<int> v;
        for (const auto& e : entries)
            v.push_back (e.load());
        return v;
    }
    int operator[] (size_t i) const { return entries[i].load(); }
    // Hands out a pointer and a length into this list's own storage, so the list must outlive any
    // slider built on it.
    ZnMultipleSlidersV1::Entries span() { return { entries.data(), entries.size() }; }
    std::vector<std::atomic<int32_t>> entries;
};
} // namespace

TEST (ZnSliders, MultipleSlidersResetAndLimits)
{
    // The reset values depend on the number of entries and not on what they held before: three
    // entries give 95, 63, 31 and a single one gives 63.
    struct Case { std::vector<int> start; std::vector<int> reset; };
    for (const auto& c : { Case { { 1, 2, 3, 4 }, { 95, 63, 47, 31 } }, Case { { 5, 4, 3 }, { 95, 63, 31 } },
                           Case { { 9 }, { 63 } } })
    {
        AtomicList values (c.start);
        ZnMultipleSlidersV1 s (values.span(), {});
        s.setSize (200, 30);
        s.mouseDown (press (s, ctrl));
        EXPECT_EQ (values.values(), c.reset);
    }

    AtomicList values ({ 95, 63, 47, 31 });
    juce::Array<juce::Image> thumbs;
    for (int i = 0; i < 4; ++i)
        thumbs.add (juce::Image (juce::Image::ARGB, 15, 30, true));
    // The thumbs are 15 pixels wide, so a width of 142 leaves 142 - 15 = 127 pixels of travel, one
    // pixel for each step in value.
    ZnMultipleSlidersV1 s (values.span(), thumbs);
    s.setSize (142, 30);   // span 127
    // Moves the mouse just inside a thumb, which makes it the one that later drags act on; no
    // press is sent. The x is returned so that a drag can start from the same place.
    auto hoverThumb = [&] (int i)
    {
        const int x = s.thumbPosition (i) + 1;
        s.mouseMove (UiTest::mouseEvent (s, { (float) x, 5 }));
        return x;
    };
    EXPECT_EQ (hoverThumb (0), s.thumbPosition (0) + 1);
    EXPECT_EQ (s.hoverIndex, 0);
    s.mouseDrag (UiTest::mouseEvent (s, { 1, 5 }));
    EXPECT_EQ (values[0], 95);   // t = 0 is refused: the first thumb stops at 125
    s.mouseDrag (UiTest::mouseEvent (s, { 3, 5 }));
    EXPECT_EQ (values[0], 95);   // t = 1: refused too
    // One pixel further gives t = 2 and the value 127 - 2 = 125, the highest the first thumb may
    // take. Values fall from left to right.
    s.mouseDrag (UiTest::mouseEvent (s, { 4, 5 }));
    EXPECT_EQ (values[0], 125);

    hoverThumb (3);
    s.mouseDrag (UiTest::mouseEvent (s, { 128, 5 }));
    EXPECT_EQ (values[3], 1);
    s.mouseDrag (UiTest::mouseEvent (s, { 140, 5 }));   // past the end: stays at 1
    EXPECT_EQ (values[3], 1);

    // Grabbing a thumb off its exact position must not shift it: a drag to the hovered x leaves 47
    // in place.
    const int x = hoverThumb (2);
    s.mouseDrag (UiTest::mouseEvent (s, { (float) x, 5 }));   // same x as hovered: unchanged
    EXPECT_EQ (values[2], 47);
    // x = 20 is t = 18, or a value of 109, above the 63 of thumb 1. The move is refused outright,
    // so the thumb does not slide up to its neighbour.
    s.mouseDrag (UiTest::mouseEvent (s, { 20, 5 }));   // would pass thumb 1
    EXPECT_EQ (values[2], 47);
}

TEST (ZnSliders, SingleAllocatorRebuildsInPlace)
{
    // Static because a local struct cannot use its function's automatic variables. It counts the
    // probes currently alive.
    static int alive = 0;
    struct Probe { explicit Probe (int v) : value (v) { ++alive; } ~Probe() { --alive; } int value; };
    {
        SingleAllocator<Probe> holder;
        auto* a = holder.createInstance (1);
        // The second call destroys the first probe and builds the new one at the same address, so
        // the earlier pointer now leads to the new object. One probe stays alive until the holder
        // goes out of scope and destroys it.
        auto* b = holder.createInstance (2);
        EXPECT_EQ (a, b);
        EXPECT_EQ (b->value, 2);
        EXPECT_EQ (alive, 1);
    }
    EXPECT_EQ (alive, 0);
}
