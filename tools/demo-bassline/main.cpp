// torvell-bassline: writes the demo's bass line, or make bench's four-part line,
// as a standard MIDI file.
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

constexpr int ticksPerQuarter = 960;

void addNote (juce::MidiMessageSequence& track, int channel, int note, int velocity, double beat, double length)
{
    track.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity), beat * ticksPerQuarter);
    track.addEvent (juce::MidiMessage::noteOff (channel, note, (juce::uint8) 64), (beat + length) * ticksPerQuarter);
}

// The benchmark's line: a four-bar progression in E minor (Em, C, G, D) played
// 7.5 times over 30 bars by four parts, each on its own channel and within the
// instrument's playing range (40 to 67, above the key switches): chord roots in
// half notes, fifths in quarter notes, thirds in quarter notes an eighth late and
// an arpeggio in eighth notes. Every note ends just before its part's next one,
// so at most four notes sound at once, and four sound most of the time; the parts
// never share a pitch, since the instrument does not tell channels apart.
struct BenchChord
{
    int root, fifth, third;
    int arpeggio[4];
};

const BenchChord benchChords[] = {
    { 40, 47, 55, { 52, 59, 64, 67 } },   // E minor
    { 48, 55, 52, { 60, 64, 67, 64 } },   // C major
    { 43, 50, 59, { 55, 62, 67, 62 } },   // G major
    { 50, 45, 54, { 57, 62, 66, 62 } },   // D major
};

constexpr int benchBars = 30;           // 60 s at 120 BPM
constexpr double benchGate = 0.95;      // note length as a share of its step
constexpr int benchArpeggioOrder[8] = { 0, 1, 2, 3, 2, 1, 2, 3 };

void addBenchLine (juce::MidiMessageSequence& track)
{
    for (int channel = 1; channel <= 4; ++channel)
        track.addEvent (juce::MidiMessage::programChange (channel, 32), 0.0);   // General MIDI 33, acoustic bass

    for (int bar = 0; bar < benchBars; ++bar)
    {
        const auto& chord = benchChords[bar % 4];
        const double start = bar * 4.0;
        for (int half = 0; half < 2; ++half)
            addNote (track, 1, chord.root, half == 0 ? 105 : 90, start + half * 2.0, 2.0 * benchGate);
        for (int beat = 0; beat < 4; ++beat)
        {
            addNote (track, 2, chord.fifth, beat % 2 == 0 ? 90 : 75, start + beat, benchGate);
            // The off-beat part's last note would cross the bar line: it is cut to the half beat left.
            const double length = beat < 3 ? 1.0 : 0.5;
            addNote (track, 3, chord.third, 70 + 5 * beat, start + beat + 0.5, length * benchGate);
        }
        for (int eighth = 0; eighth < 8; ++eighth)
            addNote (track, 4, chord.arpeggio[benchArpeggioOrder[eighth]], eighth % 2 == 0 ? 85 : 65, start + eighth * 0.5,
                     0.5 * benchGate);
    }
    track.addEvent (juce::MidiMessage::endOfTrack(), benchBars * 4.0 * ticksPerQuarter);
}
} // namespace

int main (int argc, char** argv)
{
    const juce::String first = argc > 1 ? juce::String::fromUTF8 (argv[1]) : juce::String();
    const bool bench = first == "--bench";
    if (argc != (bench ? 3 : 2) || first == "--help")
    {
        std::cout << "usage: torvell-bassline [--bench] OUT.mid\n"
                     "Writes the demo bass line (4 bars, 120 BPM, channel 1).\n"
                     "--bench writes the benchmark's line instead: 60 s (30 bars at 120 BPM), four parts\n"
                     "that overlap, on channels 1 to 4 (each set to General MIDI program 33,\n"
                     "acoustic bass), notes 40 to 67 only, no key switches.\n";
        return argc == 2 && first == "--help" ? 0 : 2;
    }

    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
    track.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0.0);
    if (bench)
        addBenchLine (track);
    else
        for (const auto& step : bassLine)
            addNote (track, 1, step.note, step.velocity, step.beat, step.length);
    track.updateMatchedPairs();

    const juce::File target = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[bench ? 2 : 1]));
    if (! ZnMidiFileSave::write (track, ticksPerQuarter, target))
    {
        std::cerr << "torvell-bassline: error: cannot write " << target.getFullPathName() << std::endl;
        return 2;
    }
    std::cout << target.getFullPathName() << std::endl;
    return 0;
}
