// Replays the committed fuzz inputs: every file under fuzz/corpus/<target>/
// and fuzz/crashes/<target>/ goes through that target's entry point, in one
// process built with the sanitizers. A sanitizer report or an abort ends the
// run with a failure naming the input; so does an input still running after
// the time limit (a hang never returns, so a watchdog thread ends the process),
// a target without a corpus, and a corpus or crash folder that names no target.
// For each play-through target it prints how many inputs started a voice and
// the loudest peak, fails on a seed (a corpus input) that starts no voice or
// peaks below -40 dBFS, plays each seed again after the others (last first)
// and prints how many rendered differently, and plays the first seed five
// times in a row: a render of those that differs from the first fails.
//   torvell_fuzz_replay [FUZZ_FOLDER]   (default: the source tree's fuzz/)
// With FUZZ_REPLAY_TIMES=1 in the environment it prints each input's size and
// time (to see how a reader's time grows with its input, e.g. over the inputs
// fuzz/make-large-seeds.py writes at several sizes).
#include "FuzzSupport.h"

#include <juce_events/juce_events.h>

#include <sanitizer/common_interface_defs.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <iostream>
#include <map>
#include <optional>
#include <mutex>
#include <string>
#include <thread>

#include <unistd.h>

namespace torvellfuzz
{
namespace
{
struct Registered
{
    Entry entry = nullptr;
    Prepare prepare = nullptr;
};

std::map<std::string, Registered>& targets()
{
    static std::map<std::string, Registered> registered;
    return registered;
}
} // namespace

bool addTarget (const char* name, Entry entry, Prepare prepare)
{
    targets()[name] = { entry, prepare };
    return true;
}
} // namespace torvellfuzz

namespace
{
using Clock = std::chrono::steady_clock;

/** The time an input may take, as in make fuzz (libFuzzer's -timeout=5). */
constexpr auto inputTimeLimit = std::chrono::seconds (5);

/** The quietest a play-through seed may peak: -40 dBFS. */
constexpr float quietestSeedPeak = 0.01f;

double decibels (float gain) { return gain > 0.0f ? 20.0 * std::log10 ((double) gain) : -200.0; }

/** How often the first seed of a play-through target plays in a row. */
constexpr int repeatsOfTheFirstSeed = 5;

/** The line that names the input being replayed, written when the process
    dies on it: by the sanitizers' death callback (a report), by the abort
    handler, or by the watchdog. Kept in a fixed buffer, written with write(2),
    so that a signal handler can print it. */
char failureLine[4096] {};
std::atomic<size_t> failureLineLength { 0 };

void printFailureLine()
{
    if (const auto length = failureLineLength.load(); length > 0)
    {
        [[maybe_unused]] const auto written = ::write (STDERR_FILENO, failureLine, length);
    }
}

void onAbort (int signal)
{
    printFailureLine();
    std::signal (signal, SIG_DFL);
    std::raise (signal);
}

/** Ends the process, naming the input, when one input runs past the limit. */
class Watchdog
{
public:
    Watchdog() : thread ([this] { run(); }) {}

    ~Watchdog()
    {
        {
            const std::scoped_lock lock (mutex);
            stopping = true;
        }
        wake.notify_one();
        thread.join();
    }

    /** Marks the start of the input named. */
    void start (std::string name)
    {
        const std::scoped_lock lock (mutex);
        input = std::move (name);
        started = Clock::now();
        running = true;
    }

    /** Marks its end and returns the time it took. */
    Clock::duration finish()
    {
        const std::scoped_lock lock (mutex);
        running = false;
        return Clock::now() - started;
    }

private:
    void run()
    {
        std::unique_lock lock (mutex);
        while (! stopping)
        {
            wake.wait_for (lock, std::chrono::milliseconds (100));
            if (running && Clock::now() - started > inputTimeLimit)
            {
                std::cerr << "fuzz replay: " << input << " ran past " << inputTimeLimit.count() << " s" << std::endl;
                std::_Exit (1);
            }
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::string input;
    Clock::time_point started;
    bool running = false;
    bool stopping = false;
    std::thread thread;
};

/** The files under folder, sorted, so that runs are repeatable. */
juce::Array<juce::File> inputsIn (const juce::File& folder)
{
    auto files = folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no);
    files.sort();
    return files;
}

/** Sets the line that names the input about to run, and returns its name. */
std::string nameInput (const std::string& target, const juce::File& file)
{
    auto name = target + ": " + file.getFullPathName().toStdString();
    const auto line = "fuzz replay: failed on " + name + "\n";
    const auto length = std::min (line.size(), sizeof (failureLine));
    failureLineLength = 0;
    std::copy_n (line.data(), length, failureLine);
    failureLineLength = length;
    return name;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::File fuzzFolder (argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                          : juce::File (juce::String (TORVELL_SOURCE_DIR) + "/fuzz"));
    __sanitizer_set_death_callback (printFailureLine);
    std::signal (SIGABRT, onAbort);
    // The data root is laid out once, before any input's time starts.
    torvellfuzz::dataRoot();

    int failures = 0;
    for (const auto* kind : { "corpus", "crashes" })
        for (const auto& folder : fuzzFolder.getChildFile (kind).findChildFiles (juce::File::findDirectories, false))
            if (torvellfuzz::targets().count (folder.getFileName().toStdString()) == 0)
            {
                std::cerr << "fuzz replay: " << folder.getFullPathName() << " names no target" << std::endl;
                ++failures;
            }

    const bool printTimes = juce::SystemStats::getEnvironmentVariable ("FUZZ_REPLAY_TIMES", {}) == "1";
    Clock::duration slowest {};
    juce::String slowestInput;
    {
        Watchdog watchdog;
        for (const auto& [name, target] : torvellfuzz::targets())
        {
            const auto entry = target.entry;
            const auto corpus = inputsIn (fuzzFolder.getChildFile ("corpus").getChildFile (name));
            const auto crashes = inputsIn (fuzzFolder.getChildFile ("crashes").getChildFile (name));
            if (corpus.isEmpty())
            {
                std::cerr << "fuzz replay: no corpus for " << name << std::endl;
                ++failures;
            }
            // What the target makes once, outside every input's time.
            if (target.prepare != nullptr && ! (corpus.isEmpty() && crashes.isEmpty()))
                target.prepare();
            // What the play-through inputs made heard: how many started a
            // voice, the loudest peak, and each seed's render to compare.
            int played = 0, voiced = 0;
            float loudest = 0.0f;
            std::map<juce::String, uint64_t> seedRenders;
            const std::string& targetName = name;   // a structured binding is not captured
            const auto replay = [&] (const juce::File& file) -> std::optional<torvellfuzz::PlaySound>
            {
                juce::MemoryBlock bytes;
                if (! file.loadFileAsData (bytes))
                {
                    std::cerr << "fuzz replay: cannot read " << file.getFullPathName() << std::endl;
                    ++failures;
                    return std::nullopt;
                }
                torvellfuzz::lastPlaySound() = {};
                watchdog.start (nameInput (targetName, file));
                entry (static_cast<const uint8_t*> (bytes.getData()), bytes.getSize());
                const auto took = watchdog.finish();
                if (printTimes)
                    std::cout << "fuzz replay: " << targetName << ": " << file.getFileName() << ": " << bytes.getSize()
                              << " bytes, " << std::chrono::duration<double> (took).count() << " s" << std::endl;
                if (took > slowest)
                {
                    slowest = took;
                    slowestInput = file.getFullPathName();
                }
                return torvellfuzz::lastPlaySound();
            };
            const bool plays = name.rfind ("play-", 0) == 0;
            for (const auto* list : { &corpus, &crashes })
                for (const auto& file : *list)
                {
                    const auto sound = replay (file);
                    if (! sound.has_value() || ! plays)
                        continue;
                    played += sound->played ? 1 : 0;
                    voiced += sound->voiceStarted ? 1 : 0;
                    loudest = std::max (loudest, sound->peak);
                    if (list != &corpus)
                        continue;
                    seedRenders[file.getFullPathName()] = sound->hash;
                    if (! sound->voiceStarted || sound->peak < quietestSeedPeak)
                    {
                        std::cerr << "fuzz replay: " << name << ": the seed " << file.getFullPathName()
                                  << (! sound->played          ? " plays nothing"
                                      : ! sound->voiceStarted ? " starts no voice"
                                                              : " is too quiet")
                                  << ", peak " << decibels (sound->peak) << " dBFS" << std::endl;
                        ++failures;
                    }
                }
            std::cout << "fuzz replay: " << name << ": " << corpus.size() << " corpus inputs, " << crashes.size()
                      << " crash inputs" << std::endl;
            if (! plays)
                continue;
            std::cout << "fuzz replay: " << name << ": " << voiced << " of " << corpus.size() + crashes.size()
                      << " inputs started a voice (" << played << " rendered), highest peak " << decibels (loudest)
                      << " dBFS" << std::endl;
            // An input renders the same whatever ran before it: each seed
            // again, last first (what differs is counted), then the first
            // seed five times in a row (a render that differs fails).
            auto again = corpus;
            std::reverse (again.begin(), again.end());
            int differing = 0;
            for (const auto& file : again)
            {
                const auto it = seedRenders.find (file.getFullPathName());
                if (it == seedRenders.end())
                    continue;
                if (const auto sound = replay (file); sound.has_value() && sound->hash != it->second)
                {
                    std::cout << "fuzz replay: " << name << ": " << file.getFileName()
                              << " rendered differently after other inputs" << std::endl;
                    ++differing;
                }
            }
            std::optional<uint64_t> firstRender;
            int repeatsDiffering = 0;
            for (int k = 0; k < repeatsOfTheFirstSeed && ! corpus.isEmpty(); ++k)
                if (const auto sound = replay (corpus.getFirst()); sound.has_value())
                {
                    if (! firstRender.has_value())
                        firstRender = sound->hash;
                    else if (sound->hash != *firstRender)
                        ++repeatsDiffering;
                }
            if (repeatsDiffering > 0)
            {
                std::cerr << "fuzz replay: " << name << ": " << corpus.getFirst().getFullPathName() << " played "
                          << repeatsOfTheFirstSeed << " times in a row rendered differently " << repeatsDiffering
                          << " times" << std::endl;
                ++failures;
            }
            std::cout << "fuzz replay: " << name << ": " << again.size()
                      << " seeds played again after other inputs, " << differing << " rendered differently; the first "
                      << repeatsOfTheFirstSeed << " times in a row, " << repeatsDiffering << " differing" << std::endl;
        }
        failureLineLength = 0;
    }
    std::cout << "fuzz replay: slowest input " << std::chrono::duration<double> (slowest).count() << " s ("
              << slowestInput << "), limit " << inputTimeLimit.count() << " s" << std::endl;
    juce::MessageManager::deleteInstance();
    juce::DeletedAtShutdown::deleteAll();
    return failures == 0 ? 0 : 1;
}
