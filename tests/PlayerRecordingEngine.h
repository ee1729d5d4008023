#pragma once

#include "engine/ZnClock.h"
#include "engine/ZnClockCommandTarget.h"
#include "tab/ZnTabEngineLink.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

/** A stand-in for the control module, the instrument's clock list and the
    processor, as the riff player and the tab player see them. Records every
    message and MIDI event that reaches the control module with the engine
    frame at which it was delivered, as "frame ctrl t.. s.. f.. v.." or
    "frame midi 90 n.. v..", every parameter write from the audio side, every
    GUI flag and every message or event posted to the audio thread.

    Frames count from 1, the first frame after a clock was added; a clock
    added during a frame is ticked from the next frame on. The clock list
    belongs to the holder of clockGate(), as the instrument's does: run()
    holds it like an audio block (and first runs what other threads handed
    over); addClock and removeClock from another thread are handed over.
    The records are guarded by a lock of their own, so a test may run frames
    on a thread of its own while it reads what was recorded before. */
class PlayerRecordingEngine : public ZnTabEngineLink, private ZnClockCommandTarget
{
public:
    /** What a recorded control message shows after "ctrl t.. s.. f.. v..":
        with `articulation` also " a.." and, for a message with an attack
        fade, " fade" at the end. */
    enum class Detail
    {
        basic,
        articulation
    };

    explicit PlayerRecordingEngine (Detail d = Detail::basic) : detail (d) {}

    struct ParamChange
    {
        long frame;
        int id;
        float value;
    };

    void processCtrlMsg (ZnCtrlMsg& m) override
    {
        const bool withArticulation = detail == Detail::articulation;
        record ("ctrl t" + std::to_string (m.type) + " s" + std::to_string (m.ext.string) + " f"
                + std::to_string (m.ext.fret) + " v" + std::to_string (m.ext.velocity)
                + (withArticulation ? " a" + std::to_string (m.ext.articulation) : std::string())
                + (m.ext.followsPitchBend ? " bend" : "") + (m.ext.followsModulation ? " vib" : "")
                + (withArticulation && m.ext.attackExtra > 0.0f ? " fade" : ""));
    }

    void processMidi (ZnMidiEvent& e, ZnCtrlMsg&) override
    {
        char status[8];
        std::snprintf (status, sizeof (status), "%02x", (unsigned) e.status);
        record (std::string ("midi ") + status + " n" + std::to_string (e.data1) + " v" + std::to_string (e.data2));
    }

    void convertMessageToMidi (ZnCtrlMsg&) override
    {
        const std::lock_guard<std::mutex> guard (recordLock);
        ++midiOutCalls;
    }

    void configVoices (ZnCtrlMsg&) override
    {
        const std::lock_guard<std::mutex> guard (recordLock);
        ++voiceCalls;
    }

    void addClock (ZnClock* clock) override { gate.run ({ this, addCode, 0, 0, 0.0, clock }); }

    /** Takes the clock out of the list (turning it off, deleting it when it
        is autoDelete); a clock not in the list is left alone. */
    void removeClock (ZnClock* clock) override { gate.run ({ this, removeCode, 0, 0, 0.0, clock }); }

    void applyClockCommand (const ZnClockCommand& command) override
    {
        auto* clock = static_cast<ZnClock*> (command.object);
        if (command.code == addCode)
        {
            pending.push_back (clock);
            return;
        }
        for (auto* list : { &clocks, &pending })
        {
            auto found = std::find (list->begin(), list->end(), clock);
            if (found != list->end())
            {
                list->erase (found);
                clock->turnOff();
                if (clock->autoDelete)
                    delete clock;
                return;
            }
        }
    }

    void setParameterFromAudio (int id, float value) override
    {
        const std::lock_guard<std::mutex> guard (recordLock);
        params.push_back ({ frame.load(), id, value });
    }

    void raiseGuiUpdateFlag (int flag) override
    {
        const std::lock_guard<std::mutex> guard (recordLock);
        guiFlags.push_back (flag);
    }

    void postCtrlMsgToAudio (const ZnCtrlMsg& m) override
    {
        const std::lock_guard<std::mutex> guard (recordLock);
        postedMessages.push_back (m);
    }

    void postMidiEventToAudio (const ZnMidiEvent& e) override
    {
        const std::lock_guard<std::mutex> guard (recordLock);
        postedEvents.push_back (e);
    }

    ZnClockGate& clockGate() override { return gate; }

    /** Runs n engine frames, ticking every clock once per frame. Holds the
        clock gate throughout; another thread holds it only for a moment. */
    void run (long n)
    {
        const bool entered = ! gate.isHeld();
        if (entered)
        {
            while (! gate.tryEnter())
                std::this_thread::yield();
            gate.runQueued();
        }
        for (long i = 0; i < n; ++i)
        {
            ++frame;
            clocks.insert (clocks.end(), pending.begin(), pending.end());
            pending.clear();
            const auto walk = clocks;
            for (auto* clock : walk)
            {
                if (std::find (clocks.begin(), clocks.end(), clock) == clocks.end())
                    continue;   // removed earlier in this walk
                const bool finished = clock->tick();
                if (finished || ! clock->isOn)
                    removeClock (clock);
            }
        }
        if (entered)
            gate.leave();
    }

    /** True while the clock is in the list or waiting to join it. */
    bool contains (const ZnClock* clock) const
    {
        return std::find (clocks.begin(), clocks.end(), clock) != clocks.end()
            || std::find (pending.begin(), pending.end(), clock) != pending.end();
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

    /** The recorded writes of one parameter, in order. */
    std::vector<ParamChange> paramWrites (int id) const
    {
        std::vector<ParamChange> found;
        for (const auto& p : params)
            if (p.id == id)
                found.push_back (p);
        return found;
    }

    std::vector<std::string> calls;   // "frame what"
    std::vector<ParamChange> params;
    std::vector<int> guiFlags;
    std::vector<ZnCtrlMsg> postedMessages;
    std::vector<ZnMidiEvent> postedEvents;
    int midiOutCalls = 0;
    int voiceCalls = 0;
    std::atomic<long> frame { 0 };

private:
    void record (const std::string& what)
    {
        const std::lock_guard<std::mutex> guard (recordLock);
        calls.push_back (std::to_string (frame.load()) + " " + what);
    }

    enum { addCode = 1, removeCode };

    const Detail detail;
    std::mutex recordLock;
    ZnClockGate gate;
    std::vector<ZnClock*> clocks, pending;
};
