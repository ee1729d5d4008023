#include "foundation/ZnProperty.h"

#include "foundation/ZnSafeXml.h"
#include "foundation/LocalAppInfo.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include <sys/stat.h>

namespace
{
std::mutex& writerLock()
{
    static std::mutex lock;
    return lock;
}

/** What identifies one version of a settings file on disk. Every write
    through setKey replaces the file by a new one (a new inode, a new change
    time), and any other rewrite changes its size, its modification time or
    its change time, which are kept to the nanosecond. */
struct FileStamp
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified {}, changed {};

    bool operator== (const FileStamp& other) const noexcept
    {
        const auto same = [] (const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
        return device == other.device && inode == other.inode && size == other.size
               && same (modified, other.modified) && same (changed, other.changed);
    }
};

FileStamp stampOf (const struct stat& info)
{
    return { info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim };
}

/** The stamp of what path names now; nothing when it names nothing or a
    folder. */
std::optional<FileStamp> stampOf (const juce::File& file)
{
    struct stat info {};
    if (file.getFullPathName().isEmpty() || ::stat (file.getFullPathName().toRawUTF8(), &info) != 0 || S_ISDIR (info.st_mode))
        return std::nullopt;
    return stampOf (info);
}

/** The present tick of the clock the kernel stamps files with; nothing
    when it cannot be read. */
std::optional<timespec> fileClockNow()
{
    timespec now {};
    if (::clock_gettime (CLOCK_REALTIME_COARSE, &now) != 0)
        return std::nullopt;
    return now;
}

/** Whether every change of the file after the moment since is bound to give
    it another stamp: its times lie before since's tick of the clock the
    kernel stamps files with. since must be taken before the stamp: a file
    changed within that tick could be changed again within it, after its
    status was taken, keeping its size and times, so what was read of it is
    not kept. A file system that keeps whole seconds (a time without
    nanoseconds) may give a later change the same second: two seconds must
    have passed. */
bool isSettled (const FileStamp& stamp, const std::optional<timespec>& since)
{
    if (! since.has_value())
        return false;
    const auto before = [&since] (const timespec& t)
    {
        const auto wholeSeconds = t.tv_nsec == 0;
        const auto sec = t.tv_sec + (wholeSeconds ? 2 : 0);
        return sec < since->tv_sec || (sec == since->tv_sec && t.tv_nsec < since->tv_nsec);
    };
    return before (stamp.modified) && before (stamp.changed);
}

std::atomic<juce::int64> readParses { 0 };

/** One parse of a settings file: for every key, the value of its first
    occurrence (none when that occurrence has no value element). Empty and
    not parsed when the file was refused. */
struct ParsedSettings
{
    bool parsed = false;
    std::map<juce::String, std::optional<juce::String>> firstValues;
};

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

/** Writes bytes to a temporary file beside file and renames it over file:
    a reader at any moment finds the old file or the new one, never none
    (the framework's own replacement deletes the target first). */
bool replaceWithBytes (const juce::File& file, const juce::MemoryBlock& bytes)
{
    juce::TemporaryFile temp (file);
    {
        juce::FileOutputStream out (temp.getFile());
        if (! out.openedOk())
            return false;
        out.write (bytes.getData(), bytes.getSize());
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return std::rename (temp.getFile().getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) == 0;
}

/** The document of a settings file's bytes, as every read takes it. */
std::unique_ptr<juce::XmlElement> parseSettingsBytes (const juce::MemoryBlock& bytes)
{
    return znParseUntrustedXml (znDecodeFileText (bytes.getData(), bytes.getSize()));
}

/** One settings file as read: its document and the stamp of the very file
    its bytes came from, taken from the open descriptor before reading. */
struct ReadSettings
{
    ZnFileRead outcome = ZnFileRead::unreadable;
    std::optional<FileStamp> stamp;
    std::unique_ptr<juce::XmlElement> root;   ///< null: unreadable, past the cap or not a document
};

/** Reads and parses the settings file through one descriptor: a file
    replaced while it is read (a writer renaming over it) is read whole, the
    old one or the new one. Nothing past ZnProperty::maxFileBytes is read. */
ReadSettings parseSettingsFile (const juce::File& file)
{
    ReadSettings result;
    juce::MemoryBlock bytes;
    std::optional<struct stat> status;
    result.outcome = znReadUntrustedFile (file, ZnProperty::maxFileBytes, bytes, &status);
    if (status.has_value())
        result.stamp = stampOf (*status);
    if (result.outcome == ZnFileRead::read)
        result.root = parseSettingsBytes (bytes);
    return result;
}

/** All the keys of a parsed settings document in one walk of its
    dictionary, each key's first occurrence kept. */
std::shared_ptr<ParsedSettings> parseSettings (juce::XmlElement* root)
{
    auto result = std::make_shared<ParsedSettings>();
    auto* dict = root != nullptr ? findDictionary (*root) : nullptr;
    if (dict == nullptr)
        return result;
    result->parsed = true;
    for (auto* child : dict->getChildIterator())
    {
        if (! isKeyElement (child))
            continue;
        std::optional<juce::String> value;
        if (auto* valueElement = valueOf (*child))
            value = valueElement->getAllSubText();
        result->firstValues.emplace (child->getAllSubText(), std::move (value));
    }
    return result;
}

/** The settings files parsed in this process, shared by every instance and
    thread. An entry answers only while the file's stamp is the one taken
    before it was read, and only a settled file is kept, so a change on disk
    by anyone is seen at the next read; setKey drops the entry of the file it
    writes. */
class SettingsCache
{
public:
    static SettingsCache& instance()
    {
        static SettingsCache cache;
        return cache;
    }

    std::shared_ptr<const ParsedSettings> find (const juce::String& path, const FileStamp& stamp)
    {
        const std::lock_guard<std::mutex> guard (lock_);
        const auto entry = entries_.find (path);
        return entry != entries_.end() && entry->second.stamp == stamp ? entry->second.settings : nullptr;
    }

    void store (const juce::String& path, const FileStamp& stamp, std::shared_ptr<const ParsedSettings> settings)
    {
        const std::lock_guard<std::mutex> guard (lock_);
        // The product reads two files; folders of other makers (tests, tools)
        // never make the cache grow past a few.
        if (entries_.size() >= maxEntries && entries_.find (path) == entries_.end())
            entries_.clear();
        entries_[path] = { stamp, std::move (settings) };
    }

    void forget (const juce::String& path)
    {
        const std::lock_guard<std::mutex> guard (lock_);
        entries_.erase (path);
    }

private:
    static constexpr size_t maxEntries = 8;

    struct Entry
    {
        FileStamp stamp;
        std::shared_ptr<const ParsedSettings> settings;
    };
    std::mutex lock_;
    std::map<juce::String, Entry> entries_;
};

/** What the reads find in file now: from the cache while the file keeps the
    stamp of what was parsed, else parsed again (and then, when parsed is
    given, the file as read is left there); null when file does not exist as
    a file. */
std::shared_ptr<const ParsedSettings> currentSettings (const juce::File& file,
                                                      std::optional<ReadSettings>* parsed = nullptr)
{
    // What the file is now; an entry is stored under the stamp the read took
    // before reading, so a change after that point can never be hidden.
    const auto stamp = stampOf (file);
    if (! stamp.has_value() || ! isFile (file))
        return nullptr;

    // Parsed outside the cache's lock: a reader of another file, or of this
    // one from the cache, never waits for a parse.
    auto& cache = SettingsCache::instance();
    if (auto settings = cache.find (file.getFullPathName(), *stamp))
        return settings;

    // The clock is read before the file's status: a change after the status
    // was taken falls at this tick or later.
    const auto began = fileClockNow();
    auto read = parseSettingsFile (file);
    std::shared_ptr<const ParsedSettings> settings = parseSettings (read.root.get());
    ++readParses;
    if (read.stamp.has_value() && isSettled (*read.stamp, began))
        cache.store (file.getFullPathName(), *read.stamp, settings);
    if (parsed != nullptr)
        *parsed = std::move (read);
    return settings;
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
    const auto settings = currentSettings (settingsFile (makerFolder, section, product));
    if (settings == nullptr)
        return juce::String (fileNotFound);

    const auto found = settings->firstValues.find (key);
    if (found == settings->firstValues.end() || ! found->second.has_value())
        return juce::String (keyNotFound);
    return *found->second;
}

juce::int64 ZnProperty::readParseCount() noexcept
{
    return readParses.load();
}

void ZnProperty::setKeyIn (const juce::String& makerFolder, const juce::String& section,
                           const juce::String& product, const juce::String& key, const juce::String& value)
{
    const std::lock_guard<std::mutex> guard (writerLock());

    const auto file = settingsFile (makerFolder, section, product);
    if (! isFile (file))
        return;

    // What a read answers already is not written again: the file, its time
    // included, is left as it is, and a file the cache holds is not parsed.
    // A file the cache does not hold is parsed once, for both.
    std::optional<ReadSettings> read;
    if (const auto settings = currentSettings (file, &read))
    {
        const auto found = settings->firstValues.find (key);
        if (found != settings->firstValues.end() && found->second == value)
            return;
    }

    const auto notWritten = [&] (const juce::String& why)
    {
        std::cerr << "ZnProperty: " << key << " not written to " << file.getFullPathName() << ": " << why << std::endl;
    };

    if (! read.has_value())
        read = parseSettingsFile (file);
    if (read->outcome == ZnFileRead::tooLarge)
    {
        notWritten ("the file is larger than " + juce::String (maxFileBytes) + " bytes, which no read accepts");
        return;
    }
    auto& root = read->root;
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

    // The framework's writer indents and writes every character outside
    // ASCII as a reference: a file written compactly by another program
    // grows. What the reads would refuse is never written, or every key
    // would read as missing from then on.
    juce::MemoryOutputStream out;
    root->writeTo (out, {});
    const auto bytes = out.getMemoryBlock();
    if ((juce::int64) bytes.getSize() > maxFileBytes)
    {
        notWritten ("rewritten, the file would be " + juce::String ((juce::int64) bytes.getSize())
                    + " bytes, more than the " + juce::String (maxFileBytes) + " a read accepts; the file is kept as it is");
        return;
    }
    if (! parseSettings (parseSettingsBytes (bytes).get())->parsed)
    {
        notWritten ("rewritten, the file would not read as settings; the file is kept as it is");
        return;
    }

    const bool written = replaceWithBytes (file, bytes);
    // Whatever the write did to the file, the next read parses it again.
    SettingsCache::instance().forget (file.getFullPathName());
    if (! written)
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
