#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The busy indicator: a ring of pale petals (one per entry of angles but
    the last, in turns) around which a grey petal runs every 75 ms, each
    position fading out over 500 ms. The timer runs only while visible.
    The owner fills angles. Message thread only. */
class ZnSpinner : public juce::Component, private juce::Timer
{
public:
    /** A running petal: shown for an instant, then faded by the desktop's
        animator through a proxy snapshot when it is deleted. */
    class ProgressPetal : public juce::Component
    {
    public:
        ~ProgressPetal() override;
        void paint (juce::Graphics&) override;

        juce::AffineTransform transform;
        juce::Path path;
    };

    ZnSpinner() = default;
    ~ZnSpinner() override;

    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void timerCallback() override;

    /** Shows and at once fades one running petal at the current index. */
    void createPetal (int);

    /** The rotation of a petal at angle (turns) about the ring's pivot. */
    juce::AffineTransform petalTransform (float turns) const;

    float petalWidth = 0, petalLength = 0, petalX = 0, petalY = 0;
    juce::Path petalPath;
    int currentIndex = 0;
    juce::Array<float> angles;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnSpinner)
};
