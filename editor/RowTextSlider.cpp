/*
 * Puts the white look and its font on the slider and inner editor, and detaches both looks before
 * the base class is torn down.
 */
#include "editor/RowTextSlider.h"

#include "ui/ZnLookAndFeelV2.h"

RowTextSlider::RowTextSlider (juce::Slider::Listener* listener, double interval)
    : ZnTextSlider (listener, interval, nullptr, 0, nullptr, -1, {}, false)
{
    setLookAndFeel (&ZnLookAndFeelWhite::getDefault());
    valueEditor->setLookAndFeel (&ZnLookAndFeelWhite::getDefault());
    setTextFont (ZnLookAndFeelWhite::textSliderFontInfo_.getFont());
}

RowTextSlider::~RowTextSlider()
{
    valueEditor->setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}
