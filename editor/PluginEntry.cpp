// The plug-in's entry point, at the top of the build: it registers what the
// layers below reach of the layers above, then builds the processor.
#include "editor/PluginEditor.h"
#include "plugin/PluginProcessor.h"
#include "ui/ZnUiServices.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    ZnUiServices::install();
    Qel2AudioProcessorEditor::registerWithProcessor();
    return new Qel2AudioProcessor();
}
