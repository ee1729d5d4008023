#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/** The top-level window torvell-host shows a plug-in's editor in: a window
    without decorations at the screen's top-left corner, exactly the
    editor's size (following it when the editor resizes), so that the
    editor's coordinates are the window's.

    Owns the editor and deletes it before the window leaves the desktop; the
    plug-in must outlive the window. Message thread only. */
class HostEditorWindow : public juce::Component
{
public:
    explicit HostEditorWindow (std::unique_ptr<juce::AudioProcessorEditor> editor);
    ~HostEditorWindow() override;

    /** Deletes the editor, then shows the one make returns (the plug-in's
        next editor) in its place; false when make gives none. */
    bool replaceEditor (const std::function<std::unique_ptr<juce::AudioProcessorEditor>()>& make);

    /** The X window id of this window (0 before it is on the desktop). */
    unsigned long windowId() const;

    void childBoundsChanged (juce::Component*) override;

private:
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
