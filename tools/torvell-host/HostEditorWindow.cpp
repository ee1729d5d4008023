/*
 * Keeps a desktop window and the plug-in editor it owns at one size: the constructor and
 * replaceEditor fit the window to a new editor at (0, 0), and childBoundsChanged follows later
 * resizes.
 */
#include "HostEditorWindow.h"

HostEditorWindow::HostEditorWindow (std::unique_ptr<juce::AudioProcessorEditor> editorIn) : editor (std::move (editorIn))
{
    setOpaque (true);
    addAndMakeVisible (*editor);
    editor->setTopLeftPosition (0, 0);
    setBounds (0, 0, editor->getWidth(), editor->getHeight());
    addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    setVisible (true);
}

HostEditorWindow::~HostEditorWindow()
{
    editor.reset();
    removeFromDesktop();
}

bool HostEditorWindow::replaceEditor (const std::function<std::unique_ptr<juce::AudioProcessorEditor>()>& make)
{
    editor.reset();
    editor = make();
    // The old editor is already gone here, so on false the window stays up empty, at its last
    // size, until another call.
    if (editor == nullptr)
        return false;
    addAndMakeVisible (*editor);
    editor->setTopLeftPosition (0, 0);
    setSize (editor->getWidth(), editor->getHeight());
    return true;
}

unsigned long HostEditorWindow::windowId() const
{
    auto* peer = getPeer();
    return peer != nullptr ? (unsigned long) reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle()) : 0ul;
}

void HostEditorWindow::childBoundsChanged (juce::Component* child)
{
    if (child == editor.get())
        setSize (editor->getWidth(), editor->getHeight());
}
