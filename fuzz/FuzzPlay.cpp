#include "FuzzPlay.h"

#include "foundation/LocalAppInfo.h"
#include "foundation/XRDParametersEnum.h"
#include "foundation/ZnProperty.h"
#include "foundation/ZnParamFloat.h"
#include "foundation/ZnUtility.h"
#include "plugin/XRDCtrlModulePlayers.h"
#include "plugin/ZnSettingValues.h"
#include "tab/ZnTabPlayer.h"
#include "tools/demo-instrument/DemoInstrumentWriter.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <utility>

namespace torvellfuzz
{
namespace
{
juce::String product() { return LocalAppInfo::getInstance().getAppName(); }

/** The lowest and highest notes the players send the instrument: the low
    string's first note to the top string's highest harmonic. */
constexpr int lowestPlayedNote = 35;
constexpr int highestPlayedNote = 88;

/** The demo instrument (a main database and one complement) with every
    group and every note from lowestPlayedNote to highestPlayedNote, so that
    whatever a tab or a riff plays finds its recordings; written once per
    process into a folder of its own beside the data root. */
const juce::File& playInstrumentFolder()
{
    static const juce::File folder = []
    {
        const auto f = dataRoot().getSiblingFile ("play-instrument");
        DemoInstrumentWriter::Options options;
        options.complements = 1;
        for (int note = lowestPlayedNote; note <= highestPlayedNote; ++note)
            options.onlyNotes.push_back (note);
        DemoInstrumentWriter writer (options);
        if (const auto error = writer.write (f); error.isNotEmpty())
        {
            std::cerr << "fuzz: the demo instrument: " << error << std::endl;
            std::abort();
        }
        ZnProperty::setKey ("info", product(), "NumComs", "1");
        ZnProperty::setKey ("info", product(), "HasCmInst", "0");
        ZnProperty::setKey ("info", product(), "midiOut", "true");
        return f;
    }();
    return folder;
}

/** Points "InstDir" at the play instrument (another target of the replay
    may have moved it). */
void usePlayInstrument()
{
    const auto path = playInstrumentFolder().getFullPathName();
    if (ZnSettingValues::instDir() != path)
        ZnProperty::setKey ("inst", product(), "InstDir", path);
}

void failOnNonFinite (const char* where) noexcept
{
    std::cerr << "fuzz: a sample that is not finite, silenced at " << where << std::endl;
    std::abort();
}

/** Every level smoother at its value, as after a long play: the voices
    advance the mixer's smoothers only while they sound, so a processor that
    has played nothing yet would glide in from 0 (over 200 frames) in the
    first input alone. */
void settleSmoothers (XRDParameterList& list)
{
    const auto settle = [] (ZnParamFloat& param) { param.smoothed_ = param.getValue(); };
    for (int id = 0; id < XRDParameterList::numParameters; ++id)
        if (auto* param = list.getParam (id);
            param != nullptr && (param->kind_ == ZnParam::kindFloat || param->kind_ == ZnParam::kindFloatLog))
            settle (*static_cast<ZnParamFloat*> (param));
    settle (list.leftPanGain_);
    settle (list.rightPanGain_);
}

/** How long the processor renders silence, without a play head, before an
    input: longer than any fade or crossfade of the effects (0.1 s, after a
    rebuild's 2,205 unfiltered samples). */
constexpr double settlingSeconds = 0.25;
constexpr int settlingBlockSize = 256;

void settle (Qel2AudioProcessor& p, double sampleRate)
{
    juce::AudioBuffer<float> buffer (2, settlingBlockSize);
    juce::MidiBuffer midi;
    const int blocks = (int) std::ceil (settlingSeconds * sampleRate / settlingBlockSize);
    for (int b = 0; b < blocks; ++b)
    {
        buffer.clear();
        midi.clear();
        p.processBlock (buffer, midi);
    }
}

struct Built
{
    Qel2AudioProcessor* processor = nullptr;
    juce::MemoryBlock defaultState;
};

/** Built on first use and kept to the end of the process (reachable, so
    the leak check passes over it): its timers and threads are never ended
    while the framework's singletons go away at exit. */
const Built& built()
{
    static const Built b = []
    {
        usePlayInstrument();
        // A sample the render silences (not a finite number) fails the run,
        // as one at the output does.
        ZnInstrument::nonFiniteHandler = failOnNonFinite;
        Built made;
        made.processor = new Qel2AudioProcessor();
        made.processor->waitForLoad();
        made.processor->setNonRealtime (true);
        made.processor->prepareToPlay (44100.0, 256);
        made.processor->getStateInformation (made.defaultState);
        // What construction started (the effects' first fades) has ended
        // before the first input, as it has before every later one.
        settle (*made.processor, 44100.0);
        return made;
    }();
    return b;
}

/** Whether the processor rendered or took a state since its last reset, and
    the rate and block size it was last prepared for. */
bool played = true;
double preparedRate = 0.0;
int preparedBlockSize = 0;

double readDouble (const uint8_t* p)
{
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | p[i];
    double value;
    std::memcpy (&value, &bits, sizeof value);
    return value;
}

float readFloat (const uint8_t* p)
{
    const uint32_t bits = (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
    float value;
    std::memcpy (&value, &bits, sizeof value);
    return value;
}

/** The host's play head: what the transport block says, the position moved
    on by the render. */
class FuzzPlayHead : public juce::AudioPlayHead
{
public:
    explicit FuzzPlayHead (const Transport& t) : transport (t), position (t.position) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (transport.playing);
        if (transport.reportsNothing)
            return info;
        info.setBpm (transport.bpm);
        info.setTimeSignature (TimeSignature { transport.numerator, transport.denominator });
        info.setPpqPosition (position);
        return info;
    }

    const Transport& transport;
    double position;
};

/** The blocks an input may render in all, at its rate and block size. */
double inputBlocks (const Transport& t)
{
    return std::floor (std::min ((double) maxBlocksPerInput, maxSecondsPerInput * t.sampleRate / t.blockSize));
}

/** The blocks of bar seconds (at least minSecondsPerPass). */
double blocksOfABar (const Transport& t, double bar)
{
    return std::ceil (std::max (bar, minSecondsPerPass) * t.sampleRate / t.blockSize);
}
} // namespace

void prepareProcessor() { built(); }

double barSeconds (double bpm, int numerator, int denominator)
{
    if (! std::isfinite (bpm) || bpm <= 0.0 || numerator <= 0 || denominator <= 0)
        return 0.0;
    const double seconds = numerator * 4.0 / denominator * 60.0 / bpm;
    return std::isfinite (seconds) ? seconds : 0.0;
}

double hostBar (const Transport& t)
{
    return t.noPlayHead || t.reportsNothing ? 0.0 : barSeconds (t.bpm, t.numerator, t.denominator);
}

int passesThatFit (const Transport& transport, int passes, double bar)
{
    const double fit = inputBlocks (transport) / blocksOfABar (transport, bar);
    return (int) std::clamp (std::floor (fit), 1.0, (double) std::max (1, passes));
}

int blocksPerPass (const Transport& transport, int passes, double bar)
{
    const double share = std::floor (inputBlocks (transport) / std::max (1, passes));
    return (int) std::max (1.0, std::min (blocksOfABar (transport, bar), share));
}

Transport takeTransport (const uint8_t*& data, size_t& size)
{
    Transport t;
    if (size < transportBytes)
        return t;
    t.position = readDouble (data);
    t.bpm = (double) readFloat (data + 8);
    t.numerator = (int8_t) data[12];
    t.denominator = (int8_t) data[13];
    const uint8_t flags = data[14];
    t.playing = (flags & 1) != 0;
    t.following = (flags & 2) != 0;
    t.playToggle = (flags & 4) != 0;
    t.noPlayHead = (flags & 8) != 0;
    t.sampleRate = hostRates[(size_t) ((flags >> 4) & 7)];
    t.reportsNothing = (flags & 0x80) != 0;
    t.blockSize = 1 + data[15];
    data += transportBytes;
    size -= transportBytes;
    return t;
}

Qel2AudioProcessor& resetProcessor (const Transport& transport)
{
    const auto& b = built();
    auto& p = *b.processor;
    usePlayInstrument();
    // Only what a render or a restore changed needs putting back: an input
    // that the reader refuses leaves the processor as it found it.
    if (std::exchange (played, false))
    {
        p.setPlayHead (nullptr);
        for (const int toggle : { T_Play_Toggle, R_Play_Toggle, T_Playback_Toggle })
            p.setParameterFromGUI (toggle, 0.0f, nullptr);
        p.setStateInformation (b.defaultState.getData(), (int) b.defaultState.getSize());
        p.waitForLoad();
        settleSmoothers (p.parameterList);
        // Every clock ends, every voice goes at once (not through its
        // release), and the voices are built anew: a voice that played keeps
        // what it last rendered.
        p.instrument.reset();
        p.instrument.audioModule.reInitVoices();
        // Every round robin starts again: the pool's cycle groups and the
        // audio module's counter (the shared mode's) pick the samples the
        // first input picked.
        p.instrument.audioModule.roundRobinCounter = 0;
        if (auto* pool = p.instrument.audioModule.samplePool)
            pool->resetCycle();
        // The effects' and the converter's memories start empty again (a
        // preparation has the next block clear the rack's). The rack is
        // rated at both engine rates first, so whatever the rate it ends at,
        // it is rebuilt as for the first input.
        p.releaseResources();
        for (const double rate : { 44100.0, 48000.0 })
            p.prepareToPlay (rate, transport.blockSize);
        p.prepareToPlay (transport.sampleRate, transport.blockSize);
        p.fxModule.compressor.resetState();
        p.fxModule.reverb.requestReset();
        // Blocks without a play head: what the processor keeps of the
        // host's transport (playing, position) is that of a stopped host,
        // as at the first input, whatever the last input's host did; and
        // what the restore and the preparation started (the effects' fades
        // and crossfades) has ended, as it had before the first input.
        settle (p, transport.sampleRate);
    }
    else if (transport.sampleRate != preparedRate || transport.blockSize != preparedBlockSize)
    {
        p.releaseResources();
        p.prepareToPlay (transport.sampleRate, transport.blockSize);
    }
    preparedRate = transport.sampleRate;
    preparedBlockSize = transport.blockSize;
    ZnUtility::resetRandom();
    lastPlaySound() = {};
    return p;
}

void render (Qel2AudioProcessor& p, const Transport& transport, int blocks)
{
    played = true;
    auto& sound = lastPlaySound();
    sound.played = true;
    FuzzPlayHead head (transport);
    p.setPlayHead (transport.noPlayHead ? nullptr : &head);
    juce::AudioBuffer<float> buffer (2, transport.blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    const double quarterNotesPerBlock = transport.blockSize / transport.sampleRate * transport.bpm / 60.0;
    for (int b = 0; b < blocks; ++b)
    {
        buffer.clear();
        midi.clear();
        p.processBlock (buffer, midi);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const float x = buffer.getSample (c, i);
                if (! std::isfinite (x))
                {
                    std::cerr << "fuzz: block " << b << ", channel " << c << ", frame " << i << ": sample " << x
                              << std::endl;
                    std::abort();
                }
                sound.peak = std::max (sound.peak, std::abs (x));
                uint32_t bits;
                std::memcpy (&bits, &x, sizeof bits);
                sound.hash = (sound.hash ^ bits) * 1099511628211ull;
            }
        if (p.instrument.activeVoiceCount.load (std::memory_order_relaxed) > 0)
            sound.voiceStarted = true;
        if (transport.playing && std::isfinite (head.position + quarterNotesPerBlock))
            head.position += quarterNotesPerBlock;
    }
    p.setPlayHead (nullptr);
}
} // namespace torvellfuzz

namespace torvellfuzz
{
void playTab (const uint8_t* data, size_t size, std::initializer_list<const char*> fileNames)
{
    const auto transport = takeTransport (data, size);
    auto& p = resetProcessor (transport);
    auto& tab = p.ctrlModule.getPlayers()->tabPlayer;
    if (! std::any_of (fileNames.begin(), fileNames.end(),
                       [&] (const char* name) { return tab.loadFromMemory (data, size, name); }))
        return;

    // Each pass plays a bar at the song's tempo and the host's, whichever is
    // longer, and as many tracks as that leaves time for.
    std::vector<int> tracks;
    double bar = hostBar (transport);
    if (const auto song = tab.getSong())
    {
        for (size_t k = 0; k < song->tracks.size() && tracks.size() < (size_t) maxTracksPlayed; ++k)
            if (ZnTabPlayer::isPlayable (song->tracks[k]))
                tracks.push_back ((int) k);
        if (! song->measureHeaders.empty())
        {
            const auto& signature = song->measureHeaders.front().timeSignature;
            bar = std::max (bar, barSeconds (ZnTabSong::playedTempo (song->tempo), signature.numerator,
                                             signature.denominator.value));
        }
    }
    const int fit = std::max (1, passesThatFit (transport, 2 * (int) tracks.size(), bar) / 2);
    tracks.resize (std::min (tracks.size(), (size_t) fit));
    const int blocks = blocksPerPass (transport, 2 * (int) tracks.size(), bar);
    for (const int track : tracks)
        for (const float sync : { 0.0f, 1.0f })
        {
            p.setParameterFromGUI (T_Track_Index, (float) track, nullptr);
            p.setParameterFromGUI (T_Sync_Toggle, sync, nullptr);
            p.setParameterFromGUI (T_Playback_Toggle, transport.following ? 1.0f : 0.0f, nullptr);
            if (transport.playToggle)
                p.setParameterFromGUI (T_Play_Toggle, 1.0f, nullptr);
            render (p, transport, blocks);
            p.setParameterFromGUI (T_Play_Toggle, 0.0f, nullptr);
            p.setParameterFromGUI (T_Playback_Toggle, 0.0f, nullptr);
        }
}
} // namespace torvellfuzz
