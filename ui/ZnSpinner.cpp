/*
 * Animates a busy ring with short-lived child components. Becoming visible starts a timer, each
 * tick advances the index and creates a petal, and that petal's destructor starts its fade.
 * paint() computes the geometry and path that the running petals reuse, so they have no shape
 * until the ring has been painted once.
 */
#include "ui/ZnSpinner.h"

ZnSpinner::ProgressPetal::~ProgressPetal()
{
    // The animator's proxy takes its snapshot here, so this must come before the petal is hidden.
    if (isShowing())
        juce::Desktop::getInstance().getAnimator().animateComponent (this, getBounds(), 0.0f, 500, true, 1.0, 1.0);
    setVisible (false);
}

void ZnSpinner::ProgressPetal::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xcc808080));
    g.fillPath (path, transform);
}

ZnSpinner::~ZnSpinner()
{
    stopTimer();
}

void ZnSpinner::visibilityChanged()
{
    if (isVisible())
        startTimer (75);
    else
        stopTimer();
}

juce::AffineTransform ZnSpinner::petalTransform (float turns) const
{
    // A turn of 1 is a full circle. At height 38 the petal is 10 long with its top at 28, so the
    // pivot lies near 18.9, about the middle.
    return juce::AffineTransform::rotation (turns * 6.2831855f, petalX + petalWidth * 0.5f, petalY - petalLength / 1.1f);
}

void ZnSpinner::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    petalWidth = w / 11.0f;
    petalLength = h / 3.8f;
    petalX = w * 0.5f - petalWidth * 0.5f;
    petalY = h - petalLength;
    petalPath.clear();
    petalPath.addRoundedRectangle (petalX, petalY, petalWidth, petalLength, h / 40.0f, h / 40.0f,
                                   true, true, true, true);
    g.setColour (juce::Colour (0xd4ffffff));
    for (int i = 0; i < angles.size() - 1; ++i)
        g.fillPath (petalPath, petalTransform (angles[i]));
}

void ZnSpinner::timerCallback()
{
    // Cycles from 1 to the last index: with 9 angles it runs 1 to 8, then 1 again. With no angles
    // it gives 1, which createPetal rejects.
    currentIndex = currentIndex < angles.size() - 1 ? currentIndex + 1 : 1;
    createPetal (currentIndex);
}

void ZnSpinner::createPetal (int)
{
    if (! juce::isPositiveAndBelow (currentIndex, angles.size()))
        return;
    auto petal = std::make_unique<ProgressPetal>();
    petal->transform = petalTransform (angles[currentIndex]);
    petal->path = petalPath;
    addAndMakeVisible (*petal);
    // The petal needs its bounds before it leaves scope, since its deletion right after this line
    // fades it at that place.
    petal->setBounds (getLocalBounds());
}
