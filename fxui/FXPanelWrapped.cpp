/*
 * Keeps its own copy of the background, cuts the page's share out of it inside a one-pixel border,
 * and paints the whole copy scaled to the frame.
 */
#include "fxui/FXPanelWrapped.h"

FXPanelWrapped::FXPanelWrapped (const juce::Image& frame, ZnPluginExtAPI* api, XRDParameterList* list)
    : frameImage (frame.createCopy()),
      innerWidth (juce::jmax (0, frame.getWidth() - 2)),
      innerHeight (juce::jmax (0, frame.getHeight() - 2))
{
    setOpaque (true);
    page_ = std::make_unique<ZnFXPanelV1> (api, list, frameImage.getClippedImage ({ 1, 1, innerWidth, innerHeight }));
    addAndMakeVisible (*page_);
    // Has to follow the creation of page_, because a size change calls resized(), which uses it.
    setSize (frameImage.getWidth(), frameImage.getHeight());
}

FXPanelWrapped::~FXPanelWrapped()
{
    // The context is detached while the page still exists, so this has to precede the reset below.
    if (page_->getContext().isAttached())
        page_->disableOpenGL();
    page_.reset();
}

void FXPanelWrapped::paint (juce::Graphics& g)
{
    if (! frameImage.isValid())
        return;
    if (frameImage.getWidth() == 0 || frameImage.getHeight() == 0)
        g.drawImageAt (frameImage, 0, 0);
    else
        g.drawImageTransformed (frameImage, juce::AffineTransform::scale ((float) getWidth() / (float) frameImage.getWidth(),
                                                                          (float) getHeight() / (float) frameImage.getHeight()));
}

void FXPanelWrapped::resized()
{
    page_->setBounds (1, 1, innerWidth, innerHeight);
}
