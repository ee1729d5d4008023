// Files that change under a preset library: newly saved files and moves.
#include "presets/ZnPresetManager.h"

#include "presets/ZnSafeFileMove.h"

#include <algorithm>
#include <set>

namespace
{
/** The index among files of the entry for path (exact path among the names
    equal ignoring case to name), or -1. */
int findListedFile (const std::vector<PresetInfo>& files, const juce::String& name, const juce::String& path)
{
    // The binary search needs files sorted by name ignoring case. It lands on the first equal name
    // and the loop walks the run of equals: names carry no extension, so two files can share one
    // and only the exact path tells them apart.
    auto it = std::lower_bound (files.begin(), files.end(), name,
                                [] (const PresetInfo& entry, const juce::String& n)
                                { return entry.name.compareIgnoreCase (n) < 0; });
    for (; it != files.end() && it->name.equalsIgnoreCase (name); ++it)
        if (it->path == path)
            return (int) std::distance (files.begin(), it);
    return -1;
}
} // namespace

void ZnPresetManager::fileCreated (const juce::File& file)
{
    if (file == juce::File() || ! isWantedFile (file))
        return;
    const auto path = file.getFullPathName();
    const auto folder = path.upToLastOccurrenceOf ("/", false, false);
    juce::String relative;
    if (! relativeToRoot (folder, relative))
        return;   // outside the kind's folder
    // Remembered as a path because the rebuild shifts indices: with entry 4 current, a new file
    // sorted before it makes it entry 5.
    const auto current = getCurrentPresetInfo().path;

    if (auto* node = findTreeNode (folder).second)
    {
        const auto name = file.getFileNameWithoutExtension();
        const int listed = findListedFile (node->files, name, path);
        if (listed >= 0)
        {
            // If the file can't be read now, only modTime changes, so the entry stays listed with
            // its earlier metadata.
            updatePresetInfo (node->files[(size_t) listed], file);
            refreshPresetList();
            reselect (current);
            sendActionMessage ("3:" + path);
            return;
        }
        PresetInfo info;
        info.path = path;
        info.name = name;
        updatePresetInfo (info, file);
        if (! info.valid)
            return;
        node->files.push_back (std::move (info));
        // Restores the order that findListedFile searches by.
        std::stable_sort (node->files.begin(), node->files.end(), compFiles);
        refreshPresetList();
        reselect (current);
        sendActionMessage ("1:" + path);
        return;
    }

    // Folders not in the tree yet: add the upper missing one with its subtree.
    FileTreeNode* parent = &root;
    auto rest = relative;
    juce::String head;
    // Walks down while folders are known. For "A/B/C" with only A in the tree, parent ends at A
    // and head at "B", so B is added and its scan brings in C and the new file.
    for (;;)
    {
        head = rest.upToFirstOccurrenceOf ("/", false, false);
        const int index = parent->findFolder (head);
        if (index < 0 || ! rest.containsChar ('/'))
            break;
        parent = &parent->folders[(size_t) index];
        rest = rest.fromFirstOccurrenceOf ("/", false, false);
    }
    if (head.isEmpty() || parent->findFolder (head) >= 0)
        return;
    FileTreeNode added;
    fillTreeNode (added, parent->path + "/" + head, false);
    // Copied before the move below empties added; the message still needs it.
    const auto addedPath = added.path;
    parent->folders.push_back (std::move (added));
    std::stable_sort (parent->folders.begin(), parent->folders.end(), compDirectories);
    refreshPresetList();
    reselect (current);
    sendActionMessage ("5:" + addedPath);
}

juce::StringArray ZnPresetManager::moveFiles (const juce::StringArray& paths, const juce::String& destFolder,
                                              bool replaceConfirmed)
{
    juce::StringArray clashes;
    auto current = getCurrentPresetInfo().path;
    // When this is false the loop skips every path, yet the rescans and messages below still take
    // place.
    const bool destinationUsable = juce::File::isAbsolutePath (destFolder) && juce::File (destFolder).isDirectory()
                                   && ! juce::StringArray::fromTokens (destFolder, "/", {}).contains ("..");

    for (const auto& path : paths)
    {
        if (path.isEmpty() || ! destinationUsable || ! juce::File::isAbsolutePath (path))
            continue;
        const juce::File source (path);
        if (! source.existsAsFile() || ! isWantedFile (source))
            continue;
        const juce::File target (destFolder + "/" + source.getFileName());
        // Tested before the clash check, so a file dropped on its own folder is not reported as a
        // clash.
        if (target.getFullPathName() == source.getFullPathName())
            continue;
        bool moved = false;
        if (target.exists())
        {
            if (! replaceConfirmed)
            {
                clashes.add (path);
                continue;
            }
            moved = ZnSafeFileMove::replace (source, target);
        }
        else
        {
            // A target that appears after the exists() test is still not overwritten: the move
            // fails, and the path is not added to clashes.
            moved = ZnSafeFileMove::moveNoReplace (source, target);
        }
        // Follows the file to its new path so that reselect can find it after the rescan.
        if (moved && path.equalsIgnoreCase (current))
            current = target.getFullPathName();
    }

    // Reading files only keeps the node's sub-folders as long as the folder can still be scanned.
    if (auto* node = findTreeNode (destFolder).second)
        fillTreeNode (*node, node->path, true);

    // Folders of skipped paths count too. Two files from /p/A and one from /p/B give one rescan
    // and one message for each folder.
    std::set<juce::String> sources;   // ascending, exact comparison
    for (const auto& path : paths)
        sources.insert (path.upToLastOccurrenceOf ("/", false, false));
    for (const auto& folder : sources)
        if (auto* node = findTreeNode (folder).second)
            fillTreeNode (*node, node->path, true);

    // The flat list is rebuilt once, after every affected node has been read again, and before
    // reselect searches it.
    refreshPresetList();
    reselect (current);
    sendActionMessage ("4:" + destFolder);
    for (const auto& folder : sources)
        sendActionMessage ("4:" + folder);
    return clashes;
}
