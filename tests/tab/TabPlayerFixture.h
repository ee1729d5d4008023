#pragma once

#include "parameters/LocalParameters.h"
#include "foundation/LocalAppInfo.h"
#include "engine/ZnPluginExtAPI.h"
#include "tab/ZnTabPlayer.h"
#include "engine/ZnInstrument.h"
#include "foundation/ZnUtility.h"
#include "tests/PlayerRecordingEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tabplay
{
/** An engine root that delivers nowhere: the parameter list only keeps it. */
struct SilentInstrument : ZnInstrument
{
    void addClock (ZnClock*) override {}
    void removeClock (ZnClock*) override {}
    void convertMessageToMidi (const ZnCtrlMsg&) override {}
    void configVoices (ZnCtrlMsg&) override {}
};

/** The recording engine as the tab player sees it, with the controller
    added: control messages are recorded with their articulation and attack
    fade ("frame ctrl t.. s.. f.. v.. a.."). Parameter writes are also stored
    in a real parameter list, and the tab ids run the tab dispatch, as the
    processor would. */
class TabTestEngine : public PlayerRecordingEngine, public ZnPluginExtAPI
{
public:
    TabTestEngine()
        : PlayerRecordingEngine (Detail::articulation),
          list (std::make_unique<XRDParameterList> (this, &instrument, nullptr,
              [] (const juce::String&) { return juce::String ("KeyNotFound"); }, LocalAppInfo::getInstance()))
    {
        for (int id = 0; id < ZnParameterList::numParameters; ++id)
            if (auto* p = list->getParam (id))
                p->setValueAsFloat (p->default_);
        list->preparedState_ = 1;
        setTempo (120.0, 44100.0);
    }

    void setTempo (double bpm, double rate)
    {
        list->hostBpm_ = bpm;
        list->beatsPerSecond_ = bpm / 60.0;
        list->qnIncrement_ = bpm / 60.0 / rate;
    }

    void setParameterFromAudio (int id, float value) override
    {
        PlayerRecordingEngine::setParameterFromAudio (id, value);
        if (auto* p = list->getParam (id))
            p->setValueAsFloat (value);
        if ((id >= 40 && id <= 45) || (id >= 337 && id <= 339))
            list->doSetTabParameter (id, value);
    }
    void setParameterFromGUI (int id, float value, ZnAutomationControl*) override { setParameterFromAudio (id, value); }

    SilentInstrument instrument;
    std::unique_ptr<XRDParameterList> list;
};

//==============================================================================
// Built songs

inline ZnTabNote note (int string, int fret, int velocity = 95)
{
    ZnTabNote n;
    n.string = string;
    n.fret = fret;
    n.velocity = velocity;
    return n;
}

inline ZnTabBeat beat (int value, std::vector<ZnTabNote> notes = {}, bool dotted = false, int enters = 1, int times = 1)
{
    ZnTabBeat b;
    b.voices[0].duration.value = value;
    b.voices[0].duration.dotted = dotted;
    b.voices[0].duration.enters = enters;
    b.voices[0].duration.times = times;
    b.voices[0].notes = std::move (notes);
    b.voices[0].empty = b.voices[0].notes.empty();
    for (const auto& n : b.voices[0].notes)
    {
        b.hasTie = b.hasTie || n.tied;
        b.hasHarmonic = b.hasHarmonic || n.effect.harmonic;
        if (n.effect.harmonic)
            b.harmonicType = n.effect.harmonicType;
        b.hasPalmMute = b.hasPalmMute || n.effect.palmMute;
        b.hasStaccato = b.hasStaccato || n.effect.staccato;
        b.hasHammer = b.hasHammer || n.effect.hammer;
        b.hasBend = b.hasBend || n.effect.bend;
        b.hasGhostNote = b.hasGhostNote || n.effect.ghostNote;
        b.hasTrill = b.hasTrill || n.effect.trill;
        b.hasTremoloPicking = b.hasTremoloPicking || n.effect.tremoloPicking;
        if (n.effect.slide)
        {
            b.hasSlide = true;
            b.slideType = n.effect.slideType;
        }
        if (n.effect.deadNote)
        {
            b.hasDeadNote = true;
            b.deadNoteVelocity = n.velocity;
        }
    }
    return b;
}

inline ZnTabMeasure measure (std::vector<ZnTabBeat> beats, int numerator = 4, int denominator = 4)
{
    ZnTabMeasure m;
    m.beats = std::move (beats);
    m.header.timeSignature.numerator = numerator;
    m.header.timeSignature.denominator.value = denominator;
    return m;
}

/** A measure of four quarter notes on string 4 at frets first, first + 1, ... */
inline ZnTabMeasure quarters (int firstFret)
{
    return measure ({ beat (4, { note (4, firstFret) }), beat (4, { note (4, firstFret + 1) }),
                      beat (4, { note (4, firstFret + 2) }), beat (4, { note (4, firstFret + 3) }) });
}

/** A song with one standard-tuned bass track of the given measures. */
inline std::unique_ptr<ZnTabSong> song (std::vector<ZnTabMeasure> measures, int tempo = 120)
{
    auto s = std::make_unique<ZnTabSong>();
    s->title = "tBuilt";
    s->tempo = tempo;
    ZnTabTrack t;
    t.strings = { { 1, 43 }, { 2, 38 }, { 3, 33 }, { 4, 28 } };
    t.measures = std::move (measures);
    for (size_t i = 0; i < t.measures.size(); ++i)
    {
        t.measures[i].header.number = (int) i + 1;
        s->measureHeaders.push_back (t.measures[i].header);
    }
    s->tracks.push_back (std::move (t));
    return s;
}

/** A tab player on a test engine, with a built song installed. */
struct PlayerFixture
{
    PlayerFixture() : player (engine, *engine.list, nullptr)
    {
        engine.list->tabPlayer_ = &player;
        ZnUtility::resetRandom();
    }

    ~PlayerFixture() { engine.list->tabPlayer_ = nullptr; }

    /** Installs s as if loaded, selecting its first track. A song with
        tracks goes through the player's own install, so that what a load
        finds aside (the beat boundaries the host following looks up) is
        there as after a load. */
    void install (std::unique_ptr<ZnTabSong> s)
    {
        if (s->tracks.empty())
            player.song = std::move (s);
        else
            EXPECT_TRUE (player.install (std::move (s), 0, "Built.gp5"));
        player.measureIndex = 0;
        player.repeatCount = player.alternateCount = 0;
        engine.setParameterFromAudio (339, 0.0f);
    }

    void start() { engine.setParameterFromAudio (337, 1.0f); }

    /** The measure of each fret-carrying note-on (fret - first fret) / 4 gives
        the measure in the quarters() layout. */
    std::vector<int> playedFrets() const
    {
        std::vector<int> frets;
        for (const auto& c : engine.callsWith (" ctrl t0 "))
        {
            const auto f = c.find (" f");
            frets.push_back (std::stoi (c.substr (f + 2)));
        }
        return frets;
    }

    TabTestEngine engine;
    ZnTabPlayer player;
};

/** The processor's share of each audio block, as the audio callback does it,
    for a host in 4/4. */
struct Host
{
    explicit Host (PlayerFixture& fixture, int frames) : f (fixture), blockSize (frames) {}

    /** One block at a play-head position (quarter notes). */
    void block (bool playing, double position)
    {
        auto& list = *f.engine.list;
        if (f.player.followHostTransport (playing, position))
        {
            f.engine.setParameterFromAudio (336, 0.0f);
            f.engine.removeClock (&f.player);   // the instrument's reset ends every clock
        }
        list.hostPlaying_ = playing;
        list.hostPosition_ = playing ? position : 0.0;
        f.player.detectPlayback (4, 4, position, blockSize * list.qnIncrement_);
        f.engine.run (blockSize);
    }

    /** Plays on from position for the given number of blocks; returns the position reached. */
    double play (double position, int blocks)
    {
        for (int k = 0; k < blocks; ++k, position += blockSize * f.engine.list->qnIncrement_)
            block (true, position);
        return position;
    }

    PlayerFixture& f;
    int blockSize;
};

/** A fret-carrying note-on and the engine frame it reached the engine at. */
struct Struck
{
    long frame;
    int fret;
};

inline std::vector<Struck> struck (const PlayerFixture& f)
{
    std::vector<Struck> notes;
    for (const auto& c : f.engine.callsWith (" ctrl t0 "))
        notes.push_back ({ std::stol (c), std::stoi (c.substr (c.find (" f") + 2)) });
    return notes;
}
} // namespace tabplay
