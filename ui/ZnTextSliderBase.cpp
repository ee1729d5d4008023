/*
 * Font and colour are each looked up in the same order: the custom one if its flag is set, the
 * component's look if it is a ZnLookAndFeelV1, and otherwise that class's default look.
 */
#include "ui/ZnTextSliderBase.h"

#include "ui/ZnLookAndFeelV1.h"

juce::Font ZnTextSliderBase::textFont()
{
    if (useCustomFont)
        return customFont;
    if (auto* look = dynamic_cast<ZnLookAndFeelV1*> (&getLookAndFeel()))
        return look->getTextSliderFont();
    return ZnLookAndFeelV1::getDefault().getTextSliderFont();
}

juce::Colour ZnTextSliderBase::textColour()
{
    if (useCustomColour)
        return customColour;
    if (auto* look = dynamic_cast<ZnLookAndFeelV1*> (&getLookAndFeel()))
        return look->getTextSliderColour();
    return ZnLookAndFeelV1::getDefault().getTextSliderColour();
}
