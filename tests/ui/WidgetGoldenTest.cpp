// Golden renders of the image widgets in their states (tolerant comparison).
#include "WidgetTestSupport.h"

#include "resources/BinaryDataCommon.h"
#include "ui/FXSlider.h"
#include "ui/FXStateButton.h"
#include "ui/ZnKnob.h"
#include "ui/ZnSliderH.h"
#include "ui/ZnStateButton.h"

// Draws every widget state onto one board and compares it as a single image, so changing one
// widget's size or place means renewing the whole golden file. The board is rendered directly and
// never shown in a window.
TEST (WidgetGolden, WidgetsInTheirStates)
{
    ParameterListFixture f;
    auto& list = *f.list;
    juce::Component board;
    board.setSize (420, 140);
    // Declared after the fixture and the board, so the widgets are destroyed first, while the list
    // and the parent they refer to still exist.
    juce::OwnedArray<juce::Component> widgets;
    int x = 0;
    // Takes ownership of c and puts it to the right of the previous widget with a gap of 4. The
    // knobs end at x = 174, the sliders at 208 and the buttons at 328, inside the board's 420.
    auto place = [&] (juce::Component* c, int w, int h)
    {
        widgets.add (c);
        board.addAndMakeVisible (c);
        c->setBounds (x, 0, w, h);
        x += w + 4;
    };

    for (const double v : { -100.0, 0.0, 100.0 })
    {
        auto* knob = new ZnKnob (nullptr, 0.0, BinaryDataCommon::Knob01_png, BinaryDataCommon::Knob01_pngSize, &list, M_Pan, {}, {});
        knob->setValue (v, juce::dontSendNotification);
        place (knob, 54, 58);
    }
    for (const float v : { -60.0f, 6.0f })
    {
        list.setParameter (FX_Reverb_Send, v);
        place (new FXSlider (nullptr, 0.1, BinaryDataCommon::temp_binary_data_51, BinaryDataCommon::temp_binary_data_51Size,
                             &list, FX_Reverb_Send), 13, 137);
    }
    for (const bool on : { false, true })
    {
        auto* b = new ZnStateButton (nullptr, BinaryDataCommon::temp_binary_data_521, BinaryDataCommon::temp_binary_data_521Size,
                                     nullptr, -1, nullptr, {}, false);
        b->setToggleState (on, juce::dontSendNotification);
        place (b, 26, 26);
        auto* fx = new FXStateButton (nullptr, BinaryDataCommon::temp_binary_data_513, BinaryDataCommon::temp_binary_data_513Size,
                                      nullptr, -1, false);
        fx->setToggleState (on, juce::dontSendNotification);
        place (fx, 26, 26);
    }
    auto* bar = new ZnSliderH (nullptr, 1.0, BinaryDataCommon::temp_binary_data_544, BinaryDataCommon::temp_binary_data_544Size,
                               96, &list, M_Master_Vol);
    bar->setValue (1.0, juce::dontSendNotification);
    widgets.add (bar);
    board.addAndMakeVisible (bar);
    // The bar covers rows 120 to 134 and so crosses the lower ends of the 137 pixel high sliders.
    // Being added last, it is drawn over them; adding it earlier would change the picture.
    bar->setBounds (0, 120, 289, 15);

    EXPECT_TRUE (UiTest::matchesGolden (UiTest::render (board), "widget-kit-states"));
}
