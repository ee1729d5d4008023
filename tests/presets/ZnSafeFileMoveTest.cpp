/*
 * Moves small text files with both entry points of ZnSafeFileMove and checks the return value
 * against what is then on disk. The first test walks a table of cases inside one temporary folder;
 * the second repeats both kinds of move from a folder on another file system and is skipped when
 * there is none. File contents tell the files apart: "new" or "moved" is the source, "old" the
 * file in its way.
 */
#include "TestSupport.h"
#include "presets/ZnSafeFileMove.h"

#include <gtest/gtest.h>

#include <sys/statvfs.h>
#include <unistd.h>

namespace
{
/** A folder on another file system than the temporary folder, or none. */
juce::File otherFileSystemFolder (const juce::File& here)
{
    struct stat a, b;
    const juce::File shm ("/dev/shm");
    // Equal st_dev values mean both paths are on one file system, where a move would not need a
    // copy; the empty File then makes the caller skip.
    if (stat (here.getFullPathName().toRawUTF8(), &a) != 0 || ! shm.isDirectory()
        || stat (shm.getFullPathName().toRawUTF8(), &b) != 0 || a.st_dev == b.st_dev)
        return {};
    // The process id keeps test processes running at the same time out of each other's folder.
    auto folder = shm.getChildFile ("torvell-move-" + juce::String (getpid()));
    return folder.createDirectory() ? folder : juce::File();
}
} // namespace

TEST (ZnSafeFileMove, NeverLosesAFile)
{
    ScopedTempDir dir;
    const auto src = dir.get().getChildFile ("src"), dst = dir.get().getChildFile ("dst");
    src.createDirectory();
    dst.createDirectory();
    auto make = [] (const juce::File& f, const char* text) { f.replaceWithText (text); return f; };

    // clash puts "old" at the target first; targetFolder false aims the move at "absent", which is
    // not created.
    struct Case { const char* what; bool clash; bool replace; bool targetFolder; bool expected; };
    for (const auto& c : { Case { "free name", false, false, true, true },
                           Case { "taken name", true, false, true, false },
                           Case { "confirmed replacement", true, true, true, true },
                           Case { "replacement without a target", false, true, true, true },
                           Case { "missing folder", false, false, false, false },
                           Case { "missing folder, replacing", false, true, false, false } })
    {
        const auto source = make (src.getChildFile ("p.x"), "new");
        const auto folder = c.targetFolder ? dst : dir.get().getChildFile ("absent");
        const auto target = folder.getChildFile ("p.x");
        // The cases share one target path, so a file left by the case before would turn a free
        // name into a taken one.
        target.deleteFile();
        if (c.clash)
            make (target, "old");

        const bool moved = c.replace ? ZnSafeFileMove::replace (source, target) : ZnSafeFileMove::moveNoReplace (source, target);
        EXPECT_EQ (moved, c.expected) << c.what;
        if (moved)
        {
            EXPECT_FALSE (source.exists()) << c.what;
            EXPECT_EQ (target.loadFileAsString(), "new") << c.what;
        }
        else
        {
            EXPECT_EQ (source.loadFileAsString(), "new") << c.what;
            EXPECT_EQ (target.existsAsFile() ? target.loadFileAsString() : juce::String(), c.clash ? "old" : "") << c.what;
        }
        // The pattern matches names that start with a dot, so p.x itself is not counted.
        EXPECT_EQ (dst.getNumberOfChildFiles (juce::File::findFiles, ".*"), 0) << c.what << ": no temporary file left";
    }
}

TEST (ZnSafeFileMove, AcrossFileSystemsThroughACopy)
{
    ScopedTempDir dir;
    const auto other = otherFileSystemFolder (dir.get());
    if (other == juce::File())
        GTEST_SKIP() << "no second file system";

    for (const bool replace : { false, true })
    {
        const auto source = other.getChildFile ("p.x");
        source.replaceWithText ("moved");
        const auto target = dir.get().getChildFile ("p.x");
        if (replace)
            target.replaceWithText ("old");
        // A rename cannot cross file systems, so the content has to be copied and the source
        // removed afterwards.
        EXPECT_TRUE (replace ? ZnSafeFileMove::replace (source, target) : ZnSafeFileMove::moveNoReplace (source, target));
        EXPECT_FALSE (source.exists());
        EXPECT_EQ (target.loadFileAsString(), "moved");
        EXPECT_EQ (dir.get().getNumberOfChildFiles (juce::File::findFiles, ".*"), 0);

        // A taken name across file systems is refused too.
        source.replaceWithText ("second");
        EXPECT_FALSE (ZnSafeFileMove::moveNoReplace (source, target));
        EXPECT_EQ (source.loadFileAsString(), "second");
        EXPECT_EQ (target.loadFileAsString(), "moved");
        // The refused move left both files in place; without this the next pass would not start
        // from its own setup.
        source.deleteFile();
        target.deleteFile();
    }
    // No ScopedTempDir owns this folder. The checks above are EXPECTs, which carry on after a
    // failure, so the removal is still reached.
    other.deleteRecursively();
}
