#pragma once

#include "parameters/MultiParametersAutomationControl.h"
#include "ui/SingleAllocator.h"
#include "ui/ZnTextSlider.h"

#include <array>
#include <memory>

class ZnPluginExtAPI;

/** A small graphical editor of a five-parameter envelope: five draggable
    points, one per parameter; the horizontal distance between neighbours
    encodes a time (fourth-power mapping, fine steps for short times), the
    height of the level point encodes a level. A name label and one value
    text slider per parameter (only the hovered point's is shown) sit under
    the graph. Bound to five consecutive parameters and refreshed by the
    polled control update; writes only through setParameterFromGUI.

    ZnADSRCurve and ZnAHDSCurve give the constants and the level mapping.
    Message thread only. */
class ZnEnvelopeCurve : public juce::Component,
                        public juce::Slider::Listener,
                        public MultiParametersAutomationControl
{
public:
    static constexpr int numPoints = 5;
    static constexpr int graphLeft = 6;      // component x of graph x 0
    static constexpr int graphBottom = 106;  // component y of graph y 0
    static constexpr int graphTop = 16;      // component y of graph y 90
    static constexpr float graphHeight = 90.0f;

    /** The constants that tell the two editors apart. */
    struct Design
    {
        int levelPoint;                          // index of the level point
        std::array<int, numPoints> imageItems;   // point image strips (two W x W frames)
        std::array<juce::Point<float>, numPoints> initialPoints;   // W added by the editor where it applies
        juce::StringArray names;                 // translation keys of the point names
        std::array<double, numPoints> steps;
        std::array<const char*, numPoints> units;
        int labelWidth;
        int sliderX;
    };

    /** A point in graph coordinates with its parameter's value and range. */
    struct Point
    {
        float x = 0, y = 0, value = 0, min = 0, max = 0;
    };

    ZnEnvelopeCurve (ZnPluginExtAPI* api, ZnParameterList* list, int firstId, const Design& design);
    ~ZnEnvelopeCurve() override;

    /** The level point's height (0..90) for a value, and back. */
    virtual float heightFromLevel (float value, float minimum) const = 0;
    virtual float levelFromHeight (float height) const = 0;

    void sliderValueChanged (juce::Slider*) override;
    /** Reads the five values again and repaints. */
    void update() override;
    /** Recomputes every point's position from the values. */
    void updatePositionFromValue();

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The value a time point takes at distance from its left neighbour. */
    float valueFromDistance (int i, float distance) const;

    std::array<std::pair<int, int>, numPoints> segmentRanges {};
    std::array<Point, numPoints> points {};
    std::array<juce::Image, numPoints> pointImages;
    int hoveredPoint = -1;
    int grabX = 0, grabY = 0;
    int hitRadius = 8;
    int imageWidth = 15;
    juce::Point<float> lastMouse;
    SingleAllocator<juce::Label> nameLabel;
    std::array<std::unique_ptr<ZnTextSlider>, numPoints> valueSliders;
    int firstParam, lastParam;
    ZnPluginExtAPI* api;
    ZnParameterList* params;
    juce::StringArray pointNames;
    Design design;

protected:
    /** The per-pixel envelope from point 0 on, in component coordinates. */
    virtual juce::Path envelopePath() const = 0;
    /** The left neighbour's x of point i (0 for point 0). */
    float leftX (int i) const { return i == 0 ? 0.0f : points[(size_t) (i - 1)].x; }

    /** A path from the graph origin to point 0, whose whole-pixel component
        position goes to x0 and y0; the envelope continues from there. */
    juce::Path pathToFirstPoint (int& x0, int& y0) const;
    /** The attack's rise (0..1) at pixel i of an attack attackWidth pixels wide. */
    static double attackShape (double attackWidth, int i);
    /** The decay from 1 towards the level reached at its end: floor is
        decayFloor (level), steps the hundredths of a pixel since it began. */
    static double decayShape (double floor, double decayWidth, double steps);
    static double decayFloor (double level);

private:
    void setValue (int i, float value, juce::NotificationType notification);

    JUCE_DECLARE_NON_COPYABLE (ZnEnvelopeCurve)
};
