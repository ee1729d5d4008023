/*
 * Draws a framed panel with a shadow, a header band and an optional footer band. resized builds
 * the band outlines from the current size and paint only fills them, so the outlines are right
 * only after resized has run.
 */
#include "ui/WhiteComponent.h"

WhiteComponent::WhiteComponent (juce::Component* target, bool hasFooterIn)
    : DraggableComponent (target), hasFooter (hasFooterIn)
{
}

juce::Rectangle<int> WhiteComponent::panelArea (int w, int h)
{
    // A 300 x 200 component gives a 280 x 180 panel; a width of 15 gives 0 rather than -5.
    return { 10, 10, juce::jmax (w - 20, 0), juce::jmax (h - 20, 0) };
}

juce::Path WhiteComponent::makeHeaderPath (float W)
{
    // The band lies one pixel inside the panel: for W = 300 it spans x 11 to 289 and y 11 to 59.
    juce::Path p;
    p.startNewSubPath (11, 59);
    p.lineTo (11, 14);
    p.quadraticTo (13, 13, 14, 11);
    p.lineTo (W - 14, 11);
    p.quadraticTo (W - 13, 13, W - 11, 14);
    p.lineTo (W - 11, 59);
    p.closeSubPath();
    return p;
}

juce::Path WhiteComponent::makeFooterPath (float W, float H)
{
    juce::Path p;
    p.startNewSubPath (11, H - 60);
    p.lineTo (11, H - 14);
    p.quadraticTo (14, H - 13, 14, H - 11);
    p.lineTo (W - 14, H - 11);
    p.quadraticTo (W - 13, H - 13, W - 11, H - 14);
    p.lineTo (W - 11, H - 60);
    p.closeSubPath();
    return p;
}

void WhiteComponent::paint (juce::Graphics& g)
{
    const auto panel = panelArea (getWidth(), getHeight());
    // Drawn first, so the panel covers the shadow's inner part.
    shadow.drawForRectangle (g, panel);
    g.setColour (backgroundColour);
    g.fillRoundedRectangle (panel.toFloat(), 6.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe8e8e8), 0.0f, 1.0f,
                                             juce::Colour (0xffd0d0d0), 0.0f, 49.0f, false));
    g.fillPath (headerPath);

    if (hasFooter)
    {
        const float H = (float) getHeight();
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe8e8e8), 0.0f, H - 50.0f,
                                                 juce::Colour (0xffd0d0d0), 0.0f, H - 1.0f, false));
        g.fillPath (footerPath);
    }
}

void WhiteComponent::resized()
{
    headerPath = makeHeaderPath ((float) getWidth());
    // Without a footer the stored path is empty.
    footerPath = hasFooter ? makeFooterPath ((float) getWidth(), (float) getHeight()) : juce::Path();
}
