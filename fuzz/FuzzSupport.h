#pragma once

// What the fuzz targets share: one data root per process (laid out by
// tools/install-data.sh, so the readers find the settings, folders and
// translation files the product has), a scratch file for readers that take a
// path, and the entry macro. Built twice: with libFuzzer (TORVELL_FUZZ_LIBFUZZER
// defined, one executable per target) and into the replay runner, which feeds
// the committed corpora and crash inputs to every target in one process.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace torvellfuzz
{
using Entry = void (*) (const uint8_t* data, size_t size);
/** What a target makes once before its first input (a processor, an
    instrument), so that no input's time holds it. */
using Prepare = void (*)();

/** The process's data root: made on first use (TORVELL_DATA_ROOT is set to
    it before the application info is first asked for), removed at exit. */
const juce::File& dataRoot();

/** Writes the input to the scratch file called name in the process's own
    folder and returns that file (absolute, no "." or ".." components). */
juce::File writeInput (const uint8_t* data, size_t size, const juce::String& name);

/** What a play-through input made heard: reset when the input's processor
    is put back, filled by its render, read by the replay runner. */
struct PlaySound
{
    bool played = false;        // the input reached a render
    bool voiceStarted = false;  // a voice was sounding at the end of some block
    float peak = 0.0f;          // the largest magnitude of a rendered sample
    uint64_t hash = 14695981039346656037ull;   // FNV-1a of every rendered sample's bits, in order
};
PlaySound& lastPlaySound();

/** Registers a target with the replay runner (the replay build only); the
    runner calls prepare, when given, before the target's first input. */
bool addTarget (const char* name, Entry entry, Prepare prepare = nullptr);

/** Runs a Guitar Pro reader: a song or the readers' "load tab failed" are the
    only outcomes allowed; anything else aborts, so that the fuzzer reports it. */
template <typename Read>
void expectSongOrFailure (Read&& read)
{
    try
    {
        read();
    }
    catch (const char* text)
    {
        if (std::strcmp (text, "load tab failed") != 0)
            std::abort();
    }
}
} // namespace torvellfuzz

#ifdef TORVELL_FUZZ_LIBFUZZER
 #define TORVELL_FUZZ_TARGET(name, entry)                                              \
     extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)        \
     {                                                                                 \
         entry (data, size);                                                           \
         return 0;                                                                     \
     }
 #define TORVELL_FUZZ_TARGET_PREPARED(name, entry, prepare)                            \
     extern "C" int LLVMFuzzerInitialize (int*, char***)                               \
     {                                                                                 \
         prepare();                                                                    \
         return 0;                                                                     \
     }                                                                                 \
     TORVELL_FUZZ_TARGET (name, entry)
#else
 #define TORVELL_FUZZ_TARGET(name, entry) \
     [[maybe_unused]] static const bool torvellFuzzTarget_##entry = torvellfuzz::addTarget (name, entry);
 #define TORVELL_FUZZ_TARGET_PREPARED(name, entry, prepare) \
     [[maybe_unused]] static const bool torvellFuzzTarget_##entry = torvellfuzz::addTarget (name, entry, prepare);
#endif
