#pragma once

#include <atomic>

/** Where the effects rack reads its switches: the on states of FX-Bypassed, FX-Comp-Toggle,
    FX-EQ-Toggle, FX-Delay-Toggle and FX-Reverb-Toggle (written by the parameter dispatch, read by
    the audio thread once per sub-block). A null entry reads as off. */
struct ZnFxSwitches
{
    const std::atomic<bool>* bypass = nullptr; // on = the rack is in use
    const std::atomic<bool>* compressor = nullptr;
    const std::atomic<bool>* equaliser = nullptr;
    const std::atomic<bool>* delay = nullptr;
    const std::atomic<bool>* reverb = nullptr;

    static bool isOn (const std::atomic<bool>* s) noexcept { return s != nullptr && s->load (std::memory_order_relaxed); }
};
