#pragma once

#include "ui/ZnPoint.h"
#include "ui/ZnTransparentComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ZnPluginExtAPI;
class XRDParameterList;
class ZnCompressorV1;

/** The compressor's transfer-curve editor (858 x 204, its plot a 60 dB
    square at the left end): the compressor's static curve, the threshold
    point on its knee and the max-output point (the output at 0 dB input),
    each with a dashed guide line across the panel and a tooltip.

    Dragging the threshold point up or down writes the threshold (-59.9..0
    dB) and moves both points; dragging the max-output point between the
    threshold's row and 0 dB writes the ratio T / (T - v), clamped to 1..8
    (8 at the threshold's own row; nothing while the threshold is 0 dB,
    where the ratio has no value). Each accepted step sends "0" (threshold)
    or "1" (ratio) to the action listeners. Steps outside the allowed range
    are ignored and the drag goes on.

    The curve comes from the compressor's path generator, read under its
    lock. Message thread only; the interface, list and compressor outlive
    the panel. */
class CPointPanel : public juce::Component, public juce::ActionBroadcaster
{
public:
    static constexpr int plotSize = 204;
    static constexpr float maximumRatio = 8.0f;
    static constexpr float lowestThreshold = -59.9f;

    CPointPanel (ZnPluginExtAPI* api, XRDParameterList* list, ZnCompressorV1& compressor);
    ~CPointPanel() override = default;

    /** Re-reads the threshold and moves the threshold point and its tooltip. */
    void onThresChanged();
    /** Re-reads ratio and threshold and moves the max-output point and its tooltip. */
    void onMaxOutputChanged();
    /** Rebuilds the curve path from the compressor's curve; the caller repaints. */
    void rebuildCurve();

    void mouseMove (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** Pixel of a (input dB, output dB) pair, truncated as the points are placed. */
    juce::Point<int> pixelOf (float inputDb, float outputDb) const noexcept;
    /** Output dB of a panel row. */
    float outputDbOfRow (int y) const noexcept;

    juce::Point<int> thresholdPosition() const noexcept { return thresholdPos_; }
    juce::Point<int> maxOutputPosition() const noexcept { return maxOutputPos_; }
    int dragIndex() const noexcept { return dragIndex_; }
    const juce::Path& curvePath() const noexcept { return curve_; }
    juce::String thresholdTooltip() { return thresholdCarrier_.getTooltip(); }
    juce::String ratioTooltip() { return maxOutputCarrier_.getTooltip(); }
    bool isPointActive (int index) const noexcept { return index == 0 ? thresholdPoint_.active : maxOutputPoint_.active; }

private:
    void placeMaxOutput (double ratio, double threshold);
    juce::Rectangle<int> hitSquare (juce::Point<int> p) const noexcept { return { p.x - half_, p.y - half_, size_, size_ }; }

    ZnPluginExtAPI* api_;
    XRDParameterList* list_;
    ZnCompressorV1& compressor_;
    const juce::Colour curveColour_ { 0xFF00B0EE };
    juce::Path curve_;
    juce::AffineTransform pixelToDb_, dbToPixel_;
    ZnPoint thresholdPoint_, maxOutputPoint_;
    ZnTransparentComponent thresholdCarrier_ { 19, 19 }, maxOutputCarrier_ { 19, 19 };
    juce::Image thresholdGuide_, maxOutputGuide_;
    int dragIndex_ = -1;
    double threshold_ = 0.0, ratio_ = 1.0;
    juce::Point<int> thresholdPos_, maxOutputPos_, downAt_;
    int size_ = 19, half_ = 9;

    JUCE_DECLARE_NON_COPYABLE (CPointPanel)
};
