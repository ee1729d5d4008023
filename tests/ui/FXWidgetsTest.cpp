// Effect-panel widgets: the modifier matrix, thresholds at construction and
// refresh, the fader's thumb geometry and drags, and the image combo box.
#include "WidgetTestSupport.h"

#include "resources/BinaryDataCommon.h"
#include "ui/FXComboBox.h"
#include "ui/FXSlider.h"
#include "ui/FXStateButton.h"
#include "ui/ZnComboBoxV1.h"

using namespace WidgetTest;

namespace
{
// Returned as a temporary, so the slider is built straight in the caller's variable; a component
// can't be copied.
FXSlider makeFader (WidgetRecorder& owner, ZnParameterList* list, int id)
{
    return FXSlider (&owner, 0.1, BinaryDataCommon::temp_binary_data_51, BinaryDataCommon::temp_binary_data_51Size, list, id);
}
} // namespace

TEST (FXWidgets, StateButtonThresholdsDifferAtBuildAndRefresh)
{
    // 0.3 lies between the two thresholds, so the same value reads as on when the button is built
    // and as off once it is refreshed.
    ParameterListFixture f;
    auto& list = *f.list;
    list.setParameter (M_Master_Vol, 0.3f);
    FXStateButton b (nullptr, nullptr, 0, &list, M_Master_Vol, false);
    EXPECT_TRUE (b.getToggleState());   // > 0 at construction
    list.markForRefresh (M_Master_Vol, nullptr);
    list.checkControlUpdates();
    EXPECT_FALSE (b.getToggleState());   // >= 0.5 after a refresh
    EXPECT_EQ (b.getTooltip(), "Master Volume");
}

// A Ctrl press puts each kind of widget back to its parameter's default. Each one starts away from
// that default, so the reset is visible.
TEST (FXWidgets, CtrlResets)
{
    ParameterListFixture f;
    auto& list = *f.list;
    WidgetRecorder owner;

    list.setParameter (FX_Comp_Toggle, -1.0f);   // default on
    FXStateButton button (&owner, nullptr, 0, &list, FX_Comp_Toggle, false);
    button.setSize (20, 20);
    button.mouseDown (press (button, ctrl));
    EXPECT_TRUE (button.getToggleState());
    // A reset still reaches the owner as a click.
    EXPECT_EQ (owner.clicks, 1);

    FXComboBox combo (&owner, nullptr, 0, &list, Play_Mode);
    combo.setSize (60, 20);
    // Item ids start at 1 because a JUCE combo box keeps 0 for no selection; parameter value v is
    // therefore item v + 1.
    for (int i = 0; i < 3; ++i)
        combo.addItem (juce::String (i), i + 1);
    // Set silently, so that the one selection the owner records below can only come from the
    // reset.
    combo.setSelectedId (3, juce::dontSendNotification);
    combo.mouseDown (press (combo, ctrl));
    EXPECT_EQ (combo.getSelectedId(), 1);   // default 0 -> item 1
    // The owner hears of the selection through the message loop, not during the press, so messages
    // must run before the count is checked.
    UiTest::pumpUntil ([&] { return ! owner.selections.empty(); });
    ASSERT_EQ (owner.selections.size(), 1u);

    list.setParameter (M_Pan, 50.0f);
    auto fader = makeFader (owner, &list, M_Pan);
    fader.setSize (13, 137);
    fader.mouseDown (press (fader, ctrl));
    EXPECT_DOUBLE_EQ (fader.getValue(), 0.0);
    // The press was used up by the reset and must not also begin a drag.
    EXPECT_EQ (owner.dragStarts, 0);
}

TEST (FXWidgets, ComboUpdateKeepsSelectionForNegativeValues)
{
    ParameterListFixture f;
    auto& list = *f.list;
    FXComboBox combo (nullptr, nullptr, 0, &list, M_Pan);
    for (int i = 0; i < 3; ++i)
        combo.addItem (juce::String (i), i + 1);
    combo.setSelectedId (2, juce::dontSendNotification);
    // No item stands for -40, so the refresh leaves item 2 selected; the value 2 further down does
    // have one, item 3.
    list.setParameter (M_Pan, -40.0f);
    list.markForRefresh (M_Pan, nullptr);
    list.checkControlUpdates();
    EXPECT_EQ (combo.getSelectedId(), 2);
    list.setParameter (M_Pan, 2.0f);
    list.markForRefresh (M_Pan, nullptr);
    list.checkControlUpdates();
    EXPECT_EQ (combo.getSelectedId(), 3);
}

TEST (FXWidgets, FaderThumbAndDrags)
{
    ParameterListFixture f;
    auto& list = *f.list;
    WidgetRecorder owner;
    list.setParameter (FX_Reverb_Send, -60.0f);
    auto fader = makeFader (owner, &list, FX_Reverb_Send);   // -60..6, not host-visible
    // A height of 137 leaves 100 pixels of travel, the other 37 being taken up. The thumb's top is
    // at 100 for the minimum and 0 for the maximum, so over the range of 66 one pixel is worth
    // 0.66.
    fader.setSize (13, 137);
    ASSERT_EQ (fader.travel_, 100);
    EXPECT_EQ (fader.thumbTop(), 100);

    // A click beside the thumb: nothing moves, the drag still ends.
    fader.mouseDown (press (fader, left, 5, 20));
    // The thumb starts at 100, so the press at 20 missed it; had it been caught, these 20 pixels
    // upwards would have raised the value.
    fader.mouseDrag (UiTest::mouseEvent (fader, { 5, 0 }, left, { 5, 20 }));
    fader.mouseUp (press (fader, left, 5, 0));
    EXPECT_DOUBLE_EQ (fader.getValue(), -60.0);
    EXPECT_EQ (owner.dragStarts, 0);
    // The end is reported even though no start was, so an owner can't count on the two coming in
    // pairs.
    EXPECT_EQ (owner.dragEnds, 1);

    // Alt on a parameter that is not host-visible is a plain press.
    fader.mouseDown (press (fader, alt, 5, 110));
    EXPECT_EQ (owner.dragStarts, 1);
    // From 110 up to 60 is 50 of the 100 pixels, half the range: -60 + 33 = -27. The tolerance is
    // just over half of the 0.1 given to the slider.
    fader.mouseDrag (UiTest::mouseEvent (fader, { 5, 60 }, alt, { 5, 110 }));
    EXPECT_NEAR (fader.getValue(), -60.0 + 66.0 * 0.5, 0.051);
    fader.mouseDrag (UiTest::mouseEvent (fader, { 5, 10 }, alt, { 5, 110 }));
    EXPECT_DOUBLE_EQ (fader.getValue(), 6.0);   // full travel: the maximum
    // 190 pixels upwards is more than the travel, and the value stays at the maximum.
    fader.mouseDrag (UiTest::mouseEvent (fader, { 5, -80 }, alt, { 5, 110 }));
    EXPECT_DOUBLE_EQ (fader.getValue(), 6.0);
    fader.mouseUp (press (fader, alt, 5, -80));
    // The second end counts on from the press beside the thumb.
    EXPECT_EQ (owner.dragEnds, 2);
    EXPECT_EQ (fader.thumbTop(), 0);
    EXPECT_FALSE (owner.values.empty());

    // No room to travel: no division by zero, no drag.
    auto tight = makeFader (owner, &list, FX_Reverb_Send);
    tight.setSize (13, 37);
    EXPECT_EQ (tight.travel_, 0);
    EXPECT_GE (tight.thumbTop(), 0);
}

// Alt or a right click opens the window for the button and the host-visible fader. It stays shut
// for a button with no parameter, for the plain combo box and for a fader whose parameter is not
// host-visible.
TEST (FXWidgets, ModifierMatrixOpensTheAssignmentWindowOnlyWhereAllowed)
{
    SKIP_WITHOUT_DISPLAY();
    ParameterListFixture f;
    auto& list = *f.list;
    WidgetRecorder owner;
    FXStateButton button (&owner, nullptr, 0, &list, FX_Comp_Toggle, false);
    FXStateButton unbound (&owner, nullptr, 0, nullptr, -1, false);
    FXComboBox combo (&owner, nullptr, 0, &list, Play_Mode);
    auto fader = makeFader (owner, &list, M_Pan);
    auto hiddenFader = makeFader (owner, &list, FX_Reverb_Send);
    // The list's type is spelled out because pointers to different widget classes have no common
    // type to deduce.
    for (juce::Component* c : std::initializer_list<juce::Component*> { &button, &unbound, &combo, &fader, &hiddenFader })
        c->setSize (13, 137);

    struct Case { juce::Component* widget; juce::ModifierKeys mods; bool opens; };
    const Case cases[] { { &button, alt, true }, { &button, right, true }, { &unbound, alt, false },
                         { &combo, alt, false }, { &fader, alt, true }, { &fader, right, true },
                         { &hiddenFader, alt, false } };
    for (const auto& c : cases)
    {
        // y = 200 is below the 137 pixel widget, so the press misses the fader's thumb wherever it
        // stands and only the modifier matters.
        c.widget->mouseDown (press (*c.widget, c.mods, 5, 200));
        EXPECT_EQ (takeOpenedWindow(), c.opens) << c.widget->getName();
        c.widget->mouseUp (press (*c.widget, left, 5, 200));
    }
}

TEST (FXWidgets, ImageComboBox)
{
    SKIP_WITHOUT_DISPLAY();
    ParameterListFixture f;
    auto& list = *f.list;
    WidgetRecorder owner;
    // Both boxes are bound to the same parameter; only this one gets a name and images, and only
    // this one opens the assignment window below.
    ZnComboBoxV1 play (&owner, nullptr, 0, &list, Play_Mode);
    play.setName ("PlayMode");
    ZnComboBoxV1 sound (&owner, nullptr, 0, &list, Play_Mode);
    const juce::Colour colours[] { juce::Colours::red, juce::Colours::green, juce::Colours::blue };
    for (int i = 0; i < 3; ++i)
    {
        // Each image is two 10 pixel halves, the plain colour above a darker one, so the pixel
        // read later tells which half was drawn.
        juce::Image img (juce::Image::ARGB, 30, 20, true);
        juce::Graphics g (img);
        g.setColour (colours[i]);
        g.fillRect (0, 0, 30, 10);
        g.setColour (colours[i].darker());
        g.fillRect (0, 10, 30, 10);
        play.addImage (img);
        play.addItem (juce::String (i), i + 1);
        sound.addItem (juce::String (i), i + 1);
    }
    play.setSize (30, 10);
    play.setSelectedId (2, juce::dontSendNotification);
    juce::Image out (juce::Image::ARGB, 30, 10, true);
    {
        juce::Graphics g (out);
        play.paint (g);
    }
    // Item 2 shows the second image, green. The whole 20 pixel image squeezed into the 10 pixel
    // box would give the darker green here, so this also proves that the upper half is drawn at
    // its own size.
    EXPECT_EQ (out.getPixelAt (15, 5), colours[1]);

    play.mouseDown (press (play, alt));
    EXPECT_TRUE (takeOpenedWindow());
    EXPECT_FALSE (play.isPopupActive());   // the list does not stack on the window
    sound.mouseDown (press (sound, alt));
    EXPECT_FALSE (takeOpenedWindow());
    // Closes any list the press has opened, so that it doesn't stay up for the steps that follow.
    sound.hidePopup();

    play.mouseDown (press (play, ctrl));
    EXPECT_EQ (play.getSelectedId(), 1);
    play.hidePopup();
}
