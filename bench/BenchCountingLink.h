#pragma once

#include "tab/ZnTabEngineLink.h"

#include <cstdint>

/** The players' neighbours in a benchmark: counts what reaches the control
    module and drops everything else. The tab player also takes its clock
    gate, which no block holds. */
struct BenchCountingLink : ZnTabEngineLink
{
    void processCtrlMsg (ZnCtrlMsg&) override { ++messages; }
    void processMidi (ZnMidiEvent&, ZnCtrlMsg&) override { ++messages; }
    void convertMessageToMidi (ZnCtrlMsg&) override {}
    void configVoices (ZnCtrlMsg&) override {}
    void addClock (ZnClock*) override {}
    void removeClock (ZnClock*) override {}
    void setParameterFromAudio (int, float) override {}
    void raiseGuiUpdateFlag (int) override {}
    void postCtrlMsgToAudio (const ZnCtrlMsg&) override {}
    void postMidiEventToAudio (const ZnMidiEvent&) override {}
    ZnClockGate& clockGate() override { return gate; }

    ZnClockGate gate;
    int64_t messages = 0;
};
