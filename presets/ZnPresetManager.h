#pragma once

#include "presets/FileTreeNode.h"
#include "presets/PresetInfo.h"
#include "presets/PresetType.h"

#include <juce_events/juce_events.h>

#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class ZnParameterList;
class ZnAppInfo;

/** The preset library of one preset kind: the files below the kind's folder
    that match the wildcard list, as a folder tree (root) and as one flat
    list in tree order (presets), with the current preset, stepping with
    wrap-around, the template a save dialog offers, registration of newly
    written files and moving files between folders.

    It tells its listeners (the kind's browser body) what changed by short
    action messages, delivered later on the message thread:
      "0"            the current preset changed            (usePreset)
      "1:" + file    a new entry was added                  (fileCreated)
      "3:" + file    an existing entry was read again       (fileCreated)
      "4:" + folder  the contents of that folder changed    (moveFiles)
      "5:" + folder  that folder and its subtree were added (fileCreated)

    Threads: everything runs on the message thread (the message manager must
    exist before a library is built); no lock is taken. The parameter list
    owns its libraries; a listener unregisters before it is destroyed.
    Files are never deleted or overwritten here except by a move the caller
    confirmed, which replaces the target by a rename. Folder scans skip
    folders already visited (symbolic-link loops) and stop maxScanDepth
    levels below the kind's folder. */
class ZnPresetManager : public juce::ActionBroadcaster
{
public:
    /** Levels of sub-folders scanned below a library's folder. */
    static constexpr int maxScanDepth = 24;
    /** Bytes of a file that the metadata reader looks at. */
    static constexpr int metadataHeadBytes = 8192;
    /** Folder settings key of each kind (section "info"); kind 5 has none. */
    static const std::unordered_map<int, juce::String> presetPathMap_;

    /** Builds the library of kind and scans its folder: the folder is read
        from the settings key of the kind (section "info", product
        LocalAppInfo's code); a missing value ("KeyNotFound", "FileNotFound",
        empty; any letter case) is replaced by the kind's default folder,
        which is written back. list (not owned) may be null when no global
        preset is ever loaded. */
    ZnPresetManager (ZnParameterList* list, const juce::String& author, const juce::String& folderWord,
                     const juce::String& wildcard, PresetType kind);

    /** The same with the folders, product code and settings files of info
        (the settings files of its maker folder). info is used only here. */
    ZnPresetManager (ZnParameterList* list, const juce::String& author, const juce::String& folderWord,
                     const juce::String& wildcard, PresetType kind, const ZnAppInfo& info);

    ~ZnPresetManager() override;

    /** Rescans the whole tree from the root's path, rebuilds presets and
        finds the current preset again by its path, without a message. */
    void refreshContent();

    /** Rebuilds presets from the tree in pre-order: a folder's own files,
        then each sub-folder's subtree in order. currentIndex is not touched. */
    void refreshPresetList();

    /** Scans folderPath into node: its name and path, its wanted files (with
        metadata; files whose root element cannot be read are left out) and,
        unless filesOnly, its sub-folders recursively. A missing folder, a
        path that is not absolute or holds "." or ".." components gives an
        empty node. */
    void fillTreeNode (FileTreeNode& node, const juce::String& folderPath, bool filesOnly);

    /** Appends node's subtree to presets in pre-order. */
    void fillPresetList (const FileTreeNode& node);

    /** True when extensions is empty or the file's extension (after the last
        ".") equals one of them ignoring case. */
    bool isWantedFile (const juce::File& file) const;

    /** Fills info from file: modTime always (0 when the file cannot be
        examined); from the root element's start tag within the first
        metadataHeadBytes bytes: author, category, rating and valid, and for
        ".briff" files key, type, tempo, quantize, timeSignature, chord and
        measures, for the global extension type. Those bytes are decoded and
        checked as the preset and riff loaders read the whole file; a file
        they would refuse for what those bytes hold, like a file without a
        root start tag there, changes only modTime. Reads no library state. */
    static void updatePresetInfo (PresetInfo& info, const juce::File& file);

    /** Makes entry index current: nothing for a negative index or the current
        one; an index at or beyond the list's size is stored but copies
        nothing and sends nothing; otherwise the entry's author, name, path and
        category (for global presets also dist and type) go into presetTemplate
        and "0" is sent. The flag is not consulted. */
    void usePreset (int index, bool notify);

    /** Makes the entry whose path equals path (ignoring case) current and
        copies it into presetTemplate as above; sends "0" when notify. A path
        that is not listed changes nothing. */
    void usePreset (const juce::String& path, bool notify);

    /** A copy of the current entry; an empty one when there is none. */
    PresetInfo getCurrentPresetInfo() const;

    /** The entry after / before the current one, wrapping round: its index
        and path, or -1 and "" for an empty library. The current preset is
        not changed. */
    std::pair<int, juce::String> getNextPreset() const;
    std::pair<int, juce::String> getPrevPreset() const;

    /** The node of a folder of the tree by its full path (ignoring case): 0
        and root for the root's own path, the index in its parent's folders
        for a folder below it, -1 and null for any path not below the root.
        The node stays valid until the tree changes. */
    std::pair<int, FileTreeNode*> findTreeNode (const juce::String& folderPath);

    /** A copy of one folder's files; empty when the folder is not in the tree. */
    std::vector<PresetInfo> getPresets (const juce::String& folderPath);

    /** Registers a file that a save dialog has just written. Files of another
        extension and files outside the kind's folder are ignored. An entry
        already listed is read again ("3:"); a new file in a known folder is
        added ("1:"); a file in folders not in the tree yet adds the upper new
        folder with its whole subtree ("5:", no "1:"). The current preset is
        then found again by its path, silently. */
    void fileCreated (const juce::File& file);

    /** Moves existing files (folders and missing paths are skipped) into
        destFolder, keeping their names. A file whose name is already taken at
        the destination is not moved unless replaceConfirmed: then it replaces
        the target by a rename, never by deleting the target first. A move
        that fails leaves the source (and any target) as they were. Then reads
        the destination's files again, and each source folder's files when it
        is in the tree, and sends "4:" + destFolder followed by "4:" + each
        source folder once, in ascending order. The current preset follows a
        moved file. Returns the files left where they were because of a
        same-named target. */
    juce::StringArray moveFiles (const juce::StringArray& paths, const juce::String& destFolder,
                                 bool replaceConfirmed = false);

    /** The parameter list that owns the library (not owned; null when no
        global preset is ever loaded). The library never uses it: global
        presets are applied to it by XRDPresetBinding::loadGlobalPreset. */
    ZnParameterList* paramList;
    juce::String folderWord;
    int currentIndex = -1;
    PresetInfo presetTemplate;
    FileTreeNode root;
    juce::String wildcard;
    juce::StringArray extensions;
    std::vector<PresetInfo> presets;
    PresetType kind;
    juce::String author;

    /** The names the plug-in state uses: the current preset name is the
        template's name, the author shown for new presets the template's
        author, the default author the author given at construction. */
    juce::String& currentPresetName_ { presetTemplate.name };
    juce::String& author_ { presetTemplate.author };
    juce::String& defaultAuthor_ { author };
    /** The folder of the current preset (the kind's folder until a preset is
        made current); written into the plug-in state. */
    juce::String currentFolder_;

private:
    void build (const juce::String& folder);
    /** False when the folder was not scanned (unusable, or already visited). */
    bool scanFolder (FileTreeNode& node, const juce::String& folderPath, bool filesOnly, int depth,
                     std::set<std::string>& visited);
    void copyToTemplate (const PresetInfo& entry);
    /** currentIndex = the entry with path, or -1; template follows silently. */
    void reselect (const juce::String& path);
    /** The path relative to the root ("" for the root itself), or false when
        path does not lie in the root's folder. */
    bool relativeToRoot (const juce::String& path, juce::String& relative) const;

    JUCE_DECLARE_NON_COPYABLE (ZnPresetManager)
};
