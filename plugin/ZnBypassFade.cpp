#include "plugin/ZnBypassFade.h"

ZnBypassFade::ZnBypassFade()
    : scratch_ (2, maxPiece)
{
    // Room for a block's host MIDI, and for the instrument's MIDI out that the render copies into it.
    midi_.ensureSize (8192);
}

void ZnBypassFade::setRate (double rate) noexcept
{
    if (rate != rate_)
    {
        rate_ = rate;
        gain_.setRate (rate);
    }
}

void ZnBypassFade::afterSoundingBlock (juce::AudioBuffer<float>& buffer, double rate) noexcept
{
    setRate (rate);
    gain_.apply (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples(), 1.0f);
}
