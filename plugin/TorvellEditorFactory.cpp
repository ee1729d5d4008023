/*
 * Keeps the registered editor maker in one atomic pointer, which create calls when it is set.
 */
#include "plugin/TorvellEditorFactory.h"

#include <atomic>

namespace
{
// Constant-initialised: valid before any static constructor runs.
std::atomic<TorvellEditorFactory::MakeEditor> makeEditor { nullptr };
} // namespace

void TorvellEditorFactory::set (MakeEditor make) noexcept
{
    makeEditor.store (make);
}

bool TorvellEditorFactory::isSet() noexcept
{
    return makeEditor.load() != nullptr;
}

juce::AudioProcessorEditor* TorvellEditorFactory::create (Qel2AudioProcessor& processor)
{
    // Loaded once, so a concurrent set to null cannot fall between test and call.
    auto* make = makeEditor.load();
    return make != nullptr ? make (processor) : nullptr;
}
