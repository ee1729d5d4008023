#pragma once

#include <atomic>
#include <cstdint>

/** What the articulation control module uses of the riff player: the record
    capture fields of the dice panel and the riff snapshot hand-over. */
class ZnRiffbox
{
public:
    virtual ~ZnRiffbox() = default;

    /** Audio thread: adopts the newest waiting riff snapshot as the playing
        riff and releases the older ones; nothing when none waits. */
    virtual void takeWaitingSnapshots() = 0;

    std::atomic<bool> dicePanelOpen { false };   // the riff editor shows the dice panel
    std::atomic<bool> diceRecord { false };      // mirror of "R-Dice Record"
    bool pitchClassMarks[12] {};
    std::atomic<int32_t> diceKey { 0 };
    std::atomic<int32_t> diceScale { 0 };
};
