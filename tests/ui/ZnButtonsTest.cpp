// Parameter-bound image buttons: refresh thresholds, index stepping, radio
// selection, modifier presses against the real parameter list, frames drawn.
#include "WidgetTestSupport.h"

#include "resources/BinaryDataCommon.h"
#include "ui/ZnIndexButton.h"
#include "ui/ZnRadioButton.h"
#include "ui/ZnStateButton.h"
#include "ui/ZnStateClickButton.h"

using namespace WidgetTest;

TEST (ZnButtons, HalfIsOnForStateButtonAndOffForStateClickButton)
{
    ParameterListFixture f;
    auto& list = *f.list;
    ZnStateButton state (nullptr, nullptr, 0, &list, FX_Comp_Toggle, nullptr, {}, false);
    ZnStateClickButton lit (nullptr, nullptr, 0, {}, &list, FX_Comp_Toggle);

    struct Case { float value; bool stateOn; bool litOn; };
    for (const auto c : { Case { 0.5f, true, false }, Case { 0.51f, true, true }, Case { 1.0f, true, true },
                          Case { -1.0f, false, false }, Case { 0.49f, false, false } })
    {
        // The expected states are computed from the value read back, not from c.value, because a
        // bool parameter does not keep an in-between number such as 0.51.
        list.getParam (FX_Comp_Toggle)->setValueAsFloat (c.value);
        const float read = list.getParameter (FX_Comp_Toggle);
        // Setting the value is only the first of three steps: the mark names the parameter as
        // changed, and the poll then passes the value on to its controls. The toggle states are
        // read after the poll for that reason.
        list.markForRefresh (FX_Comp_Toggle, nullptr);
        list.checkControlUpdates();
        // Bool parameters store only on or off; the thresholds are checked
        // directly too, through a float parameter's value path.
        EXPECT_EQ (state.getToggleState(), read >= 0.5f) << c.value;
        EXPECT_EQ (lit.getToggleState(), read > 0.5f) << c.value;
    }

    // A float parameter keeps 0.5 exactly, so this pair shows the boundary itself: 0.5 >= 0.5
    // turns the first button on, while 0.5 > 0.5 is false and leaves the second off.
    ZnStateButton pan (nullptr, nullptr, 0, &list, M_Master_Vol, nullptr, {}, false);
    ZnStateClickButton panLit (nullptr, nullptr, 0, {}, &list, M_Master_Vol);
    list.setParameter (M_Master_Vol, 0.5f);
    list.markForRefresh (M_Master_Vol, nullptr);
    list.checkControlUpdates();
    EXPECT_TRUE (pan.getToggleState());
    EXPECT_FALSE (panLit.getToggleState());
}

TEST (ZnButtons, IndexButtonStepsAndWraps)
{
    ParameterListFixture f;
    auto& list = *f.list;
    // Fixes the start at index 0, since the expected sequence below depends on it.
    list.setParameter (Auto_Legato, 0.0f);
    ZnIndexButton legato (nullptr, nullptr, 0, &list, Auto_Legato, nullptr, false);
    std::vector<int> seen;
    // Three states and four clicks: 0 goes to 1, then 2, wraps to 0 and goes on to 1. The fourth
    // click shows that stepping still works after the wrap.
    for (int i = 0; i < 4; ++i)
    {
        legato.clicked();
        seen.push_back (legato.currentIndex);
    }
    EXPECT_EQ (seen, (std::vector<int> { 1, 2, 0, 1 }));

    ZnIndexButton capo (nullptr, nullptr, 0, &list, M_Capo_Logic_Switch, nullptr, false);
    // The start is read, not assumed. With two states the other index is 1 - start, so a start of
    // 0 gives 1 and then 0 again.
    const int start = capo.currentIndex;
    capo.clicked();
    EXPECT_EQ (capo.currentIndex, 1 - start);
    capo.clicked();
    EXPECT_EQ (capo.currentIndex, start);

    // No parameter and a strip shorter than the button: no states, no step.
    ZnIndexButton empty (nullptr, nullptr, 0, nullptr, -1, nullptr, false);
    empty.setSize (20, 20);
    empty.clicked();
    EXPECT_EQ (empty.currentIndex, 0);
}

TEST (ZnButtons, RadioGroupFollowsValueAndNegativeShowsNone)
{
    ParameterListFixture f;
    auto& list = *f.list;
    ZnRadioButtonManager manager;
    juce::Component page;   // the framework's radio groups are among siblings
    // Declared after the manager and the page, so the buttons are destroyed first, while both of
    // those still exist.
    std::vector<std::unique_ptr<ZnRadioButton>> buttons;
    for (int v = 0; v <= 2; ++v)
    {
        buttons.push_back (std::make_unique<ZnRadioButton> (nullptr, &manager, v, nullptr, 0, &list, Play_Mode,
                                                            juce::String(), nullptr));
        page.addAndMakeVisible (*buttons.back());
    }
    // Puts button i's state in bit i, so one comparison checks the lit button and the dark ones
    // together. Value 2 lights only the third button: 1 << 2 = 4.
    auto onMask = [&] { int m = 0; for (int i = 0; i < 3; ++i) m |= buttons[(size_t) i]->getToggleState() << i; return m; };

    struct Case { float value; int mask; };
    for (const auto c : { Case { 2.0f, 4 }, Case { 1.0f, 2 }, Case { 0.0f, 1 } })
    {
        list.setParameter (Play_Mode, c.value);
        list.markForRefresh (Play_Mode, nullptr);
        list.checkControlUpdates();
        EXPECT_EQ (onMask(), c.mask) << c.value;
        // The manager must follow the same poll as the buttons, or a later select() would bring
        // back an old choice.
        EXPECT_EQ (manager.currentValue, (int) c.value);
    }
    // Written straight into the manager, past the parameter list, so select() alone has to update
    // the buttons. The loop ended on value 0 with the first button lit, and that one must go out.
    manager.currentValue = -1;
    manager.select();
    EXPECT_EQ (onMask(), 0);
    manager.currentValue = 7;   // past the last button
    manager.select();
    EXPECT_EQ (onMask(), 0);
    EXPECT_EQ (buttons[0]->captionX, -2);
    EXPECT_EQ (buttons[0]->captionY, -1);
}

TEST (ZnButtons, CtrlPressResetsOnlyWhenTheStateChanges)
{
    ParameterListFixture f;
    auto& list = *f.list;
    WidgetRecorder owner;
    // The value is moved off its default before the button is built, so the button starts off and
    // the first Ctrl press has something to reset.
    list.setParameter (FX_Comp_Toggle, -1.0f);   // default is on
    ZnStateButton button (&owner, nullptr, 0, &list, FX_Comp_Toggle, nullptr, {}, false);
    button.setSize (20, 20);
    ASSERT_FALSE (button.getToggleState());
    button.mouseDown (press (button, ctrl));
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (owner.clicks, 1);
    // The same press again finds nothing to change, so the owner must not hear of a click and the
    // count stays at 1.
    button.mouseDown (press (button, ctrl));   // already at the default
    EXPECT_EQ (owner.clicks, 1);

    ZnIndexButton legato (&owner, nullptr, 0, &list, Auto_Legato, nullptr, false);
    legato.setSize (20, 20);
    // Sets the index directly, so the reset has to come down from 2. This button acts on mouseUp,
    // where the state button above acts on mouseDown.
    legato.currentIndex = 2;
    legato.mouseUp (press (legato, ctrl));
    EXPECT_EQ (legato.currentIndex, 1);   // the default
    // The owner is shared by both buttons: one click from the state button and one from this reset
    // make 2.
    EXPECT_EQ (owner.clicks, 2);
}

TEST (ZnButtons, AssignmentPressOnlyForHostVisibleParameters)
{
    SKIP_WITHOUT_DISPLAY();
    ParameterListFixture f;
    auto& list = *f.list;
    WidgetRecorder owner;
    ZnStateButton visible (&owner, nullptr, 0, &list, FX_Comp_Toggle, nullptr, {}, false);
    ZnStateButton hidden (&owner, nullptr, 0, &list, M_Capo_Logic_Switch, nullptr, {}, false);
    ZnStateButton unbound (&owner, nullptr, 0, nullptr, -1, nullptr, {}, false);
    for (auto* b : { &visible, &hidden, &unbound })
        b->setSize (20, 20);

    const bool before = visible.getToggleState();
    // Both flags are set in one event to check which has priority. The toggle state is compared
    // with the one read before the press.
    visible.mouseDown (press (visible, juce::ModifierKeys (right.getRawFlags() | juce::ModifierKeys::ctrlModifier)));
    EXPECT_TRUE (takeOpenedWindow());   // right wins over Ctrl: no reset
    EXPECT_EQ (visible.getToggleState(), before);
    visible.mouseDown (press (visible, alt));
    EXPECT_TRUE (takeOpenedWindow());
    hidden.mouseDown (press (hidden, alt));
    EXPECT_FALSE (takeOpenedWindow());
    unbound.mouseDown (press (unbound, right));
    EXPECT_FALSE (takeOpenedWindow());
    EXPECT_TRUE (unbound.getTooltip().isEmpty());
    // Four presses were sent in all, and none may reach the owner as a click, whether or not a
    // window opened.
    EXPECT_EQ (owner.clicks, 0);
}

TEST (ZnButtons, StateButtonFrames)
{
    // A 3-frame strip made here: frame k is a flat colour.
    const juce::Colour colours[] { juce::Colours::red, juce::Colours::green, juce::Colours::blue };
    juce::Image strip (juce::Image::ARGB, 10, 30, true);
    {
        // The inner block ends the Graphics object before the strip is encoded. Frame k fills rows
        // k * 10 to k * 10 + 9, so frame 2 covers rows 20 to 29.
        juce::Graphics g (strip);
        for (int k = 0; k < 3; ++k)
        {
            g.setColour (colours[k]);
            g.fillRect (0, k * 10, 10, 10);
        }
    }
    // The button takes encoded image bytes and a size. The stream is declared before the button,
    // so its bytes outlive it.
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (strip, png);

    ParameterListFixture f;
    ZnStateButton button (nullptr, (const char*) png.getData(), (int) png.getDataSize(), nullptr, -1, nullptr, {}, false);
    button.setSize (20, 10);   // stretched to the width
    // Off gives frame 0 and off with the mouse over gives frame 1. On gives frame 2 with or
    // without the mouse, as three frames leave no separate picture for hovering while on.
    struct Case { bool on; bool over; int frame; };
    for (const auto c : { Case { false, false, 0 }, Case { false, true, 1 }, Case { true, false, 2 }, Case { true, true, 2 } })
    {
        button.setToggleState (c.on, juce::dontSendNotification);
        juce::Image out (juce::Image::ARGB, 20, 10, true);
        juce::Graphics g (out);
        button.paintButton (g, c.over, false);
        // Column 15 lies outside the strip's own 10 pixels, so the colour is found there only if
        // the frame was stretched to 20. Row 5 is mid-frame, away from the edges where
        // neighbouring frames could blend in.
        EXPECT_EQ (out.getPixelAt (15, 5), colours[c.frame]) << c.on << c.over;
    }
}

TEST (ZnButtons, DimWhenDisabledTwoFrameButton)
{
    const auto* data = BinaryDataCommon::temp_binary_data_521;   // a 26 x 52 two-frame strip
    const int size = BinaryDataCommon::temp_binary_data_521Size;
    juce::Component parent;
    ZnStateButton dim (nullptr, data, size, nullptr, -1, nullptr, {}, true);
    ZnStateButton plain (nullptr, data, size, nullptr, -1, nullptr, {}, false);
    parent.addAndMakeVisible (dim);
    parent.addAndMakeVisible (plain);
    dim.setSize (26, 26);
    plain.setSize (26, 26);
    // Disabling the parent disables both children, as a component counts as enabled only while its
    // parents are. The buttons then differ only in the last constructor argument.
    parent.setEnabled (false);

    // Takes the highest alpha of the whole picture, so transparent corners in the artwork do not
    // matter.
    auto alphaOf = [] (ZnStateButton& b)
    {
        juce::Image out (juce::Image::ARGB, 26, 26, true);
        juce::Graphics g (out);
        b.paintButton (g, false, false);
        int best = 0;
        for (int y = 0; y < 26; ++y)
            for (int x = 0; x < 26; ++x)
                best = juce::jmax (best, (int) out.getPixelAt (x, y).getAlpha());
        return best;
    };
    // Half of 255 is 127.5, and the tolerance of 3 leaves room for rounding in the blend. The
    // plain button must stay fully opaque even though it is disabled too.
    EXPECT_NEAR (alphaOf (dim), 128, 3);
    EXPECT_EQ (alphaOf (plain), 255);
}
