#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include <juce_core/juce_core.h>

/** Process-wide helpers shared by the engine and the other subsystems: the
    cents-to-ratio table, the master-tune table, the shared random generator,
    the count of live processors and note names. */
class ZnUtility
{
public:
    static constexpr int powerOf2Size = 4801;   // -2400..+2400 cents
    static constexpr int powerOf2Centre = 2400;

    /** Entry i is 2^((i - 2400) / 1200). Filled by initPowerOf2(). */
    static std::array<float, powerOf2Size> PowerOf2_;
    static std::atomic<bool> hasInited;

    /** Fills PowerOf2_ once per process (single precision exp2f, the last
        entry exactly 4.0). Called by processor construction on the message
        thread; later calls do nothing. */
    static void initPowerOf2();

    /** Frequency ratio of s semitones: within +-24 semitones one table read
        at trunc(s * 100) cents (single precision product), otherwise exp2f.
        Real-time safe once the table is filled. */
    static float ratioFromSemitones (float semitones) noexcept;

    /** Cents of a reference pitch of 420 + i Hz against 440 Hz, i = 0..40. */
    static const std::array<int32_t, 41> MasterDetuneCents;

    /** One step of the shared three-word xorshift generator on 64-bit words
        (shifts 16, 5, 1), shared by every caller in the process: the n-th
        call made in the process, on whichever thread, gets the n-th value of
        the sequence, so a single thread drawing alone sees exactly the
        sequence from the seeds, and callers on different threads together
        see every value once. Any thread; lock-free and allocation-free: the
        shared state is a step count taken by one atomic increment, and the
        value is stepped on a copy the calling thread keeps. A call costs one
        step plus one for every value other threads drew since this thread's
        previous call (all values drawn so far on a thread's first call). */
    static uint64_t nextRandom() noexcept;

    /** Puts the shared generator back to its initial state (tests). */
    static void resetRandom() noexcept;

    /** The leading decimal integer of text, as settings and state files
        write them: blanks skipped, one optional sign, digits up to the first
        other character; 0 without digits. Saturates at the int range. */
    static int leadingInteger (const juce::String& text) noexcept;

    /** Note name, octave and number: 60 gives "C3(60)", 0 gives "C-2(0)". */
    static juce::String getNoteName (int note);

    /** Number of live processors in the process. */
    static std::atomic<int32_t> instanceCount;

};
