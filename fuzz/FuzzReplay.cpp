// Replays the committed fuzz inputs: every file under fuzz/corpus/<target>/
// and fuzz/crashes/<target>/ goes through that target's entry point, in one
// process built with the layers' AddressSanitizer and UndefinedBehaviorSanitizer
// builds. A sanitizer report ends the run with a failure; so does a target
// without a corpus, or a corpus or crash folder that names no target.
//   torvell_fuzz_replay [FUZZ_FOLDER]   (default: the source tree's fuzz/)
#include "FuzzSupport.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <map>
#include <string>

namespace torvellfuzz
{
namespace
{
std::map<std::string, Entry>& targets()
{
    static std::map<std::string, Entry> registered;
    return registered;
}
} // namespace

bool addTarget (const char* name, Entry entry)
{
    targets()[name] = entry;
    return true;
}
} // namespace torvellfuzz

namespace
{
/** The files under folder, sorted, so that runs are repeatable. */
juce::Array<juce::File> inputsIn (const juce::File& folder)
{
    auto files = folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no);
    files.sort();
    return files;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::File fuzzFolder (argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                          : juce::File (juce::String (TORVELL_SOURCE_DIR) + "/fuzz"));
    int failures = 0;
    for (const auto* kind : { "corpus", "crashes" })
        for (const auto& folder : fuzzFolder.getChildFile (kind).findChildFiles (juce::File::findDirectories, false))
            if (torvellfuzz::targets().count (folder.getFileName().toStdString()) == 0)
            {
                std::cerr << "fuzz replay: " << folder.getFullPathName() << " names no target" << std::endl;
                ++failures;
            }

    for (const auto& [name, entry] : torvellfuzz::targets())
    {
        const auto corpus = inputsIn (fuzzFolder.getChildFile ("corpus").getChildFile (name));
        const auto crashes = inputsIn (fuzzFolder.getChildFile ("crashes").getChildFile (name));
        if (corpus.isEmpty())
        {
            std::cerr << "fuzz replay: no corpus for " << name << std::endl;
            ++failures;
        }
        for (const auto& list : { corpus, crashes })
            for (const auto& file : list)
            {
                juce::MemoryBlock bytes;
                if (! file.loadFileAsData (bytes))
                {
                    std::cerr << "fuzz replay: cannot read " << file.getFullPathName() << std::endl;
                    ++failures;
                    continue;
                }
                entry (static_cast<const uint8_t*> (bytes.getData()), bytes.getSize());
            }
        std::cout << "fuzz replay: " << name << ": " << corpus.size() << " corpus inputs, " << crashes.size()
                  << " crash inputs" << std::endl;
    }
    juce::MessageManager::deleteInstance();
    juce::DeletedAtShutdown::deleteAll();
    return failures == 0 ? 0 : 1;
}
