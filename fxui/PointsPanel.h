#pragma once

#include "fxui/FanSector.h"
#include "ui/FXRoundPoint.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class ZnPluginExtAPI;
class XRDParameterList;
class ZnDelayV1;

/** The delay's instance editor (420 x 219): each activated instance of the
    six is a coloured point on the fan, its ring the delay time in grid
    steps (1..8), its angle the pan. Hovering a point selects its instance;
    dragging moves it (time and pan written, only the pan inside a change
    gesture); a double-click above the fan's bottom adds the lowest free
    instance there. A change message (asynchronous) tells the view whenever
    the selection or a point changed. Paints nothing: the rings are in the
    view's background.

    Message thread only. The interface, list and delay outlive it. */
class PointsPanel : public juce::Component, public juce::ChangeBroadcaster
{
public:
    static constexpr int pointSize = 19;
    static constexpr int numInstances = 6;
    static constexpr int activatedId = 123, enabledId = 129, timeId = 135, panId = 147;

    struct Record
    {
        std::shared_ptr<FXRoundPoint> point;
        int slapIndex = 0;
        float pan = 0.0f;
        juce::Point<int> position;
    };

    PointsPanel (ZnPluginExtAPI* api, XRDParameterList* list, ZnDelayV1& delay);
    ~PointsPanel() override = default;

    /** Re-reads instance i's time and pan and places, shows or hides its
        point; when the selected instance is no longer activated, selects the
        highest activated one (or none) and sends a change message. */
    void updatePoint (int i);
    /** The highest activated instance, -1 when none. */
    int highestActivated() const noexcept;
    int getSelected() const noexcept { return selected_; }
    /** Selects instance i (or none), highlighting only its point. */
    void select (int i);
    const Record& record (int i) const { return records_[(size_t) i]; }
    bool isActivated (int i) const noexcept;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override {}
    void resized() override;

private:
    int instanceAt (juce::Point<int> p) const noexcept;
    void write (int id, float value);

    ZnPluginExtAPI* api_;
    XRDParameterList* list_;
    ZnDelayV1& delay_;
    std::array<Record, numInstances> records_;
    int selected_ = -1;
    bool dragging_ = false;
    juce::Point<int> lastOffset_;

    JUCE_DECLARE_NON_COPYABLE (PointsPanel)
};
