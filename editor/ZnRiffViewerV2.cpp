/*
 * Shows the note map in a scrolling viewport beside painted lane labels. The constructor builds
 * the map around the viewport, hands it over without ownership, then sets the frame's size, which
 * runs resized() and through it refitMap(). The map's size is derived there from the riff's step
 * count, so refitMap() has to run again when that count changes.
 */
#include "editor/ZnRiffViewerV2.h"

#include "editor/ZnRiffMapRules.h"
#include "resources/BinaryDataCommon.h"
#include "ui/ZnLookAndFeelV1.h"

ZnRiffViewerV2::ZnRiffViewerV2 (ZnRiffbox& box, ZnRiffMapEnvironment environment)
    : laneDot (juce::ImageCache::getFromMemory (BinaryDataCommon::temp_binary_data_494,
                                                BinaryDataCommon::temp_binary_data_494Size)),
      riffbox (box)
{
    addAndMakeVisible (mapViewport);
    mapViewport.setLookAndFeel (&ZnLookAndFeelV1::getDefault());
    mapViewport.setScrollBarsShown (false, true);
    auto& bar = mapViewport.getHorizontalScrollBar();
    bar.setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff3c3c3c));
    bar.setColour (juce::ScrollBar::trackColourId, juce::Colour (0xff3c3c3c));

    riffMap.emplace (riffbox, std::move (environment), &mapViewport);
    mapViewport.setViewedComponent (&*riffMap, false);
    riffMap->setWantsKeyboardFocus (true);
    setSize (frameWidth, frameHeight);
    refitMap();
}

ZnRiffViewerV2::~ZnRiffViewerV2()
{
    // The viewport lets go of the map first, since it holds a plain pointer to it.
    mapViewport.setViewedComponent (nullptr, false);
    riffMap.reset();
    mapViewport.setLookAndFeel (nullptr);
}

void ZnRiffViewerV2::resized()
{
    mapViewport.setBounds (gutterWidth, 0, viewWidth, getHeight());
    refitMap();
}

void ZnRiffViewerV2::refitMap()
{
    if (! riffMap)
        return;
    const int wide = ZnRiffMapRules::stepWidth * juce::jmax (0, riffbox.getTotalSteps());
    // With 34 pixels a step, 32 steps give 1088 and just fit; 33 steps give 1122, so the map
    // becomes 1123 wide and scrolls.
    const int width = wide <= viewWidth ? viewWidth : wide + 1;
    const int height = juce::jmax (0, mapViewport.getHeight() - mapViewport.getScrollBarThickness());
    riffMap->setSize (width, height);
}

void ZnRiffViewerV2::paint (juce::Graphics& g)
{
    auto font = ZnLookAndFeelV1::widgetFontInfo_.getFont();
    font.setHeight (14.0f);
    g.setFont (font);
    g.setColour (juce::Colour (0xffd2d2d2));
    const int n = ZnRiffbox::numStrings;
    // Integer division: four strings give lanes of 18 pixels, centred at y = 52, 70, 88 and 106.
    const int laneHeight = 72 / n;
    for (int k = 0; k < n; ++k)
    {
        const int y = laneHeight / 2 + 43 + k * laneHeight;
        g.drawImageAt (laneDot, 35, y - 3);
        g.drawText (ZnRiffMapRules::pitchName (riffbox.getOpenStringNote (n - 1 - k)), 7, y - 8, 28, 11,
                    juce::Justification::centred, true);
    }
    g.drawText ("FX", 7, 117, 28, 11, juce::Justification::centred, true);
}
