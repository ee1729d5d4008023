/*
 * Reads, labels and writes preset files as XML, with no knowledge of the parameters behind them.
 * Reading checks the path, parses within a size limit and then checks the root tag, returning null
 * at the first failure. Writing accepts only a plain absolute path in a folder that already
 * exists.
 */
#include "presets/ZnPreset.h"

#include "foundation/ZnSafeXml.h"
#include "foundation/ZnVocabulary.h"

#include <sys/stat.h>

namespace
{
bool isPlainAbsolutePath (const juce::String& path)
{
    if (! juce::File::isAbsolutePath (path))
        return false;
    // Components are compared whole, so a name such as "..old" passes; the empty parts that
    // leading or doubled slashes give pass too.
    for (const auto& part : juce::StringArray::fromTokens (path, "/", {}))
        if (part == "." || part == "..")
            return false;
    return true;
}

bool isRegularFile (const juce::String& path)
{
    struct stat info;
    // stat follows links, so a link to a regular file passes, while folders, pipes and devices do
    // not.
    return stat (path.toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}
} // namespace

bool ZnPreset::rangeOf (PresetType kind, Range& range)
{
    switch (kind)
    {
        case Compressor: range = { "Compressor", 47, 58 }; return true;
        case Echo:       range = { "Delay", 117, 182 }; return true;
        case EQ:         range = { "EQ", 59, 116 }; return true;
        case Reverb:     range = { "Reverb", 183, 192 }; return true;
        default:         return false;
    }
}

bool ZnPreset::isPlainFile (const juce::String& path)
{
    return isPlainAbsolutePath (path) && isRegularFile (path);
}

void ZnPreset::setFXPresetAttributes (juce::XmlElement& root, const juce::String& author, int categoryIndex)
{
    // The index is brought into range before it reaches the CATEGORIES table, so -1 or
    // numCategories selects entry 0.
    if (categoryIndex < 0 || categoryIndex >= numCategories)
        categoryIndex = 0;
    root.setAttribute ("Author", author);
    root.setAttribute ("Category", CATEGORIES[categoryIndex]);
    root.setAttribute ("Rating", 0);
}

void ZnPreset::setGlobalPresetAttributes (juce::XmlElement& state, const juce::String& author,
                                          const juce::String& category, const juce::String& type)
{
    state.setAttribute ("Author", author);
    state.setAttribute ("Category", category);
    state.setAttribute ("Type", type);
    state.setAttribute ("Rating", 0);
}

std::unique_ptr<juce::XmlElement> ZnPreset::readFXPreset (const juce::String& path, PresetType kind)
{
    Range range;
    // The order matters: range is uninitialised until rangeOf succeeds, and its rootName is used
    // after the parse.
    if (! rangeOf (kind, range) || ! isPlainFile (path))
        return nullptr;
    auto root = znParseUntrustedXmlFile (juce::File (path), maxFXPresetBytes);
    if (root == nullptr || ! root->getTagName().equalsIgnoreCase (range.rootName))
        return nullptr;
    return root;
}

std::unique_ptr<juce::XmlElement> ZnPreset::readGlobalPreset (const juce::String& path)
{
    if (! juce::File::isAbsolutePath (path))
        return nullptr;
    auto state = znParseUntrustedXmlFile (juce::File (path), maxGlobalPresetBytes);
    if (state == nullptr || state->getTagName() != "XRD_STATE")   // exactly, as the state reader
        return nullptr;
    return state;
}

bool ZnPreset::writeDocument (const juce::XmlElement& document, const juce::String& path)
{
    if (! isPlainAbsolutePath (path))
        return false;
    const juce::File target (path);
    // The parent folder is not created here; a missing one makes the write fail before any file is
    // touched.
    if (target.isDirectory() || ! target.getParentDirectory().isDirectory())
        return false;
    return document.writeTo (target);
}
