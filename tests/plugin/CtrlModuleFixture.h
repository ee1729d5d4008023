#pragma once

#include "engine/ZnClock.h"
#include "engine/ZnInstrument.h"
#include "foundation/ZnUtility.h"
#include "plugin/LocalCtrlModule.h"
#include "parameters/XRDCtrlModuleParams.h"
#include "plugin/ZnPluginController.h"
#include "engine/ZnPluginExtAPI.h"
#include "riffbox/ZnRiffbox.h"
#include "tests/riffbox/RiffTestEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

/** One delivered message with the engine frame at which it reached the voices. */
struct Delivered
{
    // The instrument's counter at delivery: 0 before the first run() and 1 during its first tick.
    int frame;
    int type;
    ZnCtrlExt ext;
};

/** An instrument that records every delivered message with its frame and
    runs a plain clock list (one tick per frame). */
class FakeInstrument : public ZnInstrument
{
public:
    void addClock (ZnClock* clock) override { clocks.push_back (clock); }

    // Empties the slot instead of erasing it, because a clock may be removed from within a tick
    // while run() walks the list by index. Erasing would shift the later clocks and make the walk
    // skip one.
    void removeClock (ZnClock* clock) override
    {
        clock->turnOff();
        auto it = std::find (clocks.begin(), clocks.end(), clock);
        if (it != clocks.end())
            *it = nullptr;
    }

    void convertMessageToMidi (const ZnCtrlMsg&) override {}

    void configVoices (ZnCtrlMsg& message) override
    {
        // A message still marked `fresh` asks for nothing to be played, which is why a refused
        // note leaves the log empty.
        if (message.type != ZnCtrlMsg::fresh)
            log.push_back ({ frame, message.type, message.ext });
    }

    /** Advances `frames` engine frames, ticking every clock once per frame. */
    void run (int frames)
    {
        for (int f = 0; f < frames; ++f)
        {
            ++frame;
            // The index and the size read anew on each pass allow a tick to add clocks: an
            // iterator could be invalidated by the growth. A clock added this way gets its first
            // tick in the same frame.
            for (size_t i = 0; i < clocks.size(); ++i)
            {
                auto* clock = clocks[i];
                if (clock == nullptr)
                    continue;
                const bool done = clock->tick();
                if (done || ! clock->isOn)
                {
                    clock->turnOff();
                    // The slot is compared again because the tick or turnOff() may have changed
                    // the list in the meantime.
                    if (i < clocks.size() && clocks[i] == clock)
                        clocks[i] = nullptr;
                }
            }
            clocks.erase (std::remove (clocks.begin(), clocks.end(), nullptr), clocks.end());
        }
    }

    int running() const
    {
        // Slots emptied outside run() stay in the list as null until the next frame, so they must
        // not be counted.
        return (int) std::count_if (clocks.begin(), clocks.end(), [] (auto* c) { return c != nullptr; });
    }

    int frame = 0;
    std::vector<ZnClock*> clocks;
    std::vector<Delivered> log;
};

class FakeParams : public XRDCtrlModuleParams
{
public:
    FakeParams()
    {
        // 1 ms = 16 frames, exact in binary.
        beatsPerSample = 1.0 / 1024.0;
        // 1/64 beat per ms divided by 1/1024 beat per frame gives the 16 frames, so a 50 ms delay
        // is 800 frames without rounding.
        beatsPerMs = 1.0 / 64.0;
        values[326] = 50.0f;   // "M-Start Time": no hammer-on delay unless a test asks
        for (auto& slot : controllerMap)
            slot = -1;
        // The same six bindings that the real parameter list has after construction.
        controllerMap[3] = 19;
        controllerMap[5] = 20;
        controllerMap[6] = 14;
        controllerMap[11] = 3;
        controllerMap[14] = 4;
        controllerMap[68] = 313;
    }

    float getParameter (int id) const override
    {
        // An id that was never set reads 0, so a test sets only the values it depends on.
        auto it = values.find (id);
        return it == values.end() ? 0.0f : it->second;
    }

    float convertFromNormValue (int id, float normalised) const override
    {
        // Id 19 spans -1 to 1, so a controller at 0.5 gives 0. Other ids pass through unchanged.
        return id == 19 ? normalised * 2.0f - 1.0f : normalised;
    }

    void resetCapo() override { values[18] = 0.0f; }

    // Hands out the slot itself, so the module can rebind it. The index isn't checked and must be
    // below `numControllerSlots`.
    std::atomic<int>& controllerSlot (int slot) noexcept override { return controllerMap[slot]; }
    std::atomic<int>& learnTargetSlot() noexcept override { return learnTarget; }
    double clockBeatsPerMs() const noexcept override { return beatsPerMs; }
    const double* clockBeatsPerSample() const noexcept override { return &beatsPerSample; }
    double clockStartPosition() const noexcept override { return hostPlaying ? lastPpqPosition : 0.0; }

    std::map<int, float> values;
    std::atomic<int> controllerMap[numControllerSlots];
    std::atomic<int> learnTarget { -1 };
    double beatsPerMs = 0.002;
    double beatsPerSample = 2.0 / 44100.0;
    bool hostPlaying = false;
    double lastPpqPosition = 0.0;
};

class FakeController : public ZnPluginController
{
public:
    void notifyUiNoteUpdate (const ZnCtrlMsg& message) override { notes.push_back (message); }
    void raiseGuiFlag (int index) override { flags.push_back (index); }
    void processProcUpdate() override {}
    void processGuiUpdate() override {}
    // Flags are only ever appended, so this stays true once the flag has been raised, even after
    // rebuild().
    bool raised (int index) const { return std::find (flags.begin(), flags.end(), index) != flags.end(); }

    std::vector<ZnCtrlMsg> notes;
    std::vector<int> flags;
};

class FakeExtApi : public ZnPluginExtAPI
{
public:
    explicit FakeExtApi (FakeParams& p) : params (p) {}
    // Takes the audio route, so `sets` doesn't tell the two sources apart.
    void setParameterFromGUI (int id, float value, ZnAutomationControl*) override { setParameterFromAudio (id, value); }
    void setParameterFromAudio (int id, float value) override
    {
        sets.push_back ({ id, value });
        // Stored as well as recorded, so the module reads its own write back through
        // getParameter().
        params.values[id] = value;
    }
    FakeParams& params;
    std::vector<std::pair<int, float>> sets;
};

/** The neighbours a riff player needs, built before it (base-from-member). */
struct FakeRiffboxNeighbours
{
    RiffTestEngine engine;
    int openStringNotes[ZnRiffbox::numStrings] { 28, 33, 38, 43 };
};

/** The real riff player with trivial instrument hooks; counts the snapshot
    hand-overs the module asks for. */
class FakeRiffbox : private FakeRiffboxNeighbours, public ZnRiffbox
{
public:
    FakeRiffbox() : ZnRiffbox (engine, openStringNotes) {}

    bool checkAndUpdateRiff() noexcept override
    {
        // Counts the request, then lets the real player do the work.
        ++drains;
        return ZnRiffbox::checkAndUpdateRiff();
    }

    int getArticulationKeyswitch (int, bool, bool) override { return -1; }
    int getFxNote (int sound) override { return 80 + sound; }
    int getDefaultFxArticulation() const override { return 0; }

    int drains = 0;

protected:
    int getMetronomeFxSound (int) const override { return 0; }
};

/** A module on fakes, with helpers that play MIDI and editor messages the way
    the render loop does: shape, then deliver. */
class CtrlModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Restarts the random sequence so that each test sees the same one, whatever ran before.
        ZnUtility::resetRandom();
        rebuild();
    }

    void rebuild (bool has22 = true)
    {
        // The module holds a plain pointer to the instrument, so it has to go before the
        // instrument is replaced. `consumed` returns to 0 because the new log is empty.
        module.reset();
        consumed = 0;
        instrument = std::make_unique<FakeInstrument>();
        module = std::make_unique<XRDLocalCtrlModule> (&api, instrument.get(), &params, &controller, has22);
    }

    void set (int id, float value) { params.values[id] = value; }

    // `status` carries only the message kind, such as 0x90, and the channel travels separately,
    // counted from 0. The returned message shows what the module made of the event.
    ZnCtrlMsg midi (uint8_t status, int data1, int data2, int channel = 0)
    {
        ZnMidiEvent event;
        event.numBytes = 3;
        event.status = status;
        event.channel = uint8_t (channel);
        event.data1 = uint8_t (data1);
        event.data2 = uint8_t (data2);
        ZnCtrlMsg message;
        module->processMidi (event, message);
        instrument->deliver (message);
        return message;
    }

    ZnCtrlMsg on (int key, int velocity = 100, int channel = 0) { return midi (0x90, key, velocity, channel); }
    ZnCtrlMsg off (int key, int velocity = 64, int channel = 0) { return midi (0x80, key, velocity, channel); }

    ZnCtrlMsg editor (int type, int string, int fret, int velocity = 100)
    {
        // String and fret are passed on unchecked, so tests can send values off the neck.
        ZnCtrlMsg message;
        message.type = type;
        message.ext.string = string;
        message.ext.fret = fret;
        message.ext.velocity = velocity;
        module->processCtrlMsg (message);
        instrument->deliver (message);
        return message;
    }

    /** Messages delivered since the last call. */
    std::vector<Delivered> take()
    {
        // With 5 entries logged and 3 already taken, this returns the last 2.
        std::vector<Delivered> result (instrument->log.begin() + (long) consumed, instrument->log.end());
        consumed = instrument->log.size();
        return result;
    }

    /** The first delivered message of `type` and `group` among `list`, or null. */
    static const Delivered* find (const std::vector<Delivered>& list, int type, int group)
    {
        // The result points into `list`. Passing take() directly is therefore fit only for a null
        // check within the same expression; to read the entry, keep the vector in a variable.
        for (const auto& d : list)
            if (d.type == type && d.ext.articulation == group)
                return &d;
        return nullptr;
    }

    int articulation() const { return params.currentArticulation.load(); }
    int position() const { return params.playingPosition.load(); }

    FakeParams params;
    FakeController controller;
    FakeExtApi api { params };
    std::unique_ptr<FakeInstrument> instrument;
    // Declared last, so it is destroyed before the objects it points to.
    std::unique_ptr<XRDLocalCtrlModule> module;
    size_t consumed = 0;
};
