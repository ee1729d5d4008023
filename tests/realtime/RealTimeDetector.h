#pragma once

// The real-time detector of the in-process tests. A test opens an audio span
// (AudioSpan) around its call to the processor's processBlock on its own
// thread; while that thread is inside the span, every operator new or delete,
// malloc-family call or free, blocking pthread_mutex_lock, file or console
// open, read or write, and sleep it makes is recorded. try_lock is not a
// violation, nor is anything another thread does, nor anything outside a span.
//
// The interposers live in RealTimeInterposers.cpp, built into torvell_tests
// only (TORVELL_REALTIME_DETECTOR). The sanitizer runners bring their own
// allocator and lock interceptors: there the span is a no-op and the record
// stays empty, so the same tests run without the detector.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <cstdio>
#include <string>

#if defined(TORVELL_REALTIME_DETECTOR) && ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
 #define TORVELL_REALTIME_DETECTOR_ON 1
#else
 #define TORVELL_REALTIME_DETECTOR_ON 0
#endif

namespace realtime_check
{
/** What the audio span must not do. */
enum class Violation
{
    none,
    newCall,      // any global operator new
    deleteCall,   // any global operator delete of a non-null pointer
    mallocCall,   // malloc, calloc, realloc, posix_memalign, aligned_alloc, memalign
    freeCall,     // free of a non-null pointer
    mutexLock,    // pthread_mutex_lock (std::mutex::lock, juce::CriticalSection::enter)
    fileOpen,     // open, openat, creat, fopen
    fileRead,     // read, fread, fgets
    fileWrite,    // write, fwrite, fputs, puts, fputc, putc, printf, fprintf
    sleep         // nanosleep, clock_nanosleep, usleep, sleep
};

constexpr int numViolationKinds = (int) Violation::sleep + 1;

/** What was recorded since the last reset: how many calls broke the rules
    and the first of them (kind, interposed function, caller's address). */
struct Report
{
    int count = 0;
    Violation first = Violation::none;
    const char* function = nullptr;   // a string literal, e.g. "malloc"
    const void* caller = nullptr;     // return address of the interposed call
    std::array<int, numViolationKinds> perKind {};   // count of each kind

    int countOf (Violation kind) const noexcept { return perKind[(size_t) kind]; }
};

/** True in the runner that carries the interposers. */
constexpr bool compiledIn = TORVELL_REALTIME_DETECTOR_ON != 0;

#if TORVELL_REALTIME_DETECTOR_ON
/** Whether the calling thread is inside an audio span. Never allocates or locks. */
bool inAudioSpan() noexcept;
/** Marks or unmarks the calling thread. Never allocates or locks. */
void setInAudioSpan (bool inside) noexcept;
/** Clears the record (any thread; not while a marked thread runs). */
void reset() noexcept;
/** The record so far. */
Report report() noexcept;
#else
inline bool inAudioSpan() noexcept { return false; }
inline void setInAudioSpan (bool) noexcept {}
inline void reset() noexcept {}
inline Report report() noexcept { return {}; }
#endif

/** Marks the calling thread as inside the audio span for the object's life;
    restores the enclosing state when it ends, so spans nest. */
class AudioSpan
{
public:
    AudioSpan() noexcept : outer (inAudioSpan()) { setInAudioSpan (true); }
    ~AudioSpan() { setInAudioSpan (outer); }
    AudioSpan (const AudioSpan&) = delete;
    AudioSpan& operator= (const AudioSpan&) = delete;

private:
    bool outer;
};

/** The name of a kind, e.g. "allocation (malloc family)". */
inline const char* describe (Violation kind)
{
    switch (kind)
    {
        case Violation::none:       return "nothing";
        case Violation::newCall:    return "allocation (operator new)";
        case Violation::deleteCall: return "deallocation (operator delete)";
        case Violation::mallocCall: return "allocation (malloc family)";
        case Violation::freeCall:   return "deallocation (free)";
        case Violation::mutexLock:  return "blocking mutex lock";
        case Violation::fileOpen:   return "file or console open";
        case Violation::fileRead:   return "file or console read";
        case Violation::fileWrite:  return "file or console write";
        case Violation::sleep:      return "sleep";
    }
    return "?";
}

/** One line naming the count, the first kind, its function and caller
    (with the caller's symbol where the dynamic linker knows it). Allocates:
    call it outside a span. */
inline std::string describe (const Report& r)
{
    if (r.count == 0)
        return "no real-time violation";
    std::string text = std::to_string (r.count) + " real-time violation(s) in the audio span; first: "
                       + describe (r.first) + " by " + (r.function != nullptr ? r.function : "?");
    char address[32];
    std::snprintf (address, sizeof (address), " called from %p", r.caller);
    text += address;
    Dl_info info {};
    if (r.caller != nullptr && dladdr (r.caller, &info) != 0 && info.dli_sname != nullptr)
        text += std::string (" (") + info.dli_sname + ")";
    return text;
}

/** Success when the record holds nothing, else a failure that describes it. */
inline testing::AssertionResult noViolation (const Report& r)
{
    if (r.count == 0)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << describe (r);
}

/** The same for the record so far; for EXPECT_TRUE after the spans of a test. */
inline testing::AssertionResult noViolation()
{
    return noViolation (report());
}
} // namespace realtime_check
