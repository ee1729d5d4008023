#pragma once

#include "foundation/ZnCtrlMsg.h"
#include "foundation/ZnMidiEvent.h"

class ZnPluginController;

/** Where the note map sends its auditions: the plug-in controller's two
    editor-to-audio queues. The audio thread drains them at the end of its
    block; nothing here ever calls the engine. Message thread. */
class ZnRiffAudition
{
public:
    virtual ~ZnRiffAudition() = default;
    virtual void queueMidiEvent (const ZnMidiEvent& event) = 0;
    virtual void queueCtrlMsg (const ZnCtrlMsg& message) = 0;

    /** A three-byte channel message with sample offset -1, not from the host. */
    static ZnMidiEvent midiEvent (uint8_t status, int key, int velocity) noexcept
    {
        ZnMidiEvent e;
        e.numBytes = 3;
        e.status = status;
        e.data1 = (uint8_t) (key & 0x7f);
        e.data2 = (uint8_t) (velocity & 0x7f);
        e.sampleOffset = -1;
        e.fromHost = 0;
        return e;
    }
};

/** The auditions into a controller's queues (one push per lock); the
    controller must outlive it. A null controller drops everything. */
class ZnControllerAudition : public ZnRiffAudition
{
public:
    explicit ZnControllerAudition (ZnPluginController* c) noexcept : controller (c) {}
    void queueMidiEvent (const ZnMidiEvent& event) override;
    void queueCtrlMsg (const ZnCtrlMsg& message) override;

private:
    ZnPluginController* controller;
};
