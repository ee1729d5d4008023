#pragma once

namespace juce { class AudioProcessorEditor; }
class Qel2AudioProcessor;

/** Where the processor gets its editor. The top of the build (the editor
    layer, next to the plug-in's entry point) registers the call that makes
    the editor; until something registers, the processor has no editor
    (hasEditor false, createEditor null).

    set may run on any thread and again at any time; the processor asks on
    the message thread, as the host does. */
class TorvellEditorFactory
{
public:
    /** Makes a new editor for processor; the caller (the host, through the
        processor) owns it. */
    using MakeEditor = juce::AudioProcessorEditor* (*) (Qel2AudioProcessor& processor);

    /** Registers make; null removes the registration. */
    static void set (MakeEditor make) noexcept;

    /** Whether an editor can be made. */
    static bool isSet() noexcept;

    /** A new editor for processor, or null when nothing is registered. */
    static juce::AudioProcessorEditor* create (Qel2AudioProcessor& processor);

    TorvellEditorFactory() = delete;
};
