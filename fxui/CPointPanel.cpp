/*
 * Draws a compressor's transfer curve with two draggable handles, one for the threshold and one
 * for the ratio. One affine transform maps panel pixels to decibels and its inverse maps back, so
 * curve, handles and mouse share a scale. A drag turns the mouse row into a value, sends it
 * through the plug-in API, then moves the handles, rebuilds the curve from the compressor and
 * notifies listeners. Mouse down and mouse up bracket the drag with a parameter gesture.
 */
#include "fxui/CPointPanel.h"

#include "dsp/ZnCompressorV1.h"
#include "engine/ZnPluginExtAPI.h"
#include "foundation/XRDParametersEnum.h"
#include "parameters/LocalParameters.h"
#include "resources/BinaryDataCommon.h"

#include <cmath>
#include <mutex>

using namespace BinaryDataCommon;

CPointPanel::CPointPanel (ZnPluginExtAPI* api, XRDParameterList* list, ZnCompressorV1& compressor)
    : api_ (api), list_ (list), compressor_ (compressor),
      thresholdPoint_ (temp_binary_data_42, temp_binary_data_42Size),
      maxOutputPoint_ (temp_binary_data_42, temp_binary_data_42Size),
      thresholdGuide_ (juce::ImageCache::getFromMemory (temp_binary_data_3, temp_binary_data_3Size)),
      maxOutputGuide_ (juce::ImageCache::getFromMemory (temp_binary_data_2, temp_binary_data_2Size))
{
    for (auto* carrier : { &thresholdCarrier_, &maxOutputCarrier_ })
        addAndMakeVisible (carrier);
    setInterceptsMouseClicks (true, true);

    if (thresholdPoint_.normalFrame.isValid())
        size_ = thresholdPoint_.normalFrame.getWidth();
    half_ = size_ / 2;
    const float n = compressor_.curve().inputMin();
    const float d = (float) (plotSize - size_);
    // Column half_ stands for n dB and column plotSize - half_ for 0 dB, while rows have 0 dB at
    // the top. With n = -60, plotSize 200 and size_ 20, d is 180: column 10 gives 10/3 - 190/3 =
    // -60, and row 10 gives 0. The inset leaves room for a handle centred on either end.
    pixelToDb_ = juce::AffineTransform (-n / d, 0.0f, (float) (plotSize - half_) * n / d, 0.0f, n / d, -(float) half_ * n / d);
    dbToPixel_ = pixelToDb_.inverted();

    rebuildCurve();
    onThresChanged();
    onMaxOutputChanged();
}

juce::Point<int> CPointPanel::pixelOf (float inputDb, float outputDb) const noexcept
{
    // The casts below cut toward zero, so a point at row 99.7 lands on row 99.
    const auto& t = dbToPixel_;
    const double x = (double) t.mat00 * inputDb + (double) t.mat01 * outputDb + (double) t.mat02;
    const double y = (double) t.mat10 * inputDb + (double) t.mat11 * outputDb + (double) t.mat12;
    return { (int) x, (int) y };
}

float CPointPanel::outputDbOfRow (int y) const noexcept
{
    return pixelToDb_.mat10 * 0.0f + pixelToDb_.mat11 * (float) y + pixelToDb_.mat12;
}

void CPointPanel::rebuildCurve()
{
    curve_.clear();
    auto& generator = compressor_.curve().pathGenerator();
    const std::lock_guard<ZnRecursiveMutex> lock (generator.getLock());
    for (const auto& s : generator.segments())
    {
        auto p = juce::Point<float> (s.a, s.b).transformedBy (dbToPixel_);
        if (s.type == PathGenerator::Segment::start)
            curve_.startNewSubPath (p);
        else if (s.type == PathGenerator::Segment::line)
            curve_.lineTo (p);
        else if (s.type == PathGenerator::Segment::arc)
            curve_.cubicTo (p, p, juce::Point<float> (s.c, s.d).transformedBy (dbToPixel_));
    }
}

void CPointPanel::onThresChanged()
{
    threshold_ = list_->getParameter (FX_Comp_Thres);
    // The threshold handle sits on the line where output equals input.
    thresholdPos_ = pixelOf ((float) threshold_, (float) threshold_);
    thresholdCarrier_.setTopLeftPosition (thresholdPos_.x - half_, thresholdPos_.y - half_);
    thresholdCarrier_.setTooltip (juce::translate ("Threshold") + ":" + juce::String (threshold_, 1) + "dB");
}

void CPointPanel::onMaxOutputChanged()
{
    placeMaxOutput (list_->getParameter (FX_Comp_Ratio), list_->getParameter (FX_Comp_Thres));
}

void CPointPanel::placeMaxOutput (double ratio, double threshold)
{
    ratio_ = ratio;
    const float t = (float) threshold;
    // Output level for a 0 dB input: above the threshold the level rises by 1/ratio. A threshold
    // of -20 with ratio 4 gives -20 + 5 = -15 dB, and ratio 1 gives 0.
    const float m = t - t / (float) ratio;
    maxOutputPos_ = pixelOf (0.0f, m);
    maxOutputCarrier_.setTopLeftPosition (maxOutputPos_.x - half_, maxOutputPos_.y - half_);
    maxOutputCarrier_.setTooltip (juce::translate ("Ratio") + ":" + juce::String (ratio_, 1));
}

void CPointPanel::mouseDown (const juce::MouseEvent& e)
{
    const auto at = e.getEventRelativeTo (this).position.roundToInt();
    downAt_ = at;
    thresholdPoint_.active = maxOutputPoint_.active = false;
    dragIndex_ = -1;
    // The threshold is tested first, so it wins where the two handles overlap.
    if (hitSquare (thresholdPos_).contains (at))
    {
        dragIndex_ = 0;
        thresholdPoint_.active = true;
        list_->beginParameterChangeGesture (FX_Comp_Thres);
    }
    else if (hitSquare (maxOutputPos_).contains (at))
    {
        dragIndex_ = 1;
        maxOutputPoint_.active = true;
        list_->beginParameterChangeGesture (FX_Comp_Ratio);
    }
    repaint();
}

void CPointPanel::mouseDrag (const juce::MouseEvent& e)
{
    if (dragIndex_ < 0)
        return;
    const auto offset = (e.getEventRelativeTo (this).position - downAt_.toFloat()).roundToInt();
    if (offset.x == 0 && offset.y == 0)
        return;
    // The value follows the mouse row itself, so a handle grabbed off centre jumps to the pointer
    // on the first move.
    const int y = downAt_.y + offset.y;
    const float v = outputDbOfRow (y);

    if (dragIndex_ == 0)
    {
        // A row outside the range is ignored, not clamped; the handle stays at the last accepted
        // value.
        if (v > 0.0f || v < lowestThreshold)
            return;
        threshold_ = v;
        if (api_ != nullptr)
            api_->setParameterFromGUI (FX_Comp_Thres, v, nullptr);
        // This reads the threshold back from the list, replacing the value set above. The ratio
        // handle must follow, as its height depends on the threshold too.
        onThresChanged();
        onMaxOutputChanged();
        rebuildCurve();
        repaint();
        sendActionMessage ("0");
        return;
    }

    if (y > thresholdPos_.y || v > 0.0f)
        return;
    double r;
    if (threshold_ - (double) v == 0.0)
    {
        // At 0 dB the ratio has no value; below it, the threshold's own row
        // means the steepest ratio.
        if (threshold_ == 0.0)
            return;
        r = maximumRatio;
    }
    else
    {
        // Solves placeMaxOutput's formula for the ratio: threshold -20 and v = -15 give -20 / -5 =
        // 4.
        r = juce::jlimit (1.0, (double) maximumRatio, threshold_ / (threshold_ - (double) v));
    }
    // Nothing is sent while the ratio is unchanged, as when the drag moves on past the steepest
    // limit.
    if (std::abs (r - ratio_) < 1.0e-6)
        return;
    if (api_ != nullptr)
        api_->setParameterFromGUI (FX_Comp_Ratio, (float) r, nullptr);
    placeMaxOutput (r, threshold_);
    rebuildCurve();
    repaint();
    sendActionMessage ("1");
}

void CPointPanel::mouseUp (const juce::MouseEvent&)
{
    if (dragIndex_ < 0)
        return;
    // dragIndex_ picks the gesture that mouseDown began, so it is cleared only afterwards.
    list_->endParameterChangeGesture (dragIndex_ == 0 ? FX_Comp_Thres : FX_Comp_Ratio);
    dragIndex_ = -1;
    thresholdPoint_.active = maxOutputPoint_.active = false;
    repaint();
}

void CPointPanel::paint (juce::Graphics& g)
{
    g.setColour (curveColour_);
    g.strokePath (curve_, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    for (const auto* p : { &thresholdPoint_, &maxOutputPoint_ })
    {
        const auto at = p == &thresholdPoint_ ? thresholdPos_ : maxOutputPos_;
        const auto& image = p->active ? p->activeFrame : p->normalFrame;
        if (image.isValid())
            g.drawImageAt (image, at.x - half_, at.y - half_);
    }
    if (thresholdGuide_.isValid())
        g.drawImageAt (thresholdGuide_, half_, thresholdPos_.y);
    if (maxOutputGuide_.isValid())
        g.drawImageAt (maxOutputGuide_, half_, maxOutputPos_.y);
}
