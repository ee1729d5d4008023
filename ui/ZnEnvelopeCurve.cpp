/*
 * Maps five parameter values to draggable points and back. The values are the source of truth:
 * paint recomputes the positions from them, and a drag turns the new position into a value. A drag
 * passes that value to the point's slider, whose change arrives in sliderValueChanged and is
 * written to the parameter there. update() brings values in from the parameter list. Horizontal
 * positions chain from left to right, so moving one point shifts the ones after it.
 */
#include "ui/ZnEnvelopeCurve.h"

#include "foundation/ZnParameterListV1.h"
#include "foundation/ZnLocalisedStrings.h"
#include "engine/ZnPluginExtAPI.h"
#include "resources/BinaryDataCommon.h"
#include "ui/ZnLookAndFeelV2.h"
#include "ui/EmbeddedImage.h"

#include <cmath>

namespace
{
constexpr double e = 2.718281828459045;
}

// Graph y grows upwards and component y downwards, hence the subtraction from graphBottom. The
// cast drops fractions, so the envelope continues from a whole pixel.
juce::Path ZnEnvelopeCurve::pathToFirstPoint (int& x0, int& y0) const
{
    x0 = (int) (points[0].x + (float) graphLeft);
    y0 = (int) ((float) graphBottom - points[0].y);
    juce::Path path;
    path.startNewSubPath ((float) graphLeft, (float) graphBottom);
    path.lineTo ((float) x0, (float) y0);
    return path;
}

// The power reduces to exp(-i / attackWidth), and the factor is e / (e - 1). At i = attackWidth
// the bracket is 1 - 1/e, so the product is exactly 1; a larger i would go above 1. The width must
// not be 0.
double ZnEnvelopeCurve::attackShape (double attackWidth, int i)
{
    return 1.5819767068693265 * (1.0 - std::pow (std::exp (-1.0 / (100.0 * attackWidth)), 100.0 * i));
}

// The power falls from 1 at step 0 to 1/e at 100 * decayWidth steps, where the result is floor +
// (1 - floor) / e, the level that decayFloor was given.
double ZnEnvelopeCurve::decayShape (double floor, double decayWidth, double steps)
{
    return floor + (1.0 - floor) * std::pow (std::exp (-1.0 / (100.0 * decayWidth)), steps);
}

// Solves level = floor + (1 - floor) / e for floor. A level of 0.5 gives about 0.209, and 0.209 +
// 0.791 / e is 0.5 again. Levels below 1/e give a negative floor, which the curve approaches but
// does not reach within the decay width.
double ZnEnvelopeCurve::decayFloor (double level)
{
    return (e * level - 1.0) / (e - 1.0);
}

namespace
{
using EmbeddedImage::itemImage;
} // namespace

ZnEnvelopeCurve::ZnEnvelopeCurve (ZnPluginExtAPI* apiIn, ZnParameterList* list, int firstId, const Design& d)
    : MultiParametersAutomationControl (list, firstId, firstId + numPoints - 1, nullptr),
      firstParam (firstId),
      lastParam (firstId + numPoints - 1),
      api (apiIn),
      params (list),
      design (d)
{
    for (int i = 0; i < numPoints; ++i)
        pointImages[(size_t) i] = itemImage (design.imageItems[(size_t) i]);
    if (pointImages[0].isValid())
        imageWidth = pointImages[0].getWidth();
    const int w = imageWidth;
    hitRadius = (w + 1) / 2;

    for (int i = 0; i < numPoints; ++i)
    {
        // Lowest and highest distance from the left neighbour. With 15-pixel images the first
        // point gets 6 to 120, the other time points 15 to 120, and the level point a fixed 21 to
        // 21, since it moves only vertically.
        segmentRanges[(size_t) i] = i == 0 ? std::pair (w / 2 - 1, 120)
                                           : (i == design.levelPoint ? std::pair (w + 6, w + 6) : std::pair (w, 120));
        auto& p = points[(size_t) i];
        p.x = design.initialPoints[(size_t) i].x + (i == design.levelPoint ? (float) w : 0.0f);
        p.y = design.initialPoints[(size_t) i].y;
        // Without a parameter the range stays 0 to 0, which updatePositionFromValue treats as the
        // lowest position.
        if (auto* param = params->getParam (firstParam + i))
        {
            p.min = param->min_;
            p.max = param->max_;
        }
        p.value = params->getParameter (firstParam + i);
    }

    for (const auto& key : design.names)
        pointNames.add (juce::translate (key));

    auto* label = nameLabel.createInstance();
    label->setJustificationType (juce::Justification::centredLeft);
    label->setBorderSize ({});
    label->setFont ((ZnLocalisedStrings::langType_.load() == 1 ? ZnLookAndFeelWhite::textCNFontInfo_
                                                                : ZnLookAndFeelWhite::textENFontInfo_).getFont());
    label->setText (pointNames[0], juce::dontSendNotification);
    addAndMakeVisible (label);

    for (int i = 0; i < numPoints; ++i)
    {
        auto s = std::make_unique<ZnTextSlider> (this, design.steps[(size_t) i], nullptr, 0, params, firstParam + i,
                                                 juce::String(), false);
        s->setUnit (design.units[(size_t) i]);
        s->setTooltip ({});
        addChildComponent (s.get());
        s->setVisible (i == 0);
        valueSliders[(size_t) i] = std::move (s);
    }
    // The derived editor places the points (the level mapping is its own).
    hoveredPoint = -1;
}

ZnEnvelopeCurve::~ZnEnvelopeCurve()
{
    for (auto& s : valueSliders)
        s.reset();
    nameLabel.reset();
}

// Inverse of the fourth root in updatePositionFromValue. In a segment from 15 to 120, a distance
// of 67.5 is half way and gives 1/16 of the value range above the minimum. Callers must keep
// distance at or above the lower bound, because an even power would make a negative fraction
// positive.
float ZnEnvelopeCurve::valueFromDistance (int i, float distance) const
{
    const auto& p = points[(size_t) i];
    const auto [lo, hi] = segmentRanges[(size_t) i];
    // The level point's segment has no width, so this also avoids a division by zero.
    if (hi <= lo)
        return p.min;
    const double f = (double) (distance - (float) lo) / (double) (hi - lo);
    return (float) ((double) p.min + (double) (p.max - p.min) * std::pow (f, 4.0));
}

void ZnEnvelopeCurve::updatePositionFromValue()
{
    const int level = design.levelPoint;
    // Must run from left to right, because leftX reads the neighbour's x that the previous pass
    // has just set.
    for (int i = 0; i < numPoints; ++i)
    {
        auto& p = points[(size_t) i];
        if (i == level)
        {
            p.x = leftX (i) + (float) imageWidth;
            continue;
        }
        const auto [lo, hi] = segmentRanges[(size_t) i];
        const float span = p.max - p.min;
        const float f = span > 0.0f ? juce::jlimit (0.0f, 1.0f, (p.value - p.min) / span) : 0.0f;
        p.x = leftX (i) + (float) lo + (float) (hi - lo) * powf (f, 0.25f);
    }
    const auto& lp = points[(size_t) level];
    const float h = heightFromLevel (lp.value, lp.min);
    // The level point and the one before it share a height, so the line between them is flat. This
    // needs levelPoint to be at least 1. The other points keep the y of the design.
    points[(size_t) level].y = h;
    points[(size_t) (level - 1)].y = h;
}

void ZnEnvelopeCurve::update()
{
    // Positions are left alone here, because the repaint recomputes them.
    for (int i = 0; i < numPoints; ++i)
        points[(size_t) i].value = params->getParameter (firstParam + i);
    repaint();
}

void ZnEnvelopeCurve::sliderValueChanged (juce::Slider* slider)
{
    for (int i = 0; i < numPoints; ++i)
        if (valueSliders[(size_t) i].get() == slider)
        {
            const auto v = (float) slider->getValue();
            points[(size_t) i].value = v;
            if (api != nullptr)
                api->setParameterFromGUI (firstParam + i, v, valueSliders[(size_t) i].get());
            return;
        }
}

void ZnEnvelopeCurve::setValue (int i, float value, juce::NotificationType notification)
{
    valueSliders[(size_t) i]->setValue (value, notification);
}

// Chooses the point that later presses and drags act on. Where two hit squares overlap, the lower
// index wins. Leaving a point clears hoveredPoint, but its name and slider stay on show until
// another point is hovered.
void ZnEnvelopeCurve::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
    for (int i = 0; i < numPoints; ++i)
    {
        const auto& p = points[(size_t) i];
        const float gx = e.position.x - (float) graphLeft - p.x;
        const float gy = ((float) graphBottom - e.position.y) - p.y;
        if (std::abs (gx) <= (float) hitRadius && std::abs (gy) <= (float) hitRadius)
        {
            setMouseCursor (juce::MouseCursor::PointingHandCursor);
            hoveredPoint = i;
            lastMouse = e.position;
            // The pointer's offset from the point's centre is kept so that a drag does not make
            // the point jump to the pointer.
            grabX = (int) gx;
            grabY = (int) gy;
            nameLabel->setText (i < pointNames.size() ? pointNames[i] : juce::String(), juce::dontSendNotification);
            for (int k = 0; k < numPoints; ++k)
                valueSliders[(size_t) k]->setVisible (k == i);
            repaint();
            return;
        }
    }
    if (hoveredPoint != -1)
        repaint();
    hoveredPoint = -1;
}

// Ctrl-press restores the default of the hovered point, or of all five when none is hovered. A
// plain press does nothing here, as mouseMove has already picked the point to drag.
void ZnEnvelopeCurve::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isCtrlDown())
        return;
    for (int i = 0; i < numPoints; ++i)
    {
        if (hoveredPoint != -1 && i != hoveredPoint)
            continue;
        auto* param = params->getParam (firstParam + i);
        const float v = param != nullptr ? param->default_ : points[(size_t) i].value;
        points[(size_t) i].value = v;
        // The slider's notification arrives later, so the parameter is written directly below as
        // well.
        setValue (i, v, juce::sendNotificationAsync);
        if (api != nullptr)
            api->setParameterFromGUI (firstParam + i, v, valueSliders[(size_t) i].get());
    }
    updatePositionFromValue();
    repaint();
}

void ZnEnvelopeCurve::mouseDrag (const juce::MouseEvent& e)
{
    // lastMouse comes from the last mouseMove that hit a point, so a drag event still at that spot
    // writes nothing.
    if (e.position == lastMouse || hoveredPoint < 0)
        return;
    const int i = hoveredPoint;
    const int level = design.levelPoint;
    float value;
    if (i == level)
    {
        // Flips y and clamps it to the graph: with no grab offset, a pointer at component y 61
        // gives 90 - (61 - 16) = 45.
        const float y = juce::jlimit (0.0f, graphHeight, graphHeight - (e.position.y + (float) grabY - (float) graphTop));
        points[(size_t) i].y = y;
        points[(size_t) (i - 1)].y = y;
        value = levelFromHeight (y);
    }
    else
    {
        const auto [lo, hi] = segmentRanges[(size_t) i];
        const float left = leftX (i);
        const float x = juce::jlimit (left + (float) lo, left + (float) hi, e.position.x - (float) grabX - (float) graphLeft);
        // Later points keep their distances (and so their values): move them along.
        const float delta = x - points[(size_t) i].x;
        // Starts at i, so the dragged point itself also lands on x.
        for (int k = i; k < numPoints; ++k)
            points[(size_t) k].x += delta;
        value = valueFromDistance (i, x - left);
    }
    points[(size_t) i].value = value;
    // Synchronous, so sliderValueChanged has written the parameter before the next drag event.
    // Nothing repaints here directly; update() does so.
    setValue (i, value, juce::sendNotificationSync);
}

void ZnEnvelopeCurve::paint (juce::Graphics& g)
{
    // Must come first, since the points drawn below rely on fresh positions.
    updatePositionFromValue();
    g.setColour (juce::Colour (0xffd4d4d4));
    g.fillRect (6, 105, 503, 1);

    g.setColour (juce::Colour (0xff00b0ee));
    g.strokePath (envelopePath(), juce::PathStrokeType (2.0f, juce::PathStrokeType::beveled, juce::PathStrokeType::butt));

    const int r = hitRadius;
    for (int i = 0; i < numPoints; ++i)
    {
        const auto& p = points[(size_t) i];
        if (i == hoveredPoint)
        {
            g.setColour (juce::Colour (0xffd4d4d4));
            juce::Rectangle<float> track;
            const auto [lo, hi] = segmentRanges[(size_t) i];
            // The image's top edge is at 106 - p.y - r; adding 5.5 centres the 4-pixel track on
            // the middle of a 15-pixel image.
            const float trackY = 106.0f - p.y - (float) r + 5.5f;
            if (i == design.levelPoint)
                track = { (float) ((int) (p.x + 6.0f) - r) + 5.5f, 16.5f, 4.0f, 90.0f };
            else if (i == 0)
                track = { (float) r + 6.5f, trackY, (float) (hi - lo), 4.0f };
            else
                track = { (float) lo + leftX (i) + 6.5f, trackY, (float) (hi - lo), 4.0f };
            g.drawRoundedRectangle (track, 2.0f, 1.0f);
        }
        const auto& img = pointImages[(size_t) i];
        if (img.isValid())
        {
            // The strip holds its two frames side by side, so the hovered frame starts at x = w.
            const int w = imageWidth;
            g.drawImage (img, (int) (p.x + 6.0f - (float) r), (int) (106.0f - p.y - (float) r), w, w, 0,
                         i == hoveredPoint ? w : 0, w, w);
        }
    }
}

void ZnEnvelopeCurve::resized()
{
    nameLabel->setBounds (7, getHeight() - 24, design.labelWidth, 16);
    // The sliders share one place, as one at a time is visible.
    for (auto& s : valueSliders)
        s->setBounds (design.sliderX, getHeight() - 25, 57, 16);
}
