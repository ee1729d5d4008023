/*
 * Exercises ZnPresetManager against real folders: each test builds a temporary PresetTree, writes
 * preset files into it and constructs a library, which reads its folder from the settings and
 * scans it at once. The scan fills two views that must agree, a folder tree below root and the
 * flat presets list, and currentIndex points into the latter. Later changes go through usePreset,
 * fileCreated, moveFiles or refreshContent, and a MessageRecorder collects the change messages as
 * strings with a leading number. Since deliver() returns only what came in since its last call,
 * the order of steps inside a test matters.
 */
#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
/** A compressor library over tree's folder "lib" (stored in its settings). */
std::unique_ptr<ZnPresetManager> compLibrary (PresetTree& tree)
{
    // The setting has to be stored before the library is built, because the constructor reads the
    // folder and scans it.
    tree.setSetting ("CompPath", tree.folder ("lib").getFullPathName());
    return std::make_unique<ZnPresetManager> (nullptr, "Me", "FX-Comp", "*.fxcompstate", Compressor, tree.info);
}

// Keeps the list's order, so comparing the result checks the sorting as well as the contents.
juce::StringArray names (const ZnPresetManager& library)
{
    juce::StringArray result;
    for (const auto& p : library.presets)
        result.add (p.name);
    return result;
}

// Joins the expected path as plain text, so a "relative" in another letter case or with ".."
// reaches the library exactly as written.
juce::String lib (const PresetTree& tree, const juce::String& relative = {})
{
    const auto root = tree.folder ("lib").getFullPathName();
    return relative.isEmpty() ? root : root + "/" + relative;
}
} // namespace

TEST (PresetLibrary, FlatListIsPreOrderWithRootFilesFirstAndWantedFilesOnly)
{
    PresetTree tree;
    // The names mix upper and lower case so that a case-sensitive sort, which puts "C" before "b"
    // and "Sub2" before "sub1", would fail.
    for (auto* name : { "lib/b.fxcompstate", "lib/A.fxcompstate", "lib/Sub2/x.fxcompstate", "lib/sub1/y.fxcompstate",
                        "lib/sub1/Deep/z.fxcompstate", "lib/C.FXCOMPSTATE", "lib/.hidden.fxcompstate" })
        PresetTree::write (tree.folder (name));
    PresetTree::write (tree.folder ("lib/other.fxeqstate"));
    tree.folder ("lib/broken.fxcompstate").replaceWithText ("not xml at all");

    auto library = compLibrary (tree);
    // A folder's own files come before its subfolders: the four root files, then "y" in sub1, "z"
    // in sub1/Deep, and "x" in Sub2. The extension matches in any letter case and a leading dot
    // hides nothing, while "other" fails the wildcard and "broken" has the right extension but no
    // XML root.
    EXPECT_EQ (names (*library), juce::StringArray ({ ".hidden", "A", "b", "C", "y", "z", "x" }));
    EXPECT_EQ (library->root.path, lib (tree));
    ASSERT_EQ (library->root.folders.size(), 2u);
    EXPECT_EQ (library->root.folders[0].name, "sub1");
    EXPECT_EQ (library->root.folders[1].name, "Sub2");
    // Building a library selects nothing; -1 stands for no current preset.
    EXPECT_EQ (library->currentIndex, -1);
    // Until a preset is used, the template names a file directly in the root folder and takes its
    // author from the constructor's "Me".
    EXPECT_EQ (library->presetTemplate.path, lib (tree, "Preset.fxcompstate"));
    EXPECT_EQ (library->presetTemplate.author, "Me");
    EXPECT_EQ (library->presetTemplate.category, "Rock");
}

TEST (PresetLibrary, SteppingWrapsRound)
{
    PresetTree tree;
    for (auto* name : { "a", "b", "c" })
        PresetTree::write (tree.folder ("lib/" + juce::String (name) + ".fxcompstate"));
    auto library = compLibrary (tree);
    ASSERT_EQ (library->presets.size(), 3u);

    struct Case { int current, next, prev; };
    // With three presets, next gives 0 whenever current + 1 falls outside 0 to 2. Prev gives the
    // last index when current - 1 is negative, so -5 gives 2, but 0 when it is past the end: 7
    // would step to 6 and gives 0, whereas 3 steps to 2, which is still in the list.
    for (const auto& c : { Case { -1, 0, 2 }, Case { 0, 1, 2 }, Case { 1, 2, 0 }, Case { 2, 0, 1 },
                           Case { 3, 0, 2 }, Case { 7, 0, 0 }, Case { -5, 0, 2 } })
    {
        // Set directly, so that indexes outside the list can be tried without loading anything.
        library->currentIndex = c.current;
        const auto next = library->getNextPreset();
        const auto prev = library->getPrevPreset();
        EXPECT_EQ (next.first, c.next) << "current " << c.current;
        EXPECT_EQ (prev.first, c.prev) << "current " << c.current;
        EXPECT_EQ (next.second, library->presets[(size_t) c.next].path);
        // Stepping only reports where to go; the caller has to pass the result to usePreset to
        // change the current preset.
        EXPECT_EQ (library->currentIndex, c.current);
    }

    PresetTree empty;
    auto none = compLibrary (empty);
    // An empty list has no index to wrap to, so both directions answer -1 with an empty path.
    EXPECT_EQ (none->getNextPreset(), std::make_pair (-1, juce::String()));
    EXPECT_EQ (none->getPrevPreset(), std::make_pair (-1, juce::String()));
}

TEST (PresetLibrary, UsePresetMessagesAndTemplate)
{
    PresetTree tree;
    PresetTree::write (tree.folder ("lib/a.fxcompstate"), "Author=\"Ann\" Category=\"Jazz\" Rating=\"3\"");
    PresetTree::write (tree.folder ("lib/b.fxcompstate"), "Author=\"Bob\" Category=\"Funk\"");
    auto library = compLibrary (tree);
    MessageRecorder messages (*library);

    // Using a preset by index copies its author, category and name into the template as well as
    // sending "0".
    library->usePreset (1, false);
    EXPECT_EQ (messages.deliver(), juce::StringArray ({ "0" }));
    EXPECT_EQ (library->presetTemplate.author, "Bob");
    EXPECT_EQ (library->presetTemplate.category, "Funk");
    EXPECT_EQ (library->presetTemplate.name, "b");

    library->usePreset (1, true);   // the current one: nothing
    EXPECT_TRUE (messages.deliver().isEmpty());

    library->usePreset (lib (tree, "B.FXCOMPSTATE"), true);   // same path, other case: "0" again
    EXPECT_EQ (messages.deliver(), juce::StringArray ({ "0" }));
    // In the path form the flag decides about the message: true sent "0" above even though the
    // index stayed at 1, and false sends none here although the index changes to 0.
    library->usePreset (lib (tree, "a.fxcompstate"), false);
    EXPECT_TRUE (messages.deliver().isEmpty());
    EXPECT_EQ (library->currentIndex, 0);
    EXPECT_EQ (library->getCurrentPresetInfo().rating, 3.0f);

    library->usePreset (5, true);   // beyond the list: stored, nothing copied or sent
    EXPECT_TRUE (messages.deliver().isEmpty());
    EXPECT_EQ (library->currentIndex, 5);
    // The template still holds the values of "a", the last preset that was really in the list.
    EXPECT_EQ (library->presetTemplate.name, "a");
    // With an index beyond the list the lookup answers with an empty entry instead of reading past
    // the end.
    EXPECT_TRUE (library->getCurrentPresetInfo().path.isEmpty());

    // A path that is not in the list leaves even an out-of-range currentIndex as it was.
    library->usePreset (tree.folder ("elsewhere/a.fxcompstate").getFullPathName(), true);
    EXPECT_TRUE (messages.deliver().isEmpty());
    EXPECT_EQ (library->currentIndex, 5);
}

TEST (PresetLibrary, FileCreatedMessages)
{
    PresetTree tree;
    PresetTree::write (tree.folder ("lib/m.fxcompstate"));
    auto library = compLibrary (tree);
    // A current preset is needed here so that the insertions below can show whether the index
    // follows it.
    library->usePreset (lib (tree, "m.fxcompstate"), false);
    MessageRecorder messages (*library);

    // A new file in a known folder.
    library->fileCreated (PresetTree::write (tree.folder ("lib/a.fxcompstate")));
    EXPECT_EQ (messages.deliver(), juce::StringArray ("1:" + lib (tree, "a.fxcompstate")));
    // "a" sorts before "m", so the current preset moves from entry 0 to entry 1.
    EXPECT_EQ (names (*library), juce::StringArray ({ "a", "m" }));
    EXPECT_EQ (library->currentIndex, 1) << "the current preset is found again by its path";

    // Saved again: read again, still one entry.
    library->fileCreated (PresetTree::write (tree.folder ("lib/a.fxcompstate"), "Author=\"New\""));
    EXPECT_EQ (messages.deliver(), juce::StringArray ("3:" + lib (tree, "a.fxcompstate")));
    EXPECT_EQ (names (*library), juce::StringArray ({ "a", "m" }));
    EXPECT_EQ (library->presets[0].author, "New");

    // Two new folder levels: one "5:" for the upper one, no "1:".
    library->fileCreated (PresetTree::write (tree.folder ("lib/New/Deeper/d.fxcompstate")));
    EXPECT_EQ (messages.deliver(), juce::StringArray ("5:" + lib (tree, "New")));
    // The one message covers the whole new subtree: "d" is listed although it lies two levels
    // down, and it follows the root's files, so the current index stays 1.
    EXPECT_EQ (names (*library), juce::StringArray ({ "a", "m", "d" }));
    EXPECT_EQ (library->currentIndex, 1);

    // Ignored: another extension, a file outside the folder, a sibling folder sharing the prefix.
    library->fileCreated (PresetTree::write (tree.folder ("lib/e.fxeqstate")));
    library->fileCreated (PresetTree::write (tree.folder ("outside/o.fxcompstate")));
    library->fileCreated (PresetTree::write (tree.folder ("lib2/p.fxcompstate")));
    // The path begins with the library's folder as text, but lib/New/../../outside leads to the
    // folder "outside" next to lib, so comparing prefixes alone would let it in.
    library->fileCreated (PresetTree::write (tree.folder ("lib/New/../../outside/q.fxcompstate")));
    EXPECT_TRUE (messages.deliver().isEmpty());
    EXPECT_EQ (library->presets.size(), 3u);
}

TEST (PresetLibrary, MoveFilesMessagesAndClashes)
{
    PresetTree tree;
    // Each file stores its own relative path as the author, so its text later tells which file
    // ended up where.
    for (auto* name : { "lib/src/a.fxcompstate", "lib/src/b.fxcompstate", "lib/src/keep.fxcompstate", "lib/dest/keep.fxcompstate" })
        PresetTree::write (tree.folder (name), "Author=\"" + juce::String (name) + "\"");
    auto library = compLibrary (tree);
    library->usePreset (lib (tree, "src/b.fxcompstate"), false);
    MessageRecorder messages (*library);

    // Two files can move, "keep" already exists in the destination, one path does not exist, and
    // the last one is a folder.
    const auto clashes = library->moveFiles ({ lib (tree, "src/a.fxcompstate"), lib (tree, "src/b.fxcompstate"),
                                               lib (tree, "src/keep.fxcompstate"), lib (tree, "src/missing.fxcompstate"),
                                               lib (tree, "src") },
                                             lib (tree, "dest"));
    // The destination is reported first, then each parent folder of the given paths once. The root
    // appears because it is the parent of "src", even though that folder itself stays in place.
    EXPECT_EQ (messages.deliver(), juce::StringArray ("4:" + lib (tree, "dest"), "4:" + lib (tree), "4:" + lib (tree, "src")));
    // Only a name already taken counts as a clash; the missing file and the folder are skipped
    // without being reported.
    EXPECT_EQ (clashes, juce::StringArray (lib (tree, "src/keep.fxcompstate")));
    EXPECT_TRUE (tree.folder ("lib/dest/a.fxcompstate").existsAsFile());
    EXPECT_FALSE (tree.folder ("lib/src/a.fxcompstate").exists());
    // The clash lost neither file.
    EXPECT_TRUE (tree.folder ("lib/dest/keep.fxcompstate").loadFileAsString().contains ("lib/dest/keep"));
    EXPECT_TRUE (tree.folder ("lib/src/keep.fxcompstate").loadFileAsString().contains ("lib/src/keep"));
    // Both folders read again; the current preset followed its file.
    EXPECT_EQ (names (*library), juce::StringArray ({ "a", "b", "keep", "keep" }));
    // The index has to be looked up by the new path: src/b was entry 2 of keep, a, b, keep, and
    // dest/b is entry 1 of a, b, keep, keep, so the old number would now select dest/keep.
    EXPECT_EQ (library->getCurrentPresetInfo().path, lib (tree, "dest/b.fxcompstate"));

    // Two files from one folder: the destination, then the source once.
    PresetTree::write (tree.folder ("lib/src/c.fxcompstate"));
    PresetTree::write (tree.folder ("lib/src/d.fxcompstate"));
    library->moveFiles ({ lib (tree, "src/c.fxcompstate"), lib (tree, "src/d.fxcompstate") }, lib (tree, "dest"));
    EXPECT_EQ (messages.deliver(), juce::StringArray ("4:" + lib (tree, "dest"), "4:" + lib (tree, "src")));

    // A confirmed replacement renames over the target.
    EXPECT_TRUE (library->moveFiles ({ lib (tree, "src/keep.fxcompstate") }, lib (tree, "dest"), true).isEmpty());
    EXPECT_FALSE (tree.folder ("lib/src/keep.fxcompstate").exists());
    EXPECT_TRUE (tree.folder ("lib/dest/keep.fxcompstate").loadFileAsString().contains ("lib/src/keep"));
    // Discards the messages of this move so that they cannot mix with those of the next one.
    messages.deliver();

    // Files of another kind are not moved into a library's folder.
    const auto text = PresetTree::write (tree.folder ("lib/src/notes.txt"));
    library->moveFiles ({ text.getFullPathName() }, lib (tree, "dest"));
    EXPECT_TRUE (text.existsAsFile());
    messages.deliver();

    // Into a missing folder: nothing moves.
    library->moveFiles ({ lib (tree, "dest/a.fxcompstate") }, lib (tree, "nowhere"));
    // The source file has to stay where it was, since a failed move must not lose it.
    EXPECT_TRUE (tree.folder ("lib/dest/a.fxcompstate").existsAsFile());
}

TEST (PresetLibrary, FolderKeyDefaultsAreWrittenBack)
{
    // A null "stored" leaves the key unset, while "" and the two not-found words, in either letter
    // case, are stored values that count as no folder. Chord has no default folder, so both its
    // setting and its root stay empty.
    struct Case { PresetType kind; const char* key; const char* stored; juce::String expected; };
    PresetTree tree;
    const auto maker = tree.maker().getFullPathName();
    const Case cases[] {
        { Compressor, "CompPath", "keynotfound", maker + "/FX/Compressor" },
        { Echo, "EchoPath", "", maker + "/FX/Echo" },
        { EQ, "EQPath", "FILENOTFOUND", maker + "/FX/EQ" },
        { Reverb, "ReverbPath", nullptr, maker + "/FX/Reverb" },
        { Global, "GlobalPath", nullptr, maker + "/QEL/Presets" },
        { Tune, "TunePath", nullptr, maker + "/QEL/Tune" },
        { Riff, "RiffPath", nullptr, maker + "/Riffs/Bass" },
        { Chord, "ChordPath", nullptr, "" },
    };
    for (const auto& c : cases)
    {
        if (c.stored != nullptr)
            tree.setSetting (c.key, c.stored);
        // Construction alone writes the default back, which is why the setting is read only after
        // this line.
        ZnPresetManager library (nullptr, "Me", "W", "*.x", c.kind, tree.info);
        EXPECT_EQ (tree.readSetting (c.key), c.expected) << c.key;
        EXPECT_EQ (library.root.path, c.expected) << c.key;
    }

    // A usable value is kept and nothing is written.
    tree.setSetting ("CompPath", "/somewhere/else");
    ZnPresetManager kept (nullptr, "Me", "W", "*.x", Compressor, tree.info);
    EXPECT_EQ (kept.root.path, "/somewhere/else");
    // A stored folder is kept even when it yields no presets; an empty list does not bring the
    // default back.
    EXPECT_TRUE (kept.presets.empty());
    EXPECT_EQ (tree.readSetting ("CompPath"), "/somewhere/else");

    // A folder stored with a trailing separator lists the same paths.
    PresetTree::write (tree.folder ("lib/a.fxcompstate"));
    // Paths are compared as text, so a root that kept its final "/" would no longer equal the one
    // the other tests build.
    tree.setSetting ("CompPath", lib (tree) + "/");
    ZnPresetManager slash (nullptr, "Me", "W", "*.fxcompstate", Compressor, tree.info);
    EXPECT_EQ (slash.root.path, lib (tree));
    ASSERT_EQ (slash.presets.size(), 1u);
    EXPECT_EQ (slash.presets[0].path, lib (tree, "a.fxcompstate"));
}

TEST (PresetLibrary, SymlinkLoopsAndDeepTreesAreScannedSafely)
{
    PresetTree tree;
    PresetTree::write (tree.folder ("lib/top.fxcompstate"));
    PresetTree::write (tree.folder ("lib/inner/in.fxcompstate"));
    // The first link leads back to an ancestor and would list "top" again on each round; the
    // second points at itself and can never be resolved.
    ASSERT_EQ (symlink (tree.folder ("lib").getFullPathName().toRawUTF8(),
                        tree.folder ("lib/inner/loop").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (symlink ("self", tree.folder ("lib/self").getFullPathName().toRawUTF8()), 0);

    juce::String deep = "lib/deep";
    // Counting from maxScanDepth keeps "bottom" below the limit's reach if the constant changes.
    // "shallow", three folders below the root, must stay within it.
    for (int i = 0; i < ZnPresetManager::maxScanDepth + 10; ++i)
        deep += "/d";
    PresetTree::write (tree.folder (deep + "/bottom.fxcompstate"));
    PresetTree::write (tree.folder ("lib/deep/d/d/shallow.fxcompstate"));

    auto library = compLibrary (tree);
    // Each reachable preset appears exactly once, with "deep" sorted before "inner", and "bottom"
    // is left out.
    EXPECT_EQ (names (*library), juce::StringArray ({ "top", "shallow", "in" }));
}

TEST (PresetLibrary, TreeLookupsStayBelowTheRoot)
{
    PresetTree tree;
    PresetTree::write (tree.folder ("lib/Bass/b1.fxcompstate"));
    // The two folders differ only in letter case, so this test needs a file system that keeps them
    // apart.
    PresetTree::write (tree.folder ("lib/bass/b2.fxcompstate"));
    PresetTree::write (tree.folder ("lib/Bass/Sub/s.fxcompstate"));
    PresetTree::write (tree.folder ("lib2/x.fxcompstate"));
    auto library = compLibrary (tree);

    // Names equal ignoring case keep the listing's order, so indexes are read from the tree.
    struct Case { juce::String path; const char* name; };
    // The root matches in any letter case, but only as a whole path: one character less, or a
    // longer sibling name such as "lib2", finds nothing. The path with three ".." steps climbs
    // from Sub through Bass and lib, and so ends in lib2 as well.
    const Case cases[] {
        { lib (tree).toUpperCase(), "lib" },
        { lib (tree).dropLastCharacters (1), nullptr },
        { tree.folder ("lib2").getFullPathName(), nullptr },
        { lib (tree, "bass"), "bass" },   // the exact case wins over "Bass"
        { lib (tree, "Bass"), "Bass" },
        { lib (tree, "Bass/sub"), "Sub" },
        { lib (tree, "Bass/Sub/../../../lib2"), nullptr },
        { lib (tree, "None"), nullptr },
    };
    for (const auto& c : cases)
    {
        // The index is the node's position among its parent's folders, and -1 goes with a null
        // node.
        const auto [index, node] = library->findTreeNode (c.path);
        ASSERT_EQ (node != nullptr, c.name != nullptr) << c.path;
        if (node == nullptr)
        {
            EXPECT_EQ (index, -1) << c.path;
            continue;
        }
        EXPECT_EQ (node->name, c.name) << c.path;
        // The root has no siblings, so there is no position to check for it.
        if (node != &library->root)
        {
            // This must stay a reference into the library's own tree, because the check below
            // compares addresses and a copy of the vector would never match.
            const auto& siblings = node->name == "Sub" ? library->root.folders[(size_t) library->root.findFolder ("Bass")].folders
                                                       : library->root.folders;
            EXPECT_EQ (&siblings[(size_t) index], node) << c.path;
        }
    }
    // One entry named "b2" proves that the exact letter case was chosen; the size is asserted
    // first because the next line reads entry 0.
    ASSERT_EQ (library->getPresets (lib (tree, "bass")).size(), 1u);
    EXPECT_EQ (library->getPresets (lib (tree, "bass"))[0].name, "b2");
    EXPECT_TRUE (library->getPresets (tree.folder ("lib2").getFullPathName()).empty());

    // Containment is strict and ignores letter case: a folder is not inside itself, "Bass2" is not
    // inside "Bass" although the text starts alike, and a trailing "/" on the outer path changes
    // nothing.
    struct Inside { const char* inner; const char* outer; bool expected; };
    for (const auto& c : { Inside { "/a/Bass/x", "/a/Bass", true }, Inside { "/a/BASS/x", "/a/bass", true },
                           Inside { "/a/Bass2", "/a/Bass", false }, Inside { "/a/Bass", "/a/Bass", false },
                           Inside { "/a", "/a/Bass", false }, Inside { "/a/Bass/x", "/a/Bass/", true } })
        EXPECT_EQ (isDirectoryInDirectory (c.inner, c.outer), c.expected) << c.inner << " in " << c.outer;
}

TEST (PresetLibrary, RefreshContentFindsTheCurrentPresetAgain)
{
    PresetTree tree;
    PresetTree::write (tree.folder ("lib/m.fxcompstate"));
    auto library = compLibrary (tree);
    library->usePreset (lib (tree, "m.fxcompstate"), false);
    MessageRecorder messages (*library);

    PresetTree::write (tree.folder ("lib/a.fxcompstate"));
    library->refreshContent();
    // "a" was written without calling fileCreated, so only the new scan can find it; "m" moves
    // from 0 to 1, and no message is sent for it.
    EXPECT_EQ (library->currentIndex, 1);
    EXPECT_TRUE (messages.deliver().isEmpty());

    tree.folder ("lib/m.fxcompstate").deleteFile();
    library->refreshContent();
    EXPECT_EQ (library->currentIndex, -1) << "a vanished current preset is not replaced by another entry";
}

TEST (PresetLibrary, RiffFilesWithLongRootTagsAreListedWithTheirFirstAttributes)
{
    // Each root start tag nearly fills the head the scan reads: a thousand
    // attributes around the ones the scan takes, a name in other letter case
    // before them and second occurrences after them.
    PresetTree tree;
    tree.setSetting ("RiffPath", tree.folder ("riffs").getFullPathName());
    // Each piece is 7 bytes, so one run is 3,850 bytes and the two runs in a tag make 7,700.
    const auto padding = juce::String::repeatedString (" Pad=\"\"", 550);
    constexpr int count = 400;
    for (int i = 0; i < count; ++i)
    {
        const juce::String n (i);
        const auto attributes = "tempo=\"1\"" + padding + " Author=\"Ann " + n + "\" Category=\"Funk\" Rating=\"3\" Key=\"E\""
                                " Type=\"Groove\" Tempo=\"" + n + "\" Quantize=\"1/16\" Time-Signature=\"4/4\" Chord=\"Em7\""
                                " Measures=\"2\"" + padding + " Author=\"Second\" Tempo=\"999\" Measures=\"8\"";
        // Padding to three digits makes name order equal number order, so entry i of the list is
        // file i; this holds for counts up to 1000.
        const auto file = PresetTree::write (tree.folder ("riffs/r" + n.paddedLeft ('0', 3) + ".briff"), attributes, "Riff");
        // These limits keep the test meaningful: the whole file must fit in the head, yet come
        // within 600 bytes of filling it. Changing the padding, the attributes or the head size
        // means adjusting them together.
        ASSERT_LT (file.getSize(), ZnPresetManager::metadataHeadBytes);
        ASSERT_GT (file.getSize(), ZnPresetManager::metadataHeadBytes - 600);
    }

    ZnPresetManager library (nullptr, "Me", "Riffbox", "*.briff", Riff, tree.info);
    ASSERT_EQ (library.presets.size(), (size_t) count);
    for (int i = 0; i < count; ++i)
    {
        const auto& p = library.presets[(size_t) i];
        EXPECT_EQ (p.name, "r" + juce::String (i).paddedLeft ('0', 3));
        EXPECT_EQ (p.author, "Ann " + juce::String (i)) << i;
        // A match that ignored letter case would give 1 from "tempo", and taking the last
        // occurrence would give 999.
        EXPECT_EQ (p.tempo, i) << i;
        EXPECT_EQ (p.measures, 2u) << i;
        EXPECT_EQ (p.category, "Funk") << i;
        EXPECT_EQ (p.rating, 3.0f) << i;
        EXPECT_EQ (p.key, "E") << i;
        EXPECT_EQ (p.type, "Groove") << i;
        EXPECT_EQ (p.quantize, "1/16") << i;
        EXPECT_EQ (p.timeSignature, "4/4") << i;
        EXPECT_EQ (p.chord, "Em7") << i;
    }
}
