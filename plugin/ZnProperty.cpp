/*
 * Reads and writes single settings in plist files, where a dictionary lists each key element
 * followed by its value element. Reading and writing take the same path: build the file name,
 * parse the file, find the dictionary, find the key, then step to the next sibling. A read reports
 * failure as a marker text in its result, while a write that can't find a file or dictionary gives
 * up silently.
 */
#include "plugin/ZnProperty.h"

#include "engine/ZnSafeXml.h"
#include "plugin/LocalAppInfo.h"

#include <iostream>
#include <mutex>

namespace
{
std::mutex& writerLock()
{
    // Built on first use, which C++ makes thread-safe, so it is ready even for a caller that runs
    // during static initialisation.
    static std::mutex lock;
    return lock;
}

/** The root itself when it is a "dict", else its first "dict" child. */
juce::XmlElement* findDictionary (juce::XmlElement& root)
{
    if (root.getTagName().equalsIgnoreCase ("dict"))
        return &root;
    for (auto* child : root.getChildIterator())
        if (child->getTagName().equalsIgnoreCase ("dict"))
            return child;
    return nullptr;
}

/** The first child whose whole text equals key, or nullptr. */
juce::XmlElement* findKeyElement (juce::XmlElement& dict, const juce::String& key)
{
    for (auto* child : dict.getChildIterator())
        if (child->getAllSubText() == key)
            return child;
    return nullptr;
}

bool isFile (const juce::File& file)
{
    // settingsFile returns a File with an empty path when it can't build an absolute one; that
    // counts as no file here.
    return file.getFullPathName().isNotEmpty() && file.existsAsFile();
}
} // namespace

juce::File ZnProperty::settingsFile (const juce::String& makerFolder, const juce::String& section,
                                     const juce::String& product)
{
    // An extension product shares its base product's folder but keeps its full name in the file
    // name: "Abc_ext" with section "info" gives Abc/Configs/var.edivuzovud.Abc_ext.info.plist.
    auto productFolder = product;
    if (product.containsIgnoreCase ("_ext"))
        productFolder = product.upToFirstOccurrenceOf ("_", false, false);

    const auto path = makerFolder + "/" + productFolder + "/Configs/var.edivuzovud." + product + "." + section + ".plist";
    if (! juce::File::isAbsolutePath (path))
        return {};
    return juce::File (path);
}

// fileNotFound means there is no such file; an unparsable file, no dictionary, no key and a key
// without a value all give keyNotFound. Both come back as ordinary strings, so a caller has to
// compare the text to tell them from a value.
juce::var ZnProperty::readKeyIn (const juce::String& makerFolder, const juce::String& section,
                                 const juce::String& product, const juce::String& key)
{
    const auto file = settingsFile (makerFolder, section, product);
    if (! isFile (file))
        return juce::String (fileNotFound);

    auto root = znParseUntrustedXmlFile (file);
    if (root == nullptr)
        return juce::String (keyNotFound);

    auto* dict = findDictionary (*root);
    if (dict == nullptr)
        return juce::String (keyNotFound);

    auto* keyElement = findKeyElement (*dict, key);
    if (keyElement == nullptr)
        return juce::String (keyNotFound);

    // A key that is the dictionary's last child has no value.
    auto* valueElement = keyElement->getNextElement();
    if (valueElement == nullptr)
        return juce::String (keyNotFound);

    return valueElement->getAllSubText();
}

void ZnProperty::setKeyIn (const juce::String& makerFolder, const juce::String& section,
                           const juce::String& product, const juce::String& key, const juce::String& value)
{
    // Held from parsing to writing: otherwise two writers could both load the old file, and the
    // later write would undo the earlier one's change.
    const std::lock_guard<std::mutex> guard (writerLock());

    const auto file = settingsFile (makerFolder, section, product);
    if (! isFile (file))
        return;

    auto root = znParseUntrustedXmlFile (file);
    if (root == nullptr)
        return;

    auto* dict = findDictionary (*root);
    if (dict == nullptr)
        return;

    if (auto* keyElement = findKeyElement (*dict, key))
    {
        // Changes the content and leaves the element's tag alone, so <integer>5</integer> set to
        // "7" becomes <integer>7</integer>.
        if (auto* valueElement = keyElement->getNextElement())
        {
            auto* only = valueElement->getFirstChildElement();
            if (only != nullptr && only->isTextElement() && only->getNextElement() == nullptr)
            {
                only->setText (value);
            }
            else
            {
                // Empty, or holding more than one text: the value is plain text.
                valueElement->deleteAllChildElements();
                valueElement->addTextElement (value);
            }
        }
        else
        {
            // The key ended the dictionary without a value: give it one, so
            // that the next read of this key finds it.
            dict->createNewChildElement ("string")->addTextElement (value);
        }
    }
    else
    {
        // The key has to be added before its value, since a lookup takes the element right after
        // the key.
        dict->createNewChildElement ("key")->addTextElement (key);
        dict->createNewChildElement ("string")->addTextElement (value);
    }

    // A failed write is only logged; the caller gets no sign of it, and the file has to be read
    // again to know.
    if (! root->writeTo (file, {}))
        std::cerr << "ZnProperty: could not write " << file.getFullPathName() << " (" << key << ")" << std::endl;
}

juce::var ZnProperty::readKey (const juce::String& section, const juce::String& product, const juce::String& key)
{
    return readKeyIn (LocalAppInfo::getInstance().getZnPath(), section, product, key);
}

void ZnProperty::setKey (const juce::String& section, const juce::String& product,
                         const juce::String& key, const juce::String& value)
{
    setKeyIn (LocalAppInfo::getInstance().getZnPath(), section, product, key, value);
}
