#pragma once

#include "dsp/ZnEQV1.h"
#include "fxui/EQGraph.h"
#include "ui/ZnPoint.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

class ZnPluginExtAPI;
class XRDParameterList;
class ZnAutomationControl;

/** The response-curve editor of one equaliser (1020 x 205): a point per
    activated band, each band's response as a thin curve in its colour, the
    summed response of the activated and enabled bands as a thick curve over
    a translucent area, and the soloed band's range as a column.

    Hovering a point selects its band; dragging moves frequency and gain
    (Shift: gain only; Ctrl: Q); a double-click on empty space adds a band.
    Every change goes to the equaliser's parameters through the plug-in
    interface, sent as the control core's control (setSender) so that the
    core is not marked for a refresh of its own writes; a change message
    tells the core to show the selected band.

    Curves come from a snapshot of the band settings taken briefly under the
    equaliser's lock, with filters designed here from it: the audio side's
    filters are never read. Message thread only. The equaliser and
    interface outlive the editor. */
class EQControlPanel : public juce::Component, public juce::ChangeBroadcaster, public juce::ChangeListener
{
public:
    struct BandRecord
    {
        std::unique_ptr<ZnPoint> point;
        std::vector<float> magnitudes;   // dB at the curve frequencies
        juce::Point<int> position;       // the point's centre
        juce::Path curve;
    };

    /** eqId 0 (main equaliser, parameters from 61), 1 (from 194) or 2 (from 251). */
    EQControlPanel (ZnPluginExtAPI* api, XRDParameterList& list, ZnEQV1& eq, int eqId);
    ~EQControlPanel() override;

    /** The control that the editor's writes name as their sender. */
    void setSender (ZnAutomationControl* sender) noexcept { sender_ = sender; }

    /** Refreshes one band's curve and point, moves the selection off a band
        that is no longer activated, and the solo area when b is soloed. */
    void updatePoint (int band);
    /** Recomputes one band's curve from the current settings. */
    void updateMagnitudeResponse (int band);
    /** Recomputes the summed curve and area. */
    void updateFinalMagnitudeResponseCurve();
    /** Recomputes the solo area from band b's settings. */
    void updateSoloArea (int band);
    /** The solo column of a band of type, frequency f and Q q. */
    static juce::Rectangle<int> soloAreaFor (int type, float f, float q);
    /** The highest activated band, -1 when none. */
    int highestActivatedBand() const;
    /** Marks band b (or none) selected. */
    void selectBand (int band);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    /** The equaliser's change message (its rate changed): curves anew. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** The first parameter of band b of kind offset k (0 type, 8 frequency,
        16 Q, 24 gain, 32 order, 40 activated, 48 enabled). */
    int paramId (int kindOffset, int band) const noexcept { return bandParamBase + kindOffset + band; }

    ZnPluginExtAPI* const api;
    XRDParameterList& parameterList;
    ZnEQV1& eq;
    const int bandParamBase;

    std::array<BandRecord, ZnEQV1::numInstances> bands;
    int selectedBand = -1;
    bool dragging = false;
    juce::Rectangle<int> soloArea;
    juce::Path summedCurve, summedArea;
    std::vector<float> curveFrequencies;   // radians per sample
    std::vector<float> curveColumns;
    /** The settings the curves were last computed from. */
    ZnEQV1::Snapshot settings;

    static constexpr juce::uint32 areaColour = 0x1700b0ec;

private:
    int hitBand (juce::Point<int> p) const;
    void buildCurve (juce::Path& path, const std::vector<float>& magnitudes) const;
    void write (int id, float value);
    void refreshSettings() { settings = eq.getSnapshot(); }
    void computeCurveFrequencies();

    ZnAutomationControl* sender_ = nullptr;
    float dragStartQ_ = 1.0f, dragStartGain_ = 0.0f;
    juce::Point<int> lastDragOffset_;
    std::vector<float> sum_;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQControlPanel)
};
