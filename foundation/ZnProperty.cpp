#include "foundation/ZnProperty.h"

#include "foundation/ZnSafeXml.h"
#include "foundation/LocalAppInfo.h"

#include <iostream>
#include <mutex>

namespace
{
std::mutex& writerLock()
{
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

bool isKeyElement (const juce::XmlElement* element)
{
    return element != nullptr && element->hasTagName ("key");
}

/** The first "key" child whose whole text equals key, or nullptr. Only key
    elements are compared, so a value whose text happens to equal another
    key's name is never taken for that key. */
juce::XmlElement* findKeyElement (juce::XmlElement& dict, const juce::String& key)
{
    for (auto* child : dict.getChildIterator())
        if (isKeyElement (child) && child->getAllSubText() == key)
            return child;
    return nullptr;
}

/** The value element of a key: the next element, unless that is another key
    (or there is none), in which case the key has no value. */
juce::XmlElement* valueOf (juce::XmlElement& keyElement)
{
    auto* next = keyElement.getNextElement();
    return isKeyElement (next) ? nullptr : next;
}

bool isFile (const juce::File& file)
{
    return file.getFullPathName().isNotEmpty() && file.existsAsFile();
}
} // namespace

juce::File ZnProperty::settingsFile (const juce::String& makerFolder, const juce::String& section,
                                     const juce::String& product)
{
    auto productFolder = product;
    if (product.containsIgnoreCase ("_ext"))
        productFolder = product.upToFirstOccurrenceOf ("_", false, false);

    const auto path = makerFolder + "/" + productFolder + "/Configs/var.edivuzovud." + product + "." + section + ".plist";
    if (! juce::File::isAbsolutePath (path))
        return {};
    return juce::File (path);
}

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

    auto* valueElement = valueOf (*keyElement);
    if (valueElement == nullptr)
        return juce::String (keyNotFound);

    return valueElement->getAllSubText();
}

void ZnProperty::setKeyIn (const juce::String& makerFolder, const juce::String& section,
                           const juce::String& product, const juce::String& key, const juce::String& value)
{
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
        if (auto* valueElement = valueOf (*keyElement))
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
            // The key has no value of its own: give it one right after it,
            // so that the next read of this key finds it.
            int index = 0;
            for (auto* child = dict->getFirstChildElement(); child != keyElement; child = child->getNextElement())
                ++index;
            auto* newValue = new juce::XmlElement ("string");
            newValue->addTextElement (value);
            dict->insertChildElement (newValue, index + 1);
        }
    }
    else
    {
        dict->createNewChildElement ("key")->addTextElement (key);
        dict->createNewChildElement ("string")->addTextElement (value);
    }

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
