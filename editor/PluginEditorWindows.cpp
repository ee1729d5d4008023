// The editor's two desktop windows: the settings window and the sample
// editor, each built when opened and destroyed when closed.
#include "editor/PluginEditor.h"

#include "editor/ZnSampleEditorWindowV1.h"
#include "parameters/LocalParameters.h"
#include "plugin/PluginProcessor.h"
#include "plugin/ZnUpdateCheck.h"
#include "settings/ZnSettingsPanelV1.h"
#include "ui/ZnLookAndFeelV2.h"

void Qel2AudioProcessorEditor::disposeLater (std::unique_ptr<juce::Component> window)
{
    closedWindows_.push_back (std::move (window));
    // The window may be the sender whose callback runs now: it goes on a
    // later message, and only while this editor is there to own it.
    juce::MessageManager::callAsync ([editor = juce::Component::SafePointer<Qel2AudioProcessorEditor> (this)]
                                     {
                                         if (editor != nullptr)
                                             editor->disposeClosedWindows();
                                     });
}

void Qel2AudioProcessorEditor::disposeClosedWindows()
{
    // Moved out first: a window's destructor may send messages of its own.
    std::vector<std::unique_ptr<juce::Component>> done;
    for (auto it = closedWindows_.begin(); it != closedWindows_.end();)
    {
        if (animator_->isAnimating (it->get()))
        {
            ++it;
            continue;
        }
        done.push_back (std::move (*it));
        it = closedWindows_.erase (it);
    }
}

void Qel2AudioProcessorEditor::toggleSettingsWindow()
{
    if (settingsPanel_ != nullptr)
    {
        // A second click: fade out through a proxy (also with animation
        // off); the window hides at once and the proxy carries the fade.
        // The hidden window is kept until the fade ends (disposeLater).
        auto panel = std::move (settingsPanel_);
        panel->removeChangeListener (this);
        if (panel->isShowing())
            animator_->animateComponent (panel.get(), panel->getBounds(), 0.0f, fadeMs, true, 1.0, 1.0);
        panel->setVisible (false);
        settingsButton_->setToggleState (false, juce::dontSendNotification);
        disposeLater (std::move (panel));
        return;
    }

    settingsPanel_ = std::make_unique<ZnSettingsPanelV1> (&processor_, paramList_, &processor_.instrument,
                                                          &processor_.controller, &ZnUpdateCheck::shared());
    auto& panel = *settingsPanel_;
    panel.setCentreRelative (0.5f, 0.5f);
    panel.addToDesktop (juce::ComponentPeer::windowHasCloseButton, nullptr);
    panel.toFront (true);
    if (paramList_->dialogsOnTop_)
        panel.setAlwaysOnTop (true);
    panel.addChangeListener (this);
    if (paramList_->animationDisabled_)
        panel.setVisible (true);
    else
    {
        panel.setAlpha (0.0f);
        panel.setVisible (true);
        animator_->animateComponent (&panel, panel.getBounds(), 1.0f, fadeMs, false, 1.0, 1.0);
    }
    settingsButton_->setToggleState (true, juce::dontSendNotification);
}

void Qel2AudioProcessorEditor::settingsWindowClosed()
{
    auto panel = std::move (settingsPanel_);
    panel->removeChangeListener (this);
    animator_->cancelAnimation (panel.get(), false);
    panel->setVisible (false);
    settingsButton_->setToggleState (false, juce::dontSendNotification);
    disposeLater (std::move (panel));
}

void Qel2AudioProcessorEditor::toggleSampleEditorWindow()
{
    if (sampleEditorWindow_ != nullptr && sampleEditorWindow_->isClosed())
        sampleEditorWindowClosed();   // already going: a click opens a new one
    if (sampleEditorWindow_ != nullptr)
    {
        // As the window's own close button; with unsaved edits it asks, and
        // the window (and so the button) stays until a "Yes".
        sampleEditorWindow_->closeButtonPressed();
        if (! paramList_->sampleEditsSaved_)
            editorButton_->setToggleState (true, juce::dontSendNotification);
        return;
    }

    sampleEditorWindow_ = std::make_unique<ZnSampleEditorWindowV1> (*paramList_, processor_.instrument);
    auto& window = *sampleEditorWindow_;
    juce::Rectangle<int> display (1920, 1080);
    if (auto* main = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        display = main->totalArea;
    window.setResizeLimits (550, 300, std::max (550, display.getWidth()), std::max (300, display.getHeight()));
    window.setLookAndFeel (&ZnLookAndFeelWhite::getDefault());
    window.setCentreRelative (0.5f, 0.5f);
    window.addToDesktop();
    window.toFront (true);
    if (paramList_->dialogsOnTop_)
        window.setAlwaysOnTop (true);
    window.addChangeListener (this);
    window.setVisible (true);
    editorButton_->setToggleState (true, juce::dontSendNotification);
}

void Qel2AudioProcessorEditor::sampleEditorWindowClosed()
{
    auto window = std::move (sampleEditorWindow_);
    window->removeChangeListener (this);
    window->setVisible (false);
    editorButton_->setToggleState (false, juce::dontSendNotification);
    disposeLater (std::move (window));
}

void Qel2AudioProcessorEditor::dialogsOnTopChanged()
{
    const bool onTop = paramList_->dialogsOnTop_;
    if (settingsPanel_ != nullptr)
        settingsPanel_->setAlwaysOnTop (onTop);
    if (sampleEditorWindow_ != nullptr)
        sampleEditorWindow_->setAlwaysOnTop (onTop);
    riffWindowsOnTopChanged (onTop);
}
