#pragma once

#include "engine/ZnClock.h"
#include "riffbox/ZnRiffEngineLink.h"

#include <algorithm>
#include <string>
#include <vector>

/** A stand-in for the control module, the instrument's clock list and the
    processor, as the riff player sees them. Records every message and MIDI
    event that reaches the control module with the engine frame at which it
    was delivered, as "frame ctrl t.. s.. f.. v.." or "frame midi 90 n.. v..".

    Frames count from 1, the first frame after a clock was added; a clock
    added during a frame is ticked from the next frame on. */
class RiffTestEngine : public ZnRiffEngineLink
{
public:
    struct ParamChange
    {
        long frame;
        int id;
        float value;
    };

    void processCtrlMsg (ZnCtrlMsg& m) override
    {
        record ("ctrl t" + std::to_string (m.type) + " s" + std::to_string (m.ext.string) + " f"
                + std::to_string (m.ext.fret) + " v" + std::to_string (m.ext.velocity)
                + (m.ext.followsPitchBend ? " bend" : "") + (m.ext.followsModulation ? " vib" : ""));
    }

    void processMidi (ZnMidiEvent& e, ZnCtrlMsg&) override
    {
        char status[8];
        std::snprintf (status, sizeof (status), "%02x", (unsigned) e.status);
        record (std::string ("midi ") + status + " n" + std::to_string (e.data1) + " v" + std::to_string (e.data2));
    }

    void convertMessageToMidi (ZnCtrlMsg&) override { ++midiOutCalls; }
    void configVoices (ZnCtrlMsg&) override { ++voiceCalls; }

    void addClock (ZnClock* clock) override { pending.push_back (clock); }

    void removeClock (ZnClock* clock) override
    {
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

    void setParameterFromAudio (int id, float value) override { params.push_back ({ frame, id, value }); }
    void raiseGuiUpdateFlag (int flag) override { guiFlags.push_back (flag); }
    void postCtrlMsgToAudio (const ZnCtrlMsg& m) override { postedMessages.push_back (m); }
    void postMidiEventToAudio (const ZnMidiEvent& e) override { postedEvents.push_back (e); }

    /** Runs n engine frames, ticking every clock once per frame. */
    void run (long n)
    {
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
    }

    bool contains (const ZnClock* clock) const
    {
        return std::find (clocks.begin(), clocks.end(), clock) != clocks.end()
            || std::find (pending.begin(), pending.end(), clock) != pending.end();
    }

    std::vector<std::string> calls;   // "frame what"
    std::vector<ParamChange> params;
    std::vector<int> guiFlags;
    std::vector<ZnCtrlMsg> postedMessages;
    std::vector<ZnMidiEvent> postedEvents;
    int midiOutCalls = 0;
    int voiceCalls = 0;
    long frame = 0;

private:
    void record (const std::string& what) { calls.push_back (std::to_string (frame) + " " + what); }

    std::vector<ZnClock*> clocks;
    std::vector<ZnClock*> pending;
};
