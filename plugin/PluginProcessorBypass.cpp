// The host's two callbacks: a block rendered, or a block while the host's
// bypass is on; between the two the instrument fades (ZnBypassFade).
#include "plugin/PluginProcessor.h"

void Qel2AudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    renderBlock (buffer, midi);
    // Leaving the bypass, the sound starts from silence.
    bypassFade.afterSoundingBlock (buffer, getSampleRate());
}

void Qel2AudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    parameterList.audioThreads_.enter();
    for (int c = getMainBusNumInputChannels(); c < getTotalNumOutputChannels(); ++c)
        buffer.clear (c, 0, buffer.getNumSamples());
    // The instrument plays on unheard (its riff and tab players, the host's
    // notes and key-ups), its MIDI out kept from the host; entering the
    // bypass, its sound fades out on top of what the bypass passes.
    bypassFade.whileBypassed (buffer, midi, getSampleRate(), [this] (juce::AudioBuffer<float>& piece, juce::MidiBuffer& pieceMidi)
                              { renderBlock (piece, pieceMidi); });
}
