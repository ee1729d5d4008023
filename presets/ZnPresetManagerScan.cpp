// Folder scans and the metadata reader of the preset library.
#include "presets/ZnPresetManager.h"

#include "foundation/ZnSafeXml.h"
#include "foundation/ZnUtility.h"
#include "foundation/LocalAppInfo.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits.h>
#include <sys/stat.h>

namespace
{
/** True for an absolute path without "." or ".." components. */
bool isPlainRootedPath (const juce::String& path)
{
    if (! path.startsWithChar ('/'))
        return false;
    for (const auto& part : juce::StringArray::fromTokens (path, "/", {}))
        if (part == "." || part == "..")
            return false;
    return true;
}

/** The canonical form of an existing folder (symbolic links resolved), or "". */
std::string canonicalFolder (const juce::String& path)
{
    char resolved[PATH_MAX];
    if (realpath (path.toRawUTF8(), resolved) == nullptr)
        return {};
    return resolved;
}

bool matchesWildcard (const juce::String& fileName, const juce::String& wildcardList)
{
    if (wildcardList.isEmpty())
        return true;
    for (const auto& pattern : juce::StringArray::fromTokens (wildcardList, ";", {}))
        if (pattern.isNotEmpty() && fileName.matchesWildcard (pattern, true))
            return true;
    return false;
}

/** The root element's start tag from the first bytes of a regular file, or
    null. The head is decoded as the preset and riff loaders decode the whole
    file (a byte-order mark skipped, a file that is not UTF-8 read as
    Windows-1252) and checked as they check it, so that a file is listed
    under the attributes it loads with, and a file they refuse for what the
    head holds is not listed. */
std::unique_ptr<juce::XmlElement> readRootStartTag (const juce::File& file)
{
    struct stat info;
    if (stat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return nullptr;
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return nullptr;
    juce::HeapBlock<char> head ((size_t) ZnPresetManager::metadataHeadBytes);
    const int got = in.read (head.get(), ZnPresetManager::metadataHeadBytes);
    if (got <= 0)
        return nullptr;
    return znParseUntrustedXmlFileHead (head.get(), (size_t) got, ! in.isExhausted());
}

/** The root attributes the metadata reader takes, each the first occurrence
    of its exact name. */
class RootAttributes
{
public:
    /** Takes the attributes out of element, in one pass (looking each
        wanted name up in the framework's list would walk a start tag of many
        attributes for every name); element ends without attributes. */
    explicit RootAttributes (juce::XmlElement& element)
    {
        znTakeAttributes (element, [this] (const juce::String& name, const juce::String& value)
        {
            for (size_t k = 0; k < std::size (names); ++k)
                if (! present[k] && name == names[k])
                {
                    present[k] = true;
                    values[k] = value;
                    return;
                }
        });
    }

    /** The value of name, "" when missing. */
    juce::String text (const char* name) const
    {
        const auto k = indexOf (name);
        return present[k] ? values[k] : juce::String();
    }

    /** The value of name read as a leading integer; missing when absent. */
    int number (const char* name, int missing) const
    {
        const auto k = indexOf (name);
        return present[k] ? ZnUtility::leadingInteger (values[k]) : missing;
    }

private:
    static constexpr const char* names[] { "Author", "Category", "Rating", "Key", "Type", "Tempo",
                                           "Quantize", "Time-Signature", "Chord", "Measures" };

    static size_t indexOf (const char* name)
    {
        for (size_t k = 0; k < std::size (names); ++k)
            if (std::strcmp (names[k], name) == 0)
                return k;
        jassertfalse;   // a name the reader does not take
        return 0;
    }

    bool present[std::size (names)] {};
    juce::String values[std::size (names)];
};
} // namespace

void ZnPresetManager::fillTreeNode (FileTreeNode& node, const juce::String& folderPath, bool filesOnly)
{
    std::set<std::string> visited;
    scanFolder (node, folderPath, filesOnly, 0, visited);
}

bool ZnPresetManager::scanFolder (FileTreeNode& node, const juce::String& folderPath, bool filesOnly, int depth,
                                  std::set<std::string>& visited)
{
    node.name = folderPath.fromLastOccurrenceOf ("/", false, false);
    node.path = folderPath;
    node.files.clear();

    const bool usable = folderPath.isNotEmpty() && isPlainRootedPath (folderPath)
                        && juce::File (folderPath).isDirectory();
    const auto canonical = usable ? canonicalFolder (folderPath) : std::string();
    if (canonical.empty() || ! visited.insert (canonical).second)
    {
        node.files.clear();
        node.folders.clear();
        return false;
    }

    const juce::File folder (folderPath);
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        const auto file = entry.getFile();
        if (! matchesWildcard (file.getFileName(), wildcard))
            continue;
        PresetInfo info;
        info.path = folderPath + "/" + file.getFileName();
        info.name = file.getFileNameWithoutExtension();
        updatePresetInfo (info, file);
        if (info.valid)
            node.files.push_back (std::move (info));
    }
    std::stable_sort (node.files.begin(), node.files.end(), compFiles);

    if (filesOnly)
        return true;
    node.folders.clear();
    if (depth >= maxScanDepth)
        return true;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findDirectories))
    {
        FileTreeNode child;
        if (scanFolder (child, folderPath + "/" + entry.getFile().getFileName(), false, depth + 1, visited))
            node.folders.push_back (std::move (child));
    }
    std::stable_sort (node.folders.begin(), node.folders.end(), compDirectories);
    return true;
}

void ZnPresetManager::updatePresetInfo (PresetInfo& info, const juce::File& file)
{
    info.modTime = 0;
    struct stat status;
    if (file != juce::File() && stat (file.getFullPathName().toRawUTF8(), &status) == 0)
        info.modTime = (int64_t) status.st_mtim.tv_sec * 1000 + (int64_t) (status.st_mtim.tv_nsec / 1000000);

    const auto element = readRootStartTag (file);
    if (element == nullptr)
        return;
    const RootAttributes attributes (*element);

    info.author = attributes.text ("Author");
    info.category = attributes.text ("Category");
    info.rating = (float) std::max (0, attributes.number ("Rating", 0));
    info.valid = true;

    const auto name = file.getFileName();
    const int dot = name.lastIndexOfChar ('.');
    const auto extension = dot < 0 ? juce::String() : name.substring (dot + 1);
    if (extension.equalsIgnoreCase ("briff"))
    {
        info.key = attributes.text ("Key");
        info.type = attributes.text ("Type");
        info.tempo = attributes.number ("Tempo", 60);
        info.quantize = attributes.text ("Quantize");
        info.timeSignature = attributes.text ("Time-Signature");
        info.chord = attributes.text ("Chord");
        info.measures = (uint32_t) attributes.number ("Measures", 1);
    }
    else if (extension.equalsIgnoreCase (juce::String (LocalAppInfo::getInstance().getAppName()) + "state"))
    {
        info.type = attributes.text ("Type");
    }
}
