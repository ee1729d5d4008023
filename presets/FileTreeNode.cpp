/*
 * Searches a preset folder tree by name and supplies the orderings it is sorted with. Lookups use
 * binary search, so each folder list must already be in compDirectories order; findNode repeats
 * that search for one path component per level. The path test at the end compares text alone and
 * touches no file.
 */
#include "presets/FileTreeNode.h"

#include <algorithm>

namespace
{
/** The first index in folders whose name is not less than name (ignoring
    case), then the exact-case match among the names equal ignoring case,
    else the first of them; -1 when none is equal ignoring case. */
int findInSorted (const std::vector<FileTreeNode>& folders, const juce::String& name)
{
    // Names equal ignoring case sit side by side in this order. With "Bass", "bass", "Lead", a
    // search for "bass" lands on index 0 and the loop below moves on to 1, while "BASS" has no
    // exact match and stays at 0.
    const auto first = std::lower_bound (folders.begin(), folders.end(), name,
                                         [] (const FileTreeNode& node, const juce::String& n)
                                         { return node.name.compareIgnoreCase (n) < 0; });
    if (first == folders.end() || ! first->name.equalsIgnoreCase (name))
        return -1;
    for (auto it = first; it != folders.end() && it->name.equalsIgnoreCase (name); ++it)
        if (it->name == name)
            return (int) std::distance (folders.begin(), it);
    return (int) std::distance (folders.begin(), first);
}
} // namespace

void FileTreeNode::clear()
{
    files.clear();
    for (auto& folder : folders)
        folder.clear();
}

int FileTreeNode::findFolder (const juce::String& folderName) const
{
    return findInSorted (folders, folderName);
}

std::pair<int, FileTreeNode*> FileTreeNode::findNode (const juce::String& relativePath)
{
    const int slash = relativePath.indexOfChar ('/');
    // No slash (-1) or a leading one (0) makes the whole text a single folder name. "Rock/Lead"
    // has its slash at 4, so "Rock" is found here and "Lead" is searched for inside it.
    if (slash < 1)
    {
        const int index = findInSorted (folders, relativePath);
        return index < 0 ? std::pair<int, FileTreeNode*> { -1, nullptr }
                         : std::pair<int, FileTreeNode*> { index, &folders[(size_t) index] };
    }
    const int index = findInSorted (folders, relativePath.substring (0, slash));
    if (index < 0)
        return { -1, nullptr };
    return folders[(size_t) index].findNode (relativePath.substring (slash + 1));
}

bool compFiles (const PresetInfo& a, const PresetInfo& b)
{
    return a.name.compareIgnoreCase (b.name) < 0;
}

bool compDirectories (const FileTreeNode& a, const FileTreeNode& b)
{
    return a.name.compareIgnoreCase (b.name) < 0;
}

bool isDirectoryInDirectory (const juce::String& inner, const juce::String& outer)
{
    // The added "/" keeps whole components apart, and the length test excludes outer itself when
    // written with a trailing slash.
    const auto prefix = outer.endsWithChar ('/') ? outer : outer + "/";
    return inner.length() > prefix.length() && inner.startsWithIgnoreCase (prefix);
}
