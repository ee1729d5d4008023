#pragma once

#include "foundation/ZnCtrlMsg.h"
#include "foundation/ZnMidiEvent.h"

#include <cstdint>
#include <vector>

class ZnModControl;

/** A timestamp in samples with an active flag; kept consistent by the render
    loop when it rebases sampleCounter. */
struct MidiTimestampHelper
{
    int32_t timestamp = 0;
    bool active = false;
};

/** The maker's articulation control module: every MIDI event and every engine
    message passes through it before the voices. All operations run on the
    host's audio thread. */
class ZnControlModule
{
public:
    virtual ~ZnControlModule() = default;

    /** Shapes `message` (fresh on entry) from `event`; a consumed event leaves
        the message at type 30. */
    virtual void processMidi (ZnMidiEvent& event, ZnCtrlMsg& message) = 0;

    /** Shapes a message built elsewhere; on return it is to be delivered or
        has type 30. */
    virtual void processCtrlMsg (ZnCtrlMsg& message) = 0;

    virtual void postProcess (ZnCtrlMsg&, bool) {}
    virtual void checkAndUpdateRiff() = 0;
    virtual void checkAndUpdatePattern() = 0;

    /** A process-wide list, empty and never filled. */
    virtual const std::vector<ZnCtrlExt>& getStandardOnNotes()
    {
        static const std::vector<ZnCtrlExt> none;
        return none;
    }

    /** Called by a delayed-message clock armed with an action code. */
    virtual void delayedAction() {}

    ZnModControl* modControl = nullptr;
    MidiTimestampHelper timestampsA[45] {};
    MidiTimestampHelper timestampsB[45] {};
    float msPerSample = 1000.0f / 44100.0f;
    int32_t sampleRate = 44100;
    int32_t sampleCounter = 0;
};
