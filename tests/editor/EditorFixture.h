#pragma once

// An editor on a prepared processor in the test process's data root, and
// clicks and moves sent through the editor's window as the desktop sends
// them (hit testing, hover and button state included).
#include "editor/PluginEditor.h"
#include "plugin/TorvellEditorFactory.h"
#include "plugin/ProcessorFixture.h"
#include "ui/UiTestSupport.h"
#include "ui/WidgetTestSupport.h"

namespace editor_test
{
/** Registers the editor with the processor, as the plug-in's entry point
    does, for the object's life; then no editor is registered again. */
struct ScopedEditorRegistration
{
    ScopedEditorRegistration() { Qel2AudioProcessorEditor::registerWithProcessor(); }
    ~ScopedEditorRegistration() { TorvellEditorFactory::set (nullptr); }
};

/** The editor the processor made (and made active), as the host gets it.
    The editor must be registered (ScopedEditorRegistration). */
inline std::unique_ptr<Qel2AudioProcessorEditor> openEditor (Qel2AudioProcessor& p)
{
    auto* made = p.createEditorIfNeeded();
    auto* editor = dynamic_cast<Qel2AudioProcessorEditor*> (made);
    if (editor == nullptr)
        delete made;
    return std::unique_ptr<Qel2AudioProcessorEditor> (editor);
}

/** Puts c on the desktop at (x, y) so that it gets a window; needs a display. */
inline void showOnDesktop (juce::Component& c, int x = 10, int y = 10)
{
    WidgetTest::parkPointer();
    c.setTopLeftPosition (x, y);
    c.addToDesktop (0);
    c.setVisible (true);
}

/** Sends one mouse event to the window of c at c's local position. */
inline void sendMouse (juce::Component& c, juce::Point<int> local, juce::ModifierKeys mods)
{
    auto* peer = c.getPeer();
    if (peer == nullptr)
    {
        ADD_FAILURE() << "the component has no window";
        return;
    }
    const auto inPeer = peer->getComponent().getLocalPoint (&c, local).toFloat();
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer, mods,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::Time::currentTimeMillis());
}

/** A left click at c's local position: move, press, release. */
inline void clickAt (juce::Component& c, juce::Point<int> local, juce::ModifierKeys extra = {})
{
    sendMouse (c, local, extra);
    sendMouse (c, local, juce::ModifierKeys (extra.getRawFlags() | juce::ModifierKeys::leftButtonModifier));
    sendMouse (c, local, extra);
    // Far from the last press, so that the next click is never a double click.
    juce::Thread::sleep (1);
}

/** Clicks the middle of a child of c. */
inline void clickChild (juce::Component& c, juce::Component& child)
{
    clickAt (c, c.getLocalPoint (&child, child.getLocalBounds().getCentre()));
}

/** Lets the animator finish every slide and fade. */
inline bool waitForAnimations()
{
    auto& animator = juce::Desktop::getInstance().getAnimator();
    return UiTest::pumpUntil ([&animator] { return ! animator.isAnimating(); }, 3000);
}

/** Restores the parameter list's display flags and the page when a test ends. */
struct DisplayFlagsGuard
{
    explicit DisplayFlagsGuard (XRDParameterList& l)
        : list (l), animationDisabled (l.animationDisabled_), tooltipsDisabled (l.tooltipsDisabled_),
          dialogsOnTop (l.dialogsOnTop_), page (l.currentPage_)
    {
    }
    ~DisplayFlagsGuard()
    {
        list.animationDisabled_ = animationDisabled;
        list.tooltipsDisabled_ = tooltipsDisabled;
        list.dialogsOnTop_ = dialogsOnTop;
        list.currentPage_ = page;
    }
    XRDParameterList& list;
    bool animationDisabled, tooltipsDisabled, dialogsOnTop;
    juce::String page;
};
/** A prepared processor whose display flags and page come back when the
    test ends, and its editor once open() ran (shown in a window of its own).
    Skips without a display. */
struct EditorTest : ::testing::Test
{
    void SetUp() override
    {
        SKIP_WITHOUT_DISPLAY();
        p = processor_test::makeReady();
        flags = std::make_unique<DisplayFlagsGuard> (p->parameterList);
        p->parameterList.sampleEditsSaved_ = true;
    }

    void TearDown() override
    {
        editor.reset();
        waitForAnimations();
        UiTest::pumpMessages (20);   // windows are destroyed later
        if (p != nullptr)
        {
            p->waitForLoad();
            p->parameterList.forcedString.store (-1);
        }
    }

    /** Opens the editor; shown: in a window of its own. */
    void open (bool shown = true)
    {
        editor = openEditor (*p);
        ASSERT_NE (editor, nullptr);
        if (shown)
            showOnDesktop (*editor);
    }

    /** The controller's timer work, as its 100 ms tick runs it. */
    void poll() { p->controller.processGuiUpdate(); }

    ScopedEditorRegistration registration;
    std::unique_ptr<Qel2AudioProcessor> p;
    std::unique_ptr<DisplayFlagsGuard> flags;
    std::unique_ptr<Qel2AudioProcessorEditor> editor;
};
} // namespace editor_test
