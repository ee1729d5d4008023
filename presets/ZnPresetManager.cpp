/*
 * Keeps one kind of preset library in two forms: a folder tree for lookups by path, and a flat
 * list whose indexes serve as the selection. The constructor finds the folder in the settings, or
 * falls back to a default and stores it, then builds both forms. The flat list is copied from the
 * tree, so it must be refilled after each tree rebuild, and the selection then restored by path
 * because indexes may shift. Selecting an entry copies its details into presetTemplate and sets
 * currentFolder_.
 */
#include "presets/ZnPresetManager.h"

#include "foundation/LocalAppInfo.h"
#include "foundation/ZnProperty.h"
#include "foundation/ZnVocabulary.h"

namespace
{
/** The extensions of a wildcard list: for each ";"-separated pattern, the
    text after its first "." (empty when it holds none). */
juce::StringArray extensionsOf (const juce::String& wildcard)
{
    juce::StringArray result;
    auto rest = wildcard;
    // "*.xml;*.txt" gives "xml" and "txt", and a bare "*" gives an empty extension. A trailing ";"
    // adds no entry, because the rest is then empty and the loop ends.
    while (rest.isNotEmpty())
    {
        const int semicolon = rest.indexOfChar (';');
        const auto pattern = semicolon < 0 ? rest : rest.substring (0, semicolon);
        const int dot = pattern.indexOfChar ('.');
        result.add (dot < 0 ? juce::String() : pattern.substring (dot + 1));
        if (semicolon < 0)
            break;
        rest = rest.substring (semicolon + 1);
    }
    return result;
}

/** The kind's folder when its settings key holds nothing usable. */
juce::String defaultFolderFor (PresetType kind, const ZnAppInfo& info)
{
    switch (kind)
    {
        case Global:     return info.getRootPath() + "/" + "Presets";
        case Compressor: return info.getZnPath() + "/" + "FX" + "/" + "Compressor";
        case Echo:       return info.getZnPath() + "/" + "FX" + "/" + "Echo";
        case EQ:         return info.getZnPath() + "/" + "FX" + "/" + "EQ";
        case Reverb:     return info.getZnPath() + "/" + "FX" + "/" + "Reverb";
        case Tune:       return info.getTunePath();
        case Chord:      return info.getChordPath();
        case Pattern:    return info.getPatternPath();
        case Riff:       return info.getRiffPath();
        default:         return {};
    }
}

bool hasDefaultFolder (PresetType kind)
{
    return kind != FXRack && kind != Amp;
}
} // namespace

const std::unordered_map<int, juce::String> ZnPresetManager::presetPathMap_ {
    { Global, "GlobalPath" }, { Compressor, "CompPath" }, { Echo, "EchoPath" }, { EQ, "EQPath" },
    { Reverb, "ReverbPath" }, { Tune, "TunePath" }, { Chord, "ChordPath" }, { Pattern, "PatternPath" },
    { Riff, "RiffPath" }, { Amp, "AmpPath" }
};

ZnPresetManager::ZnPresetManager (ZnParameterList* list, const juce::String& authorName,
                                  const juce::String& word, const juce::String& wildcardList, PresetType presetKind)
    : ZnPresetManager (list, authorName, word, wildcardList, presetKind, LocalAppInfo::getInstance())
{
}

ZnPresetManager::ZnPresetManager (ZnParameterList* list, const juce::String& authorName,
                                  const juce::String& word, const juce::String& wildcardList, PresetType presetKind,
                                  const ZnAppInfo& info)
    : paramList (list), folderWord (word), wildcard (wildcardList), extensions (extensionsOf (wildcardList)),
      kind (presetKind), author (authorName)
{
    juce::String folder;
    const auto key = presetPathMap_.find ((int) kind);
    // A kind without an entry in the map, such as FXRack, keeps an empty folder, so build() scans
    // nothing and only fills the template.
    if (key != presetPathMap_.end())
    {
        const juce::String maker (info.getZnPath()), product (info.getAppName());
        folder = ZnProperty::readKeyIn (maker, "info", product, key->second).toString();
        if (folder.isEmpty() || folder.equalsIgnoreCase (ZnProperty::fileNotFound)
            || folder.equalsIgnoreCase (ZnProperty::keyNotFound))
        {
            if (hasDefaultFolder (kind))
                folder = defaultFolderFor (kind, info);
            // Stored back so that the settings name the folder in use and the next start reads it
            // from there.
            ZnProperty::setKeyIn (maker, "info", product, key->second, folder);
        }
    }
    build (folder);
}

ZnPresetManager::~ZnPresetManager() = default;

void ZnPresetManager::build (const juce::String& folderRead)
{
    // One spelling per folder: entries and messages join names with a single "/".
    const auto folder = folderRead.length() > 1 ? folderRead.trimCharactersAtEnd ("/") : folderRead;
    if (folder.isNotEmpty())
    {
        fillTreeNode (root, folder, false);
        refreshPresetList();
    }
    presetTemplate.name = "Preset";
    presetTemplate.type = "Lead";
    presetTemplate.dist = "Clean";
    // For an empty wildcard list, extensions[0] is an empty string rather than an out-of-range
    // access, since juce::StringArray checks its index.
    presetTemplate.path = root.path + "/" + "Preset." + extensions[0];
    presetTemplate.category = CATEGORIES[0];
    presetTemplate.author = author;
    currentFolder_ = root.path;
}

void ZnPresetManager::refreshContent()
{
    // Taken before the rebuild, while the index still fits the list. If a new file sorts ahead of
    // the selected one at index 3, that preset moves to 4, and only its path finds it again.
    const auto current = getCurrentPresetInfo().path;
    fillTreeNode (root, root.path, false);
    refreshPresetList();
    reselect (current);
}

void ZnPresetManager::refreshPresetList()
{
    presets.clear();
    fillPresetList (root);
}

void ZnPresetManager::fillPresetList (const FileTreeNode& node)
{
    // A folder's own files come before those of its sub-folders. With A and B in the root and C in
    // a sub-folder, the indexes are 0, 1 and 2, which is also the order next and previous step
    // through.
    presets.insert (presets.end(), node.files.begin(), node.files.end());
    for (const auto& folder : node.folders)
        fillPresetList (folder);
}

bool ZnPresetManager::isWantedFile (const juce::File& file) const
{
    if (extensions.isEmpty())
        return true;
    const auto name = file.getFileName();
    const int dot = name.lastIndexOfChar ('.');
    // A name without a dot has an empty extension and so matches only a pattern that gave an empty
    // one, such as "*".
    const auto extension = dot < 0 ? juce::String() : name.substring (dot + 1);
    for (const auto& wanted : extensions)
        if (extension.equalsIgnoreCase (wanted))
            return true;
    return false;
}

void ZnPresetManager::copyToTemplate (const PresetInfo& entry)
{
    presetTemplate.author = entry.author;
    presetTemplate.name = entry.name;
    presetTemplate.path = entry.path;
    presetTemplate.category = entry.category;
    // Other kinds keep the type and sound style that build() put in the template.
    if (kind == Global)
    {
        presetTemplate.dist = entry.dist;
        presetTemplate.type = entry.type;
    }
    currentFolder_ = entry.path.upToLastOccurrenceOf ("/", false, false);
}

void ZnPresetManager::usePreset (int index, bool)
{
    if (index < 0 || index == currentIndex)
        return;
    // An index past the end is still stored, but copies nothing and sends no message;
    // getCurrentPresetInfo() then returns an empty entry. Choosing the current index again does
    // nothing at all.
    currentIndex = index;
    if (index >= (int) presets.size())
        return;
    copyToTemplate (presets[(size_t) index]);
    sendActionMessage ("0");
}

void ZnPresetManager::usePreset (const juce::String& path, bool notify)
{
    for (size_t i = 0; i < presets.size(); ++i)
    {
        // Unlike the index form, this one also acts when the match is already selected, copying it
        // again. When no path matches, the selection stays as it was.
        if (! presets[i].path.equalsIgnoreCase (path))
            continue;
        currentIndex = (int) i;
        copyToTemplate (presets[i]);
        if (notify)
            sendActionMessage ("0");
        return;
    }
}

void ZnPresetManager::reselect (const juce::String& path)
{
    // Cleared first because the search by path leaves the index alone when it finds nothing; a
    // preset that has gone thus ends as no selection. The template keeps its earlier values in
    // that case.
    currentIndex = -1;
    if (path.isNotEmpty())
        usePreset (path, false);
}

PresetInfo ZnPresetManager::getCurrentPresetInfo() const
{
    if (currentIndex < 0 || currentIndex >= (int) presets.size())
        return {};
    return presets[(size_t) currentIndex];
}

std::pair<int, juce::String> ZnPresetManager::getNextPreset() const
{
    const int n = (int) presets.size();
    if (n == 0)
        return { -1, {} };
    // With three presets, index 2 steps to 3 and wraps to 0, and no selection (-1) also gives 0.
    // The result is only reported; the caller selects it.
    int i = currentIndex + 1;
    if (i >= n || currentIndex < -1)
        i = 0;
    return { i, presets[(size_t) i].path };
}

std::pair<int, juce::String> ZnPresetManager::getPrevPreset() const
{
    const int n = (int) presets.size();
    if (n == 0)
        return { -1, {} };
    int i;
    // With three presets, 0 and -1 wrap to 2, and a stored index of 3, just past the end, steps
    // back to 2. Anything larger restarts at 0.
    if (currentIndex > n)
        i = 0;
    else if (currentIndex <= 0)
        i = n - 1;
    else
        i = currentIndex - 1;
    return { i, presets[(size_t) i].path };
}

bool ZnPresetManager::relativeToRoot (const juce::String& path, juce::String& relative) const
{
    if (root.path.isEmpty())
        return false;
    if (path.equalsIgnoreCase (root.path))
    {
        relative = {};
        return true;
    }
    if (! isDirectoryInDirectory (path, root.path))
        return false;
    // One more character is dropped for the separator unless the root already ends with it: root
    // "/P" and path "/P/Bass/Slap" give "Bass/Slap". relative is already set when the component
    // check below fails, so use it only after a true result.
    relative = path.substring (root.path.length() + (root.path.endsWithChar ('/') ? 0 : 1));
    // A path is taken literally: "." or ".." components would leave the folder.
    for (const auto& part : juce::StringArray::fromTokens (relative, "/", {}))
        if (part == "." || part == "..")
            return false;
    return true;
}

std::pair<int, FileTreeNode*> ZnPresetManager::findTreeNode (const juce::String& folderPath)
{
    juce::String relative;
    if (! relativeToRoot (folderPath, relative))
        return { -1, nullptr };
    // The root sits in no parent's list, so its 0 is not a position in one; tell success by the
    // pointer, which is null on failure.
    if (relative.isEmpty())
        return { 0, &root };
    return root.findNode (relative);
}

std::vector<PresetInfo> ZnPresetManager::getPresets (const juce::String& folderPath)
{
    const auto found = findTreeNode (folderPath);
    // Returns a copy of the files directly in that folder, without those of its sub-folders, so
    // the result outlives a later rebuild of the tree. An unknown folder and one without files
    // both give an empty list.
    return found.second != nullptr ? found.second->files : std::vector<PresetInfo>();
}
