/*
 * Prepares the files that one fuzzing process works on. The first request for the data root makes
 * a unique temporary folder, points TORVELL_DATA_ROOT at a child of it and runs the install script
 * there; later requests return the same path. Inputs are written beside that root. A missing
 * folder, a failed install or a failed write aborts the process.
 */
#include "FuzzSupport.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <iostream>

namespace torvellfuzz
{
namespace
{
/** A temporary folder removed when the process ends normally. */
struct ProcessFolder
{
    ProcessFolder()
    {
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("torvell-fuzz-XXXXXX").getFullPathName().toStdString();
        // mkdtemp fills in the X characters in place, hence the mutable string; on failure folder
        // stays empty, which dataRoot() tests for.
        if (mkdtemp (pattern.data()) != nullptr)
            folder = juce::File (juce::String (pattern));
    }
    ~ProcessFolder()
    {
        if (folder.isDirectory())
            folder.deleteRecursively();
    }
    juce::File folder;
};

ProcessFolder& processFolder()
{
    static ProcessFolder folder;
    return folder;
}
} // namespace

const juce::File& dataRoot()
{
    static const juce::File root = []
    {
        const auto base = processFolder().folder;
        if (! base.isDirectory())
        {
            std::cerr << "fuzz: no temporary folder" << std::endl;
            std::abort();
        }
        const auto r = base.getChildFile ("data-root");
        setenv ("TORVELL_DATA_ROOT", r.getFullPathName().toRawUTF8(), 1);
        juce::ChildProcess install;
        const juce::StringArray args { "bash", juce::String (TORVELL_SOURCE_DIR) + "/tools/install-data.sh",
                                       r.getFullPathName() };
        // Reading the output to its end first keeps the script from blocking on a full pipe; the
        // exit code is asked for afterwards.
        if (! install.start (args) || (install.readAllProcessOutput(), install.getExitCode()) != 0)
        {
            std::cerr << "fuzz: tools/install-data.sh failed in " << r.getFullPathName() << std::endl;
            std::abort();
        }
        // Readers that post to the message thread find one (nothing runs it).
        juce::MessageManager::getInstance();
        return r;
    }();
    return root;
}

PlaySound& lastPlaySound()
{
    static PlaySound sound;
    return sound;
}

juce::File writeInput (const uint8_t* data, size_t size, const juce::String& name)
{
    // Called for its check that the folder exists, without which the path below would have no real
    // parent.
    dataRoot();
    const auto file = processFolder().folder.getChildFile (name);
    if (! file.replaceWithData (data, size))
    {
        std::cerr << "fuzz: cannot write " << file.getFullPathName() << std::endl;
        std::abort();
    }
    return file;
}
} // namespace torvellfuzz
