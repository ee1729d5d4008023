// torvell-bassline: writes the demo's bass line as a standard MIDI file.
#include "engine/ZnMidiFileSave.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <iostream>

namespace
{
struct Step
{
    double beat;     // quarter notes from the start
    int note;        // MIDI note; the open strings are 40, 45, 50, 55
    int velocity;
    double length;   // quarter notes
};

// Four bars in E minor at 120 BPM: root-fifth-octave walking line.
const Step bassLine[] = {
    { 0.0, 40, 110, 0.9 }, { 1.0, 40, 80, 0.45 }, { 1.5, 47, 90, 0.45 }, { 2.0, 52, 100, 0.9 }, { 3.0, 50, 85, 0.9 },
    { 4.0, 45, 110, 0.9 }, { 5.0, 45, 80, 0.45 }, { 5.5, 52, 90, 0.45 }, { 6.0, 57, 100, 0.9 }, { 7.0, 55, 85, 0.9 },
    { 8.0, 43, 110, 0.9 }, { 9.0, 43, 80, 0.45 }, { 9.5, 50, 90, 0.45 }, { 10.0, 55, 100, 0.9 }, { 11.0, 54, 85, 0.9 },
    { 12.0, 47, 115, 0.9 }, { 13.0, 46, 90, 0.9 }, { 14.0, 45, 95, 0.9 }, { 15.0, 40, 120, 1.8 },
};
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2 || juce::String (argv[1]) == "--help")
    {
        std::cout << "usage: torvell-bassline OUT.mid\nWrites the demo bass line (4 bars, 120 BPM, channel 1).\n";
        return argc == 2 ? 0 : 2;
    }

    constexpr int ticksPerQuarter = 960;
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
    track.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0.0);
    for (const auto& step : bassLine)
    {
        track.addEvent (juce::MidiMessage::noteOn (1, step.note, (juce::uint8) step.velocity), step.beat * ticksPerQuarter);
        track.addEvent (juce::MidiMessage::noteOff (1, step.note, (juce::uint8) 64), (step.beat + step.length) * ticksPerQuarter);
    }
    track.updateMatchedPairs();

    const juce::File target = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    if (! ZnMidiFileSave::write (track, ticksPerQuarter, target))
    {
        std::cerr << "torvell-bassline: error: cannot write " << target.getFullPathName() << std::endl;
        return 2;
    }
    std::cout << target.getFullPathName() << std::endl;
    return 0;
}
