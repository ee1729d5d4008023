#pragma once

#include "ui/FXRadioButton.h"
#include "ui/OpenGLComponent.h"

#include <array>
#include <atomic>
#include <memory>

class ZnPluginExtAPI;
class XRDParameterList;
class ZnFxModuleV1;
class ZnEQUIV1;
class ZnCompUIV1;
class ZnDelayUIV1;
class ZnReverbUIV1;

/** The effects page: four effect views (compressor, equaliser, delay,
    reverb), one shown at a time, chosen by four tab buttons on the left.
    A GL host without a background of its own: the compressor, equaliser
    and delay views are its GL sub-components, the reverb view paints
    itself. The render pass draws only the view shown, nothing on the
    reverb page.

    Which view is shown lives in the effects rack (currentFXPage,
    nextFXPage), so that a new page of the same instance opens on the view
    chosen last; the page keeps it within 0..3.

    Construction, tabs, enableOpenGL and disableOpenGL on the message
    thread; newOpenGLContextCreated, renderOpenGL and openGLContextClosing
    on the render thread of the page's context. The destructor detaches the
    context (synchronous: the render thread has left the views) before the
    views go. */
class ZnFXPanelV1 : public OpenGLComponent, public juce::Button::Listener
{
public:
    enum View { compressor = 0, equaliser = 1, delay = 2, reverb = 3, numViews = 4 };

    /** innerBackground: the page's area of the editor background (1248 x
        288), shared, not changed. api, list and list's effects rack are
        not owned and outlive the page. */
    ZnFXPanelV1 (ZnPluginExtAPI* api, XRDParameterList* list, const juce::Image& innerBackground);
    ~ZnFXPanelV1() override;

    void resized() override;
    /** A tab: turns it on (again), and when it is another view's, shows
        that view instead of the current one. Other buttons are ignored. */
    void buttonClicked (juce::Button*) override;

    void renderOpenGL() override;
    /** Detaches the context and lets every view paint its background. */
    void disableOpenGL() override;
    /** Marks the GL views drawn by GL and attaches the context. */
    void enableOpenGL() override;

    /** The view shown, 0..3. Any thread. */
    int currentPage() const noexcept { return current_->load(); }
    /** The view of an index, null outside 0..3. */
    juce::Component* getView (int index) const noexcept;
    /** The GL view of an index, null for the reverb and outside 0..2. */
    GLSubComponent* getGLView (int index) const noexcept;
    ZnEQUIV1& getEQView() noexcept { return *eqView_; }
    ZnCompUIV1& getCompView() noexcept { return *compView_; }
    ZnDelayUIV1& getDelayView() noexcept { return *delayView_; }
    ZnReverbUIV1& getReverbView() noexcept { return *reverbView_; }
    FXRadioButton& getTabButton (int index) noexcept { return *tabButtons_[(size_t) index]; }
    /** The page of the last render pass that drew a view, -1 when it drew
        none. Any thread. */
    int lastRenderedPage() const noexcept { return lastRendered_.load(); }
    /** Render passes run since construction. Any thread. */
    int renderedFrames() const noexcept { return frames_.load(); }

    /** A copy of inner with an overlay image drawn over it at (0, 0),
        unscaled (only the copy when the overlay does not decode). The
        overlay, 2 pixels larger each way, loses its one-pixel border. */
    static juce::Image composeBackground (const juce::Image& inner, const char* overlayData, int overlaySize);

    /** Tab geometry: x, the tops and the size. */
    static constexpr int tabX = 11, tabWidth = 36, tabHeight = 35;
    static constexpr std::array<int, numViews> tabTops { 56, 101, 146, 192 };

    ZnPluginExtAPI* const api;
    XRDParameterList* const parameterList;

private:
    ZnFxModuleV1* rack_;
    std::atomic<int>* current_;
    std::atomic<int>* next_;
    std::atomic<int> lastRendered_ { -1 };
    std::atomic<int> frames_ { 0 };

    std::unique_ptr<ZnCompUIV1> compView_;
    std::unique_ptr<ZnDelayUIV1> delayView_;
    std::unique_ptr<ZnEQUIV1> eqView_;
    std::unique_ptr<ZnReverbUIV1> reverbView_;
    std::array<std::unique_ptr<FXRadioButton>, numViews> tabButtons_;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnFXPanelV1)
};
