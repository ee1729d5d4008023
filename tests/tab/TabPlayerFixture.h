#pragma once

#include "parameters/LocalParameters.h"
#include "plugin/LocalAppInfo.h"
#include "plugin/ZnPluginExtAPI.h"
#include "tab/ZnTabPlayer.h"
#include "engine/ZnInstrument.h"
#include "engine/ZnUtility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <atomic>
#include <mutex>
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

/** A stand-in for the control module, the instrument's clock list, the
    processor and the controller as the tab player sees them. Records what
    reaches the control module with the engine frame (counted from 1, the
    first frame ticked) as "frame ctrl t.. s.. f.. v.. a.." and
    "frame midi 90 n.. v..", and parameter writes as "frame param id=value".
    Parameter writes are stored in a real parameter list and the tab ids run
    the tab dispatch, as the processor would. */
class TabTestEngine : public ZnTabEngineLink, public ZnPluginExtAPI
{
public:
    TabTestEngine()
        : list (std::make_unique<XRDParameterList> (this, &instrument, nullptr,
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
        list->qnIncrement_ = bpm / 60.0 / rate;
    }

    // ZnTabEngineLink
    void processCtrlMsg (ZnCtrlMsg& m) override
    {
        record ("ctrl t" + std::to_string (m.type) + " s" + std::to_string (m.ext.string) + " f"
                + std::to_string (m.ext.fret) + " v" + std::to_string (m.ext.velocity) + " a"
                + std::to_string (m.ext.articulation) + (m.ext.followsPitchBend ? " bend" : "")
                + (m.ext.followsModulation ? " vib" : "") + (m.ext.attackExtra > 0.0f ? " fade" : ""));
    }
    void processMidi (ZnMidiEvent& e, ZnCtrlMsg&) override
    {
        record (std::string ("midi ") + (e.status == 0x90 ? "90" : "80") + " n" + std::to_string (e.data1) + " v"
                + std::to_string (e.data2));
    }
    void convertMessageToMidi (ZnCtrlMsg&) override {}
    void configVoices (ZnCtrlMsg&) override {}
    void addClock (ZnClock* clock) override { pending.push_back (clock); }
    void removeClock (ZnClock* clock) override
    {
        for (auto* l : { &clocks, &pending })
        {
            auto found = std::find (l->begin(), l->end(), clock);
            if (found != l->end())
            {
                l->erase (found);
                clock->turnOff();
                return;
            }
        }
    }
    void setParameterFromAudio (int id, float value) override
    {
        {
            const std::lock_guard<std::mutex> guard (recordLock);
            params.push_back ({ frame.load(), id, value });
        }
        if (auto* p = list->getParam (id))
            p->setValueAsFloat (value);
        if ((id >= 40 && id <= 45) || (id >= 337 && id <= 339))
            list->doSetTabParameter (id, value);
    }
    void setParameterFromGUI (int id, float value, ZnAutomationControl*) override { setParameterFromAudio (id, value); }
    void raiseGuiUpdateFlag (int flag) override
    {
        const std::lock_guard<std::mutex> guard (recordLock);
        guiFlags.push_back (flag);
    }
    void postCtrlMsgToAudio (const ZnCtrlMsg&) override {}
    void postMidiEventToAudio (const ZnMidiEvent&) override {}
    ZnRecursiveMutex& clockLock() override { return lock; }

    /** Ticks every clock once per frame for n frames. */
    void run (long n)
    {
        for (long i = 0; i < n; ++i)
        {
            const std::lock_guard<ZnRecursiveMutex> guard (lock);   // as the instrument's clock walk
            ++frame;
            clocks.insert (clocks.end(), pending.begin(), pending.end());
            pending.clear();
            const auto walk = clocks;
            for (auto* clock : walk)
            {
                if (std::find (clocks.begin(), clocks.end(), clock) == clocks.end())
                    continue;
                const bool finished = clock->tick();
                if (finished || ! clock->isOn)
                    removeClock (clock);
            }
        }
    }

    bool contains (const ZnClock* c) const
    {
        return std::find (clocks.begin(), clocks.end(), c) != clocks.end()
            || std::find (pending.begin(), pending.end(), c) != pending.end();
    }

    /** Recorded calls containing text, in order. */
    std::vector<std::string> callsWith (const std::string& text) const
    {
        std::vector<std::string> found;
        for (const auto& c : calls)
            if (c.find (text) != std::string::npos)
                found.push_back (c);
        return found;
    }

    /** Frames of the recorded note-on messages (control road, type 0). */
    std::vector<long> noteOnFrames() const
    {
        std::vector<long> frames;
        for (const auto& c : calls)
            if (c.find (" ctrl t0 ") != std::string::npos)
                frames.push_back (std::stol (c));
        return frames;
    }

    struct ParamChange
    {
        long frame;
        int id;
        float value;
    };

    std::vector<ParamChange> paramWrites (int id) const
    {
        std::vector<ParamChange> found;
        for (const auto& p : params)
            if (p.id == id)
                found.push_back (p);
        return found;
    }

    SilentInstrument instrument;
    std::unique_ptr<XRDParameterList> list;
    std::vector<std::string> calls;
    std::vector<ParamChange> params;
    std::vector<int> guiFlags;
    std::atomic<long> frame { 0 };

private:
    void record (const std::string& what)
    {
        const std::lock_guard<std::mutex> guard (recordLock);
        calls.push_back (std::to_string (frame.load()) + " " + what);
    }

    std::mutex recordLock;

    ZnRecursiveMutex lock;
    std::vector<ZnClock*> clocks, pending;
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

    /** Installs s as if loaded, selecting its first track. */
    void install (std::unique_ptr<ZnTabSong> s)
    {
        player.song = std::move (s);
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
} // namespace tabplay
