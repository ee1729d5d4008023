#pragma once
// The main page on a real processor with the small demo instrument, inside a
// minimal editor that serves the GUI flags the page reacts to, shown on the
// desktop so that synthesised drags behave as real ones.
#include "../plugin/ProcessorFixture.h"
#include "../ui/WidgetTestSupport.h"

#include "editor/XRDMainPanel.h"
#include "plugin/TorvellEditorFactory.h"
#include "plugin/ZnGuiUpdateTarget.h"

#include <string>
#include <vector>

namespace main_panel_test
{
/** A processor that records what the screen sends it (setParameterFromGUI)
    and the host gestures it reports, in one ordered log. */
struct SpyProcessor : Qel2AudioProcessor, juce::AudioProcessorListener
{
    struct Entry
    {
        char kind;   // 'b' gesture begin, 's' setParameterFromGUI, 'e' gesture end
        int id;
        float value;
        ZnAutomationControl* sender;
    };

    SpyProcessor() { juce::AudioProcessor::addListener (this); }
    ~SpyProcessor() override { juce::AudioProcessor::removeListener (this); }

    void setParameterFromGUI (int id, float value, ZnAutomationControl* sender) override
    {
        log.push_back ({ 's', id, value, sender });
        Qel2AudioProcessor::setParameterFromGUI (id, value, sender);
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        log.push_back ({ 'b', idOfHostIndex (index), 0.0f, nullptr });
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        log.push_back ({ 'e', idOfHostIndex (index), 0.0f, nullptr });
    }

    int idOfHostIndex (int index) const
    {
        auto* p = dynamic_cast<juce::AudioProcessorParameterWithID*> (getParameters()[index]);
        return p != nullptr ? p->paramID.getIntValue() : -1;
    }

    /** The host parameter of id, or null when id is not published. */
    juce::AudioProcessorParameter* hostParameter (int id) const
    {
        for (auto* p : getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
                if (withId->paramID == juce::String (id))
                    return p;
        return nullptr;
    }

    /** The log's kinds and ids, e.g. "b4 s4 s4 e4". */
    std::string trace() const
    {
        std::string s;
        for (const auto& e : log)
            s += (s.empty() ? "" : " ") + std::string (1, e.kind) + std::to_string (e.id);
        return s;
    }

    std::vector<Entry> log;
};

/** The editor around the page, as far as the page needs one: the fretboard
    capo (recorded) and the GUI flags that reach the page. */
struct PageEditor : juce::AudioProcessorEditor, ZnGuiUpdateTarget, XRDMainPanelEditor
{
    explicit PageEditor (Qel2AudioProcessor& p)
        : juce::AudioProcessorEditor (p), processor (p), panel (&p, &p.parameterList, this, &p.instrument)
    {
        addAndMakeVisible (panel);
        setSize (1250, 290);
    }

    void guiFlagRaised (int flag, const std::vector<ZnCtrlExt>&) override
    {
        if (flag == ZnPluginController::articulationChanged || flag == ZnPluginController::positionSelectChanged)
            panel.checkKeyboardState();
        if (flag == ZnPluginController::keyboardSkinChanged)
            panel.setKeyboardSkin (processor.parameterList.keyboardSkin_);
    }

    void setFretBoardCapo (int capo) override { capos.push_back (capo); }

    Qel2AudioProcessor& processor;
    XRDMainPanel panel;
    std::vector<int> capos;
};

inline juce::AudioProcessorEditor* makePageEditor (Qel2AudioProcessor& p)
{
    return new PageEditor (p);
}

/** A ready processor (rendering in real time, so the detector checks every
    block) with the page editor open on the desktop. */
struct MainPanelFixture
{
    MainPanelFixture()
    {
        processor_test::installSmallInstrument();
        processor = std::make_unique<SpyProcessor>();
        processor->waitForLoad();
        processor->prepareToPlay (44100.0, 512);
        processor->setNonRealtime (false);
        TorvellEditorFactory::set (&makePageEditor);
        editor = dynamic_cast<PageEditor*> (processor->createEditorIfNeeded());
        TorvellEditorFactory::set (nullptr);
        WidgetTest::parkPointer();
        editor->addToDesktop (0);
        editor->setVisible (true);
        processor->log.clear();
    }

    ~MainPanelFixture()
    {
        delete editor;
        processor->releaseResources();
    }

    XRDMainPanel& page() { return editor->panel; }
    XRDParameterList& list() { return processor->parameterList; }

    /** One audio block with midi, then the controller's poll. */
    void blockAndPoll (juce::MidiBuffer midi = {})
    {
        processor_test::renderBlock (*processor, midi);
        processor->controller.processGuiUpdate();
    }

    std::unique_ptr<SpyProcessor> processor;
    PageEditor* editor = nullptr;
};

/** A press, then a vertical drag by dy pixels, then the release, at the
    control's centre. */
inline void dragBy (juce::Component& c, float dy, juce::ModifierKeys mods = WidgetTest::left)
{
    const juce::Point<float> start (c.getWidth() / 2.0f, c.getHeight() / 2.0f);
    c.mouseDown (UiTest::mouseEvent (c, start, mods, start));
    for (int step = 1; step <= 4; ++step)
        c.mouseDrag (UiTest::mouseEvent (c, start.translated (0.0f, dy * (float) step / 4.0f), mods, start));
    c.mouseUp (UiTest::mouseEvent (c, start.translated (0.0f, dy), mods, start));
}

/** A plain click (press and release in place). */
inline void click (juce::Component& c, juce::ModifierKeys mods = WidgetTest::left)
{
    const juce::Point<float> at (c.getWidth() / 2.0f, c.getHeight() / 2.0f);
    c.mouseDown (UiTest::mouseEvent (c, at, mods, at));
    c.mouseUp (UiTest::mouseEvent (c, at, mods, at));
}
} // namespace main_panel_test
