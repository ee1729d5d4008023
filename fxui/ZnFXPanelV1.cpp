/*
 * Builds the four effect views over their composed backgrounds and switches between them with the
 * tab buttons. The message thread writes the index of the view shown into atomics that live in the
 * rack, and each render pass reads that index to pick the GL view to draw. Every view fills the
 * whole page, so a switch changes visibility and needs no new layout.
 */
#include "fxui/ZnFXPanelV1.h"

#include "dsp/ZnFxModuleV1.h"
#include "fxui/ZnCompUIV1.h"
#include "fxui/ZnDelayUIV1.h"
#include "fxui/ZnEQUIV1.h"
#include "fxui/ZnReverbUIV1.h"
#include "parameters/LocalParameters.h"
#include "resources/BinaryDataCommon.h"

#include <algorithm>

using namespace juce::gl;

namespace
{
struct ViewImages
{
    const char* overlay;
    int overlaySize;
    const char* tab;
    int tabSize;
    const char* tooltip;
};

// The rows stand in the order of the View enum because they are picked by index: view 2 (delay)
// takes the row with the tooltip key "Echo".
const std::array<ViewImages, ZnFXPanelV1::numViews>& viewImages()
{
    using namespace BinaryDataCommon;
    static const std::array<ViewImages, ZnFXPanelV1::numViews> images { {
        { temp_binary_data_1, temp_binary_data_1Size, temp_binary_data_12, temp_binary_data_12Size, "Compressor" },
        { temp_binary_data_5, temp_binary_data_5Size, temp_binary_data_14, temp_binary_data_14Size, "EQ" },
        { temp_binary_data_4, temp_binary_data_4Size, temp_binary_data_13, temp_binary_data_13Size, "Echo" },
        { temp_binary_data_32, temp_binary_data_32Size, temp_binary_data_15, temp_binary_data_15Size, "Reverb" },
    } };
    return images;
}

juce::Image background (const juce::Image& inner, int view)
{
    const auto& v = viewImages()[(size_t) view];
    return ZnFXPanelV1::composeBackground (inner, v.overlay, v.overlaySize);
}
} // namespace

juce::Image ZnFXPanelV1::composeBackground (const juce::Image& inner, const char* overlayData, int overlaySize)
{
    // A juce::Image is a handle to shared pixels, so drawing into inner itself would change the
    // background for all its other users.
    auto composed = inner.createCopy();
    const auto overlay = juce::ImageCache::getFromMemory (overlayData, overlaySize);
    if (composed.isValid() && overlay.isValid())
    {
        juce::Graphics g (composed);
        // With an inner of 1248 x 288, columns 1 to 1248 and rows 1 to 288 of the overlay are
        // used, and its pixel (1, 1) lands on (0, 0).
        g.drawImageAt (overlay.getClippedImage ({ 1, 1, inner.getWidth(), inner.getHeight() }), 0, 0);
    }
    return composed;
}

ZnFXPanelV1::ZnFXPanelV1 (ZnPluginExtAPI* apiIn, XRDParameterList* list, const juce::Image& inner)
    : OpenGLComponent (juce::Image()),
      api (apiIn),
      parameterList (list),
      rack_ (list->fxModuleSlot()),
      current_ (&rack_->currentFXPage),
      next_ (&rack_->nextFXPage)
{
    // The page's area fixes the views' GL geometry, also without a background.
    const auto pageArea = inner.isValid() ? inner.getBounds() : juce::Rectangle<int> (0, 0, 1248, 288);
    compView_ = std::make_unique<ZnCompUIV1> (api, list, background (inner, compressor), context_, pageArea);
    delayView_ = std::make_unique<ZnDelayUIV1> (api, list, background (inner, delay), context_, pageArea);
    eqView_ = std::make_unique<ZnEQUIV1> (api, list, rack_->mainEQ, context_, background (inner, equaliser));
    reverbView_ = std::make_unique<ZnReverbUIV1> (api, list, background (inner, reverb));

    // addChildComponent leaves the views hidden; the end of the constructor shows the one that is
    // wanted.
    for (auto* view : { (juce::Component*) compView_.get(), (juce::Component*) delayView_.get(),
                        (juce::Component*) eqView_.get(), (juce::Component*) reverbView_.get() })
        addChildComponent (view);

    for (int i = 0; i < numViews; ++i)
    {
        const auto& v = viewImages()[(size_t) i];
        tabButtons_[(size_t) i] = std::make_unique<FXRadioButton> (this, v.tab, v.tabSize);
        tabButtons_[(size_t) i]->setTooltip (juce::translate (v.tooltip));
    }

    // The same three views that getGLView returns. The two lists must agree, since the render pass
    // draws what getGLView gives it.
    addSubComponent (compView_.get());
    addSubComponent (eqView_.get());
    addSubComponent (delayView_.get());

    // Added after the views, which cover the whole page, so that the tabs lie in front of them and
    // get the mouse clicks.
    for (auto& tab : tabButtons_)
        addAndMakeVisible (*tab);

    rack_->mainEQ.spectrumEnabled = true;

    // A stored index outside the tabs would leave no view shown; the
    // equaliser stands in for it.
    int shown = current_->load();
    // A stored 4 or -1 becomes 1. The result is written back below, because buttonClicked uses the
    // stored index to pick a tab and a view without checking it again.
    if (shown < 0 || shown >= numViews)
        shown = equaliser;
    current_->store (shown);
    next_->store (shown);
    getView (shown)->setVisible (true);
    tabButtons_[(size_t) shown]->setToggleState (true, juce::dontSendNotification);
}

ZnFXPanelV1::~ZnFXPanelV1()
{
    // The render thread must be gone before the views it draws.
    context_.detach();
}

juce::Component* ZnFXPanelV1::getView (int index) const noexcept
{
    switch (index)
    {
        case compressor: return compView_.get();
        case equaliser: return eqView_.get();
        case delay: return delayView_.get();
        case reverb: return reverbView_.get();
        default: return nullptr;
    }
}

// The null for the reverb is what makes a render pass record -1 and draw nothing on that page.
GLSubComponent* ZnFXPanelV1::getGLView (int index) const noexcept
{
    switch (index)
    {
        case compressor: return compView_.get();
        case equaliser: return eqView_.get();
        case delay: return delayView_.get();
        default: return nullptr;
    }
}

void ZnFXPanelV1::resized()
{
    for (int i = 0; i < numViews; ++i)
        getView (i)->setBounds (getLocalBounds());
    for (int i = 0; i < numViews; ++i)
        tabButtons_[(size_t) i]->setBounds (tabX, tabTops[(size_t) i], tabWidth, tabHeight);
}

// The clicked tab is turned on before the early return, so a click on the tab already shown cannot
// leave it off.
void ZnFXPanelV1::buttonClicked (juce::Button* b)
{
    const auto found = std::find_if (tabButtons_.begin(), tabButtons_.end(), [b] (auto& t) { return t.get() == b; });
    if (found == tabButtons_.end())
        return;
    const int k = (int) std::distance (tabButtons_.begin(), found);
    (*found)->setToggleState (true, juce::dontSendNotification);
    const int shown = current_->load();
    if (k == shown)
        return;
    tabButtons_[(size_t) shown]->setToggleState (false, juce::dontSendNotification);
    // Going from view 1 to view 3, next_ becomes 3 first, then view 1 is hidden and view 3 shown,
    // and current_ becomes 3 last. A render pass that starts in between still draws view 1.
    next_->store (k);
    getView (shown)->setVisible (false);
    getView (k)->setVisible (true);
    current_->store (k);
}

void ZnFXPanelV1::renderOpenGL()
{
    // A pass without a measured size ends here uncounted, and lastRendered_ keeps its value.
    if (! measurePixelSize())
        return;
    const juce::Point<int> size { pixelWidth_.load(), pixelHeight_.load() };
    const auto scale = pixelScale_.load();
    glViewport (0, 0, size.x, size.y);

    // Read once, so that the view drawn and the page recorded agree even when a tab is clicked
    // during the pass.
    const int page = current_->load();
    auto* view = getGLView (page);
    lastRendered_ = view != nullptr ? page : -1;
    ++frames_;
    if (view == nullptr)
        return;
    view->overlayTexture (size, false);
    view->renderOverBackground ((float) scale);
}

void ZnFXPanelV1::disableOpenGL()
{
    OpenGLComponent::disableOpenGL();
    // Cleared only after the base call has detached the context; a pass still running could
    // otherwise write its page over the -1.
    lastRendered_ = -1;
    repaint();
}

void ZnFXPanelV1::enableOpenGL()
{
    OpenGLComponent::enableOpenGL();
}
