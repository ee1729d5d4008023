#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

/** The transport torvell-host gives the plug-in: the tempo, 4/4 and, when
    playing, a position that runs with the rendered samples. The tempo may
    change at a sample position; the position in quarter notes runs on from
    there without a jump.

    Threads: set and read on the render thread (the plug-in reads it inside
    its block); nothing else touches it while a render runs. */
class HostPlayHead : public juce::AudioPlayHead
{
public:
    HostPlayHead (double rateIn, double tempoIn, bool playingIn, double fromPpqIn)
        : rate (rateIn), tempo (tempoIn), playing (playingIn), basePpq (fromPpqIn) {}

    /** The first sample of the next block, from the start of the render. */
    void setSamplePosition (juce::int64 samples) { position = samples; }

    /** From sample atSample on (not before the last change), the transport
        reports bpm; while playing, the quarter-note position keeps its value
        at atSample (a stopped transport stays where it is). */
    void setTempo (double bpm, juce::int64 atSample)
    {
        if (playing)
        {
            basePpq = ppqAt (atSample);
            baseSample = atSample;
        }
        tempo = bpm;
    }

    double getTempo() const { return tempo; }

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (tempo);
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setIsPlaying (playing);
        const auto seconds = playing ? double (position) / rate : 0.0;
        const auto ppq = playing ? ppqAt (position) : basePpq;
        info.setTimeInSamples (playing ? position : juce::int64 (0));
        info.setTimeInSeconds (seconds);
        info.setPpqPosition (ppq);
        info.setPpqPositionOfLastBarStart (std::floor (ppq / 4.0) * 4.0);
        return info;
    }

private:
    double ppqAt (juce::int64 sample) const { return basePpq + double (sample - baseSample) / rate * tempo / 60.0; }

    double rate, tempo;
    bool playing;
    double basePpq;               // quarter notes at baseSample
    juce::int64 baseSample = 0;   // where the current tempo starts
    juce::int64 position = 0;
};
