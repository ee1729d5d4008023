#pragma once

#include "presets/PresetInfo.h"

#include <utility>
#include <vector>

/** One folder of a preset library: its listed files and its sub-folders,
    each list sorted by name ignoring case (stable, so names equal ignoring
    case keep the order the folder listing gave them).

    A value type: a copy copies the whole subtree. Nodes are held by value
    in their parent's list, so no node keeps a link to its parent. Message
    thread only, like the library that owns it. */
struct FileTreeNode
{
    juce::String name;                    // last component of path
    juce::String path;                    // full path, as given to the scan
    std::vector<PresetInfo> files;        // sorted with compFiles
    std::vector<FileTreeNode> folders;    // sorted with compDirectories

    /** Empties the files of this node and of every node below it; folders,
        names and paths stay. */
    void clear();

    /** The descendant folder at a path relative to this node (folder names
        joined by "/", compared ignoring case; an exact-case name wins over a
        sibling that differs only in case). Returns its index in its own
        parent's folders and the node, or -1 and null. The node stays valid
        until the tree changes. */
    std::pair<int, FileTreeNode*> findNode (const juce::String& relativePath);

    /** The index in folders of the sub-folder named name (as findNode), or -1. */
    int findFolder (const juce::String& folderName) const;
};

/** Order of files: by name, ignoring case. */
bool compFiles (const PresetInfo& a, const PresetInfo& b);

/** Order of folders: by name, ignoring case. */
bool compDirectories (const FileTreeNode& a, const FileTreeNode& b);

/** True when inner lies below outer: inner is longer and starts with outer
    followed by "/", ignoring case. A sibling whose name merely starts with
    outer's name ("Bass2" beside "Bass") is not inside it. */
bool isDirectoryInDirectory (const juce::String& inner, const juce::String& outer);
