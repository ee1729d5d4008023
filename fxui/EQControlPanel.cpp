/*
 * Draws an equaliser's band curves and their sum, and lets the mouse move, add and select bands
 * through draggable points. Mouse edits go out as parameter writes; the panel then reads the
 * equaliser's settings back and redraws from those. The data runs one way: curve frequencies give
 * a band's magnitudes, the magnitudes give its path, and the activated and enabled bands add up to
 * the summed curve and area. A change message from the equaliser repeats that chain, while the
 * panel sends its own change messages when the selection or a dragged band changes.
 */
#include "fxui/EQControlPanel.h"

#include "dsp/EQParamsRange.h"
#include "fxui/EQBandParams.h"
#include "engine/ZnPluginExtAPI.h"
#include "foundation/ZnTrace.h"
#include "parameters/LocalParameters.h"
#include "resources/BinaryDataCommon.h"
#include "ui/FXPointImages.h"

#include <algorithm>
#include <cmath>

namespace
{
using namespace EQBandParams;

// The band indexes the table unchecked, so it must be 0..7.
std::pair<const char*, int> pointImage (int band)
{
    using namespace BinaryDataCommon;
    static const std::pair<const char*, int> images[] = {
        { temp_binary_data_43, temp_binary_data_43Size }, { temp_binary_data_44, temp_binary_data_44Size },
        { temp_binary_data_45, temp_binary_data_45Size }, { temp_binary_data_46, temp_binary_data_46Size },
        { temp_binary_data_47, temp_binary_data_47Size }, { temp_binary_data_48, temp_binary_data_48Size },
        { temp_binary_data_49, temp_binary_data_49Size }, { temp_binary_data_50, temp_binary_data_50Size },
    };
    return images[band];
}
} // namespace

EQControlPanel::EQControlPanel (ZnPluginExtAPI* apiIn, XRDParameterList& list, ZnEQV1& eqIn, int eqId)
    : api (apiIn), parameterList (list), eq (eqIn),
      bandParamBase (eqId >= 0 && eqId <= 2 ? bandParamBases[eqId] : -1)
{
    eq.addChangeListener (this);
    for (int b = 0; b < ZnEQV1::numInstances; ++b)
    {
        const auto [data, size] = pointImage (b);
        bands[(size_t) b].point = std::make_unique<ZnPoint> (data, size);
    }
    // The order matters from here on: selecting a band reads the settings, and updatePoint needs
    // both the curve frequencies and their columns before it can build a path.
    refreshSettings();
    selectBand (highestActivatedBand());
    computeCurveFrequencies();
    curveColumns.resize (curveFrequencies.size());
    // The curve frequencies are angular (radians a sample), so they are scaled by sampleRate / 2
    // pi to get the Hz that columnOf takes.
    for (size_t i = 0; i < curveFrequencies.size(); ++i)
        curveColumns[i] = EQGraph::columnOf (curveFrequencies[i] * settings.sampleRate / juce::MathConstants<float>::twoPi);
    for (int b = 0; b < ZnEQV1::numInstances; ++b)
        updatePoint (b);
    updateFinalMagnitudeResponseCurve();
}

EQControlPanel::~EQControlPanel()
{
    eq.watching = false;
    eq.removeChangeListener (this);
}

void EQControlPanel::computeCurveFrequencies()
{
    eq.calculateAngularFreqsInLog10 (EQGraph::curvePoints, curveFrequencies);
}

int EQControlPanel::highestActivatedBand() const
{
    for (int b = ZnEQV1::numInstances - 1; b >= 0; --b)
        if (settings.bands[(size_t) b].activated)
            return b;
    return -1;
}

// Moves the active flag from the old point to the new one; -1 leaves no band selected. It neither
// repaints nor tells the listeners, which is left to the callers.
void EQControlPanel::selectBand (int band)
{
    if (selectedBand >= 0)
        bands[(size_t) selectedBand].point->active = false;
    selectedBand = band;
    if (band >= 0)
        bands[(size_t) band].point->active = true;
}

// Brings one band's curve and point in line with the settings. If the selected band is no longer
// activated, the selection passes to the highest activated band, or to none, and the listeners are
// told. The summed curve isn't rebuilt here, so callers do that afterwards.
void EQControlPanel::updatePoint (int b)
{
    if (b < 0 || b >= ZnEQV1::numInstances)
        return;
    refreshSettings();
    const auto& s = settings.bands[(size_t) b];
    auto& record = bands[(size_t) b];
    if (s.activated)
    {
        updateMagnitudeResponse (b);
        // Half rows round to even: 0 dB (row 102.5) lands on the 0 dB row.
        const int row = EQGraph::isCut (s.type) ? EQGraph::zeroDbRow : juce::roundToInt (EQGraph::rowOf (s.gain));
        const int column = (int) std::lround (EQGraph::columnOf (s.frequency));
        // Clamping by the radius keeps the whole point image inside the panel, even for a band at
        // the edge of the frequency range.
        record.position = { std::clamp (column, EQGraph::radius, EQGraph::width - 1 - EQGraph::radius),
                            std::clamp (row, EQGraph::radius, EQGraph::height - 1 - EQGraph::radius) };
        if (b == selectedBand)
            record.point->active = true;
    }
    else if (b == selectedBand)
    {
        selectBand (highestActivatedBand());
        sendChangeMessage();
    }
    if (selectedBand >= 0 && b == settings.soloIndex)
        updateSoloArea (b);
}

void EQControlPanel::updateMagnitudeResponse (int b)
{
    const auto& s = settings.bands[(size_t) b];
    auto& record = bands[(size_t) b];
    const auto filter = ZnEQV1::makeBandFilter (s, settings.sampleRate);
    filter->calculateMagnitudeResponse (curveFrequencies, record.magnitudes);
    if (s.type == 2 && ! record.magnitudes.empty())
    {
        // The sampled curve would miss the top of a narrow peak: the point
        // nearest the centre takes the exact value.
        const double step = (std::log10 (20000.0) - std::log10 (20.0)) / (double) (EQGraph::curvePoints - 1);
        // The centre's place on the logarithmic grid, in steps from 20 Hz. At 200 Hz it is one
        // decade of three, so a third of the way along; the fraction then rounds to the nearer
        // index, such as 33.6 to 34, and centres off the grid take its first or last point.
        const double at = (std::log10 ((double) s.frequency) - std::log10 (20.0)) / step;
        int k = (int) at;
        if (k < 0)
            k = 0;
        else if (k >= EQGraph::curvePoints - 1)
            k = EQGraph::curvePoints - 1;
        else if (at - k >= 0.5)
            k += 1;
        record.magnitudes[(size_t) k] = filter->magnitudeResponse (juce::MathConstants<float>::twoPi * s.frequency / settings.sampleRate);
    }
    buildCurve (record.curve, record.magnitudes);
}

// Joins neighbouring visible samples and leaves a gap where the curve goes beyond the plot. If
// samples 9 to 11 are out of range, sample 12 finds previous at 8 and starts a new sub-path
// instead of a line across the gap.
void EQControlPanel::buildCurve (juce::Path& path, const std::vector<float>& magnitudes) const
{
    path.clear();
    // Has to be -2: with -1, sample 0 would seem to follow a visible sample, and lineTo on an
    // empty path draws from the origin.
    int previous = -2;
    const float top = (float) EQGraph::radius - 0.5f, bottom = (float) (EQGraph::height - EQGraph::radius) + 0.5f;
    for (size_t i = 0; i < magnitudes.size() && i < curveColumns.size(); ++i)
    {
        const float y = EQGraph::rowOf (magnitudes[i]);
        if (y < top || y > bottom)
            continue;
        if (previous != (int) i - 1)
            path.startNewSubPath (curveColumns[i], y);
        else
            path.lineTo (curveColumns[i], y);
        previous = (int) i;
    }
}

// Adds the bands' dB values, which matches multiplying their gains. Only bands that are both
// activated and enabled count, so with none the sum is a flat 0 dB line. It uses the stored
// magnitudes, so a changed band needs updateMagnitudeResponse first.
void EQControlPanel::updateFinalMagnitudeResponseCurve()
{
    refreshSettings();
    sum_.assign ((size_t) EQGraph::curvePoints, 0.0f);
    for (int b = 0; b < ZnEQV1::numInstances; ++b)
    {
        const auto& s = settings.bands[(size_t) b];
        const auto& m = bands[(size_t) b].magnitudes;
        if (s.activated && s.enabled && m.size() == sum_.size())
            for (size_t i = 0; i < sum_.size(); ++i)
                sum_[i] += m[i];
    }
    buildCurve (summedCurve, sum_);

    summedArea.clear();
    const float lo = (float) EQGraph::radius, hi = (float) (EQGraph::height - 1 - EQGraph::radius);
    for (size_t i = 0; i < sum_.size() && i < curveColumns.size(); ++i)
    {
        // The area is clamped where the curve is cut, so the fill stays one closed shape, finished
        // along the 0 dB row from right to left.
        const float y = std::clamp (EQGraph::rowOf (sum_[i]), lo, hi);
        if (i == 0)
            summedArea.startNewSubPath (curveColumns[i], y);
        else
            summedArea.lineTo (curveColumns[i], y);
    }
    summedArea.lineTo ((float) (EQGraph::width - EQGraph::radius), (float) EQGraph::zeroDbRow);
    summedArea.lineTo ((float) EQGraph::radius, (float) EQGraph::zeroDbRow);
    summedArea.closeSubPath();
}

// Types 0 and 1 span 20 Hz up to f, types 3 and 4 span f up to 20 kHz. For the rest, the edges lie
// f / q apart with f as their geometric mean: f = 1000 and q = 1 give 618 and 1618 Hz. q must be
// above zero.
juce::Rectangle<int> EQControlPanel::soloAreaFor (int type, float f, float q)
{
    float lo = 20.0f, hi = 20000.0f;
    if (type == 0 || type == 1)
        hi = f;
    else if (type == 3 || type == 4)
        lo = f;
    else
    {
        const float w = f / q;
        lo = (std::sqrt (w * w + 4.0f * f * f) - w) / 2.0f;
        hi = std::min (20000.0f, f * f / lo);
    }
    const auto column = [] (float v)
    {
        return std::clamp (EQGraph::columnOf (v), (float) EQGraph::radius, (float) (EQGraph::width - 1 - EQGraph::radius));
    };
    const float x0 = column (lo), x1 = column (hi);
    // The extra 1 counts the last column, so equal edges still give a strip one pixel wide.
    return { (int) x0, EQGraph::radius, (int) (x1 - x0 + 1.0f), EQGraph::height - 2 * EQGraph::radius };
}

void EQControlPanel::updateSoloArea (int b)
{
    if (b < 0 || b >= ZnEQV1::numInstances)
        return;
    const auto& s = settings.bands[(size_t) b];
    soloArea = soloAreaFor (s.type, s.frequency, s.q);
}

// Where point squares overlap, the lowest-numbered activated band wins; -1 means no hit.
int EQControlPanel::hitBand (juce::Point<int> p) const
{
    for (int b = 0; b < ZnEQV1::numInstances; ++b)
    {
        if (! settings.bands[(size_t) b].activated)
            continue;
        const auto pos = bands[(size_t) b].position;
        const juce::Rectangle<int> box (pos.x - EQGraph::radius, pos.y - EQGraph::radius, EQGraph::diameter, EQGraph::diameter);
        if (box.contains (p))
            return b;
    }
    return -1;
}

void EQControlPanel::write (int id, float value)
{
    if (api != nullptr)
        api->setParameterFromGUI (id, value, sender_);
}

// Hovering over a point is enough to select it, and moving off it keeps the selection.
void EQControlPanel::mouseMove (const juce::MouseEvent& e)
{
    refreshSettings();
    const int hit = hitBand (e.getPosition());
    if (hit < 0)
    {
        setMouseCursor (juce::MouseCursor::NormalCursor);
        return;
    }
    if (hit != selectedBand)
    {
        selectBand (hit);
        sendChangeMessage();
        repaint();
    }
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void EQControlPanel::mouseDown (const juce::MouseEvent& e)
{
    refreshSettings();
    const int hit = hitBand (e.getMouseDownPosition());
    dragging = hit >= 0;
    if (! dragging)
        return;
    if (hit != selectedBand)
    {
        selectBand (hit);
        sendChangeMessage();
    }
    const auto& s = settings.bands[(size_t) selectedBand];
    // The starting Q and gain are kept because modifier drags work from the total offset, so
    // rounding doesn't build up from step to step.
    dragStartQ_ = s.q;
    dragStartGain_ = s.gain;
    TORVELL_TRACE_LOG ("drag started");
    // mouseUp ends these three gestures through selectedBand, so the pairs match only while the
    // selection stays the same during the drag.
    for (int kind : { kGain, kFreq, kQ })
        parameterList.beginParameterChangeGesture (paramId (kind, selectedBand));
}

// Command changes Q, Shift changes only the gain, and a plain drag sets frequency and gain from
// the pointer. A soloed band keeps its gain and ignores Shift; a cut band keeps its gain and stays
// on the 0 dB row. The three values start from the parameter list, so those a mode leaves alone
// are written back as read.
void EQControlPanel::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging || selectedBand < 0)
        return;
    const auto offset = e.getOffsetFromDragStart();
    // mouseUp resets the last offset to zero, so a press without movement writes nothing.
    if (offset == lastDragOffset_)
        return;
    lastDragOffset_ = offset;
    TORVELL_TRACE_LOG ("mouse drag, offset from start, x:" + juce::String (offset.x) + ", y:" + juce::String (offset.y));
    const auto current = e.getMouseDownPosition() + offset;

    const int b = selectedBand;
    refreshSettings();
    const auto& s = settings.bands[(size_t) b];
    float frequency = parameterList.getParameter (paramId (kFreq, b));
    float gain = parameterList.getParameter (paramId (kGain, b));
    float q = parameterList.getParameter (paramId (kQ, b));
    const bool cut = EQGraph::isCut (s.type);
    const bool soloed = b == settings.soloIndex;
    auto& position = bands[(size_t) b].position;
    int x = position.x, y = position.y;

    if (e.mods.isCommandDown())
    {
        // Q moves along a tenth-root scale over 0.1..40, 0.01 a pixel, which gives low values
        // finer control. From Q = 1 the position is about 0.684; 10 pixels up makes it 0.784, and
        // the tenth power brings Q to about 3.6.
        const float p = std::clamp (std::pow ((dragStartQ_ - 0.1f) / 39.9f, 0.1f) - 0.01f * (float) offset.y, 0.0f, 1.0f);
        q = 0.1f + 39.9f * std::pow (p, 10.0f);
    }
    else if (e.mods.isShiftDown() && ! soloed)
    {
        if (! cut)
        {
            // 50 pixels cover 18 dB, and upward offsets are negative, hence the minus sign.
            gain = std::clamp (dragStartGain_ - 0.36f * (float) offset.y, -18.0f, 18.0f);
            position.y = y = (int) EQGraph::rowOf (gain);
        }
    }
    else
    {
        x = std::clamp (current.x, EQGraph::radius, EQGraph::width - 1 - EQGraph::radius);
        y = std::clamp (current.y, EQGraph::radius, EQGraph::height - 1 - EQGraph::radius);
        frequency = EQGraph::frequencyAt ((float) x);
        if (! cut && ! soloed)
        {
            gain = EQGraph::gainAt ((float) y);
            position = { x, y };
        }
        else if (! cut)
            position.x = x;
        else
            position = { x, EQGraph::zeroDbRow };
    }
    TORVELL_TRACE_LOG ("EQ point:new Coord, x:" + juce::String (x) + ", y:" + juce::String (y) + " for Freq:"
                       + juce::String (frequency) + " gain:" + juce::String (gain));
    write (paramId (kFreq, b), frequency);
    write (paramId (kGain, b), gain);
    write (paramId (kQ, b), q);

    // The curves are drawn from settings and not from the local values, so the settings are read
    // again after the writes.
    refreshSettings();
    updateMagnitudeResponse (b);
    updateFinalMagnitudeResponseCurve();
    if (b == settings.soloIndex)
        updateSoloArea (b);
    sendChangeMessage();
    repaint();
}

void EQControlPanel::mouseUp (const juce::MouseEvent&)
{
    lastDragOffset_ = {};
    if (dragging && selectedBand >= 0)
        for (int kind : { kGain, kFreq, kQ })
            parameterList.endParameterChangeGesture (paramId (kind, selectedBand));
    dragging = false;
}

// Adds a band in the lowest free slot at the clicked place; with no free slot, or a click in the
// border, nothing happens. A click at 80 Hz gives a type 0 band at 0 dB if no activated band has
// that type, otherwise a type 2 band with the gain of the clicked row.
void EQControlPanel::mouseDoubleClick (const juce::MouseEvent& e)
{
    refreshSettings();
    int band = -1;
    bool lowCutPresent = false;
    for (int b = 0; b < ZnEQV1::numInstances; ++b)
    {
        const auto& s = settings.bands[(size_t) b];
        if (! s.activated && band < 0)
            band = b;
        lowCutPresent = lowCutPresent || (s.activated && s.type == 0);
    }
    const auto p = e.getMouseDownPosition();
    const bool inside = p.x >= EQGraph::radius && p.x < getWidth() - EQGraph::radius && p.y >= EQGraph::radius
                     && p.y < getHeight() - EQGraph::radius;
    if (band < 0 || ! inside)
        return;

    const float frequency = EQGraph::frequencyAt ((float) p.x);
    float gain = EQGraph::gainAt ((float) p.y);
    int type = 2;
    if (frequency <= 100.0f && ! lowCutPresent)
    {
        type = 0;
        gain = 0.0f;
    }
    // The equaliser takes the whole band at once and builds it once; the
    // parameters then follow in their usual order (each already stored).
    // Rack work: never beside a host thread's preparation or restore.
    parameterList.runEffectsWorkExclusive ([&] { eq.addBand (band, type, frequency, gain, 1.0f, 2); });
    write (paramId (kType, band), (float) type);
    write (paramId (kFreq, band), frequency);
    write (paramId (kGain, band), gain);
    write (paramId (kQ, band), 1.0f);
    write (paramId (kOrder, band), 2.0f);
    write (paramId (kEnabled, band), 1.0f);
    write (paramId (kActivated, band), 1.0f);

    selectBand (band);
    // This fills the new band's magnitudes, which the sum below needs; it skips bands whose
    // magnitudes don't have the full size.
    updatePoint (band);
    updateFinalMagnitudeResponseCurve();
    repaint();
    sendChangeMessage();
}

// Later layers cover earlier ones, so the points come last and stay visible over the curves and
// the solo strip. Colour 0 belongs to the sum and colour b + 1 to band b.
void EQControlPanel::paint (juce::Graphics& g)
{
    const auto& colours = FXPointImages::pointColors_;
    for (int b = 0; b < ZnEQV1::numInstances; ++b)
        if (settings.bands[(size_t) b].activated)
        {
            const auto c = colours[b + 1];
            // The cast selects the overload that takes 0..255; the float one takes 0..1.
            g.setColour (b == selectedBand ? c : c.withAlpha ((juce::uint8) 0x80));
            g.strokePath (bands[(size_t) b].curve, juce::PathStrokeType (1.0f));
        }
    if (! summedArea.isEmpty())
    {
        g.setColour (juce::Colour (areaColour));
        g.fillPath (summedArea);
    }
    g.setColour (colours[0]);
    g.strokePath (summedCurve, juce::PathStrokeType (2.0f));
    if (settings.soloIndex >= 0 && settings.soloIndex < ZnEQV1::numInstances)
    {
        g.setColour (colours[settings.soloIndex + 1].withAlpha ((juce::uint8) 0x33));
        g.fillRect (soloArea);
    }
    for (int b = 0; b < ZnEQV1::numInstances; ++b)
        if (settings.bands[(size_t) b].activated)
        {
            const auto& record = bands[(size_t) b];
            const auto& frame = record.point->active ? record.point->activeFrame : record.point->normalFrame;
            if (frame.isValid())
                g.drawImageAt (frame, record.position.x - EQGraph::radius, record.position.y - EQGraph::radius);
        }
}

// The frequencies are computed again first because angular values depend on the sample rate, then
// the magnitudes, then their sum. Point positions and the selection aren't changed here;
// updatePoint handles those.
void EQControlPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refreshSettings();
    computeCurveFrequencies();
    for (int b = 0; b < ZnEQV1::numInstances; ++b)
        updateMagnitudeResponse (b);
    updateFinalMagnitudeResponseCurve();
    repaint();
}
