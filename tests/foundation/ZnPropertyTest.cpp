#include "TestSupport.h"
#include "foundation/ZnProperty.h"
#include "foundation/ZnSafeXml.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

namespace
{
/** A maker folder in a temporary root with hand-made settings files. */
struct SettingsFixture : ::testing::Test
{
    ScopedTempDir temp;
    juce::String maker = temp.path() + "/Olvar Sound";

    juce::File writeRaw (const juce::String& text, const juce::String& product = "QEL", const juce::String& section = "info")
    {
        auto file = ZnProperty::settingsFile (maker, section, product);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
        return file;
    }

    juce::String read (const juce::String& key, const juce::String& product = "QEL", const juce::String& section = "info")
    {
        return ZnProperty::readKeyIn (maker, section, product, key).toString();
    }

    void set (const juce::String& key, const juce::String& value, const juce::String& product = "QEL")
    {
        ZnProperty::setKeyIn (maker, "info", product, key, value);
    }
};

const char* plist = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>BufSize</key><string>4096</string>
  <key>Dup</key><string>first</string>
  <key>Dup</key><string>second</string>
  <key>Num</key><string>12abc</string>
  <key>Word</key><string>abc</string>
  <key>Empty</key><string></string>
  <key>Path</key><string>BufSize</string>
  <key>NoValue</key>
  <key>After</key><string>x</string>
  <key>Last</key>
</dict>
</plist>
)";
} // namespace

TEST_F (SettingsFixture, PathsOfProductsAndSections)
{
    EXPECT_EQ (ZnProperty::settingsFile ("/r/Olvar Sound", "info", "QEL").getFullPathName(),
               "/r/Olvar Sound/QEL/Configs/var.edivuzovud.QEL.info.plist");
    EXPECT_EQ (ZnProperty::settingsFile ("/r/Olvar Sound", "inst", "QEL").getFullPathName(),
               "/r/Olvar Sound/QEL/Configs/var.edivuzovud.QEL.inst.plist");
    // An extension product shares its base product's folder under its own name.
    EXPECT_EQ (ZnProperty::settingsFile ("/r/Olvar Sound", "info", "QEL_EXT2").getFullPathName(),
               "/r/Olvar Sound/QEL/Configs/var.edivuzovud.QEL_EXT2.info.plist");
    EXPECT_EQ (ZnProperty::settingsFile ("/r/Olvar Sound", "info", "QEL_other").getFullPathName(),
               "/r/Olvar Sound/QEL_other/Configs/var.edivuzovud.QEL_other.info.plist");
}

TEST_F (SettingsFixture, ReadingAnswers)
{
    writeRaw (plist);
    const std::pair<const char*, const char*> cases[] = {
        { "BufSize", "4096" },
        { "Dup", "first" },          // the first occurrence wins
        { "Num", "12abc" },
        { "Empty", "" },
        { "bufsize", "KeyNotFound" }, // keys are case-sensitive
        { "Missing", "KeyNotFound" },
        { "Last", "KeyNotFound" },    // a key ending the dictionary has no value
        { "NoValue", "KeyNotFound" }, // nor has a key followed by another key
        { "After", "x" },
        { "Path", "BufSize" },        // a value equal to a key's name is only a value
    };
    for (const auto& [key, expected] : cases)
        EXPECT_EQ (read (key), juce::String (expected)) << key;

    // Callers convert with the framework's leading-digits rule.
    EXPECT_EQ (read ("Num").getIntValue(), 12);
    EXPECT_EQ (read ("Word").getIntValue(), 0);
    EXPECT_EQ (read ("Missing").getIntValue(), 0);
}

namespace
{
/** Waits until the kernel's file clock has left the tick in which file was
    last changed: from then on a read keeps what it parsed. */
void waitUntilSettled (const juce::File& file)
{
    struct stat info {};
    ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &info), 0);
    const auto later = [] (const timespec& a, const timespec& b)
    { return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec > b.tv_nsec); };
    for (int ms = 0; ms < 5000; ++ms)
    {
        timespec now {};
        ::clock_gettime (CLOCK_REALTIME_COARSE, &now);
        if (later (now, info.st_mtim) && later (now, info.st_ctim))
            return;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    FAIL() << "the file clock never passed " << file.getFullPathName();
}

/** Rewrites file's bytes where they are, as an editor or another program
    may: same inode, and here the same size. */
void rewriteInPlace (const juce::File& file, const juce::String& text)
{
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    out.setPosition (0);
    out.writeText (text, false, false, nullptr);
    out.truncate();
}
} // namespace

TEST_F (SettingsFixture, EachVersionOfAFileIsParsedOnceForAllReads)
{
    const auto file = ZnProperty::settingsFile (maker, "info", "QEL");
    const juce::String valueOf4096 (plist);
    auto withBufSize = [&] (const char* value) { return valueOf4096.replace ("4096", value); };
    const auto refused = "<plist><dict><key>BufSize</key><string>1</string><key>Pad</key><string>"
                         + juce::String::repeatedString ("x", (int) ZnProperty::maxFileBytes) + "</string></dict></plist>";

    struct Row
    {
        const char* what;
        std::function<void()> change;
        bool settle;            ///< wait for the file clock's tick to pass before reading
        const char* bufSize;    ///< what every read of "BufSize" answers
        int parses;             ///< parses for all the reads; -1: not counted
    };
    const Row rows[] = {
        { "a settled file", [&] { writeRaw (plist); }, true, "4096", 1 },
        { "read again, unchanged", [] {}, true, "4096", 0 },
        { "a write through setKey", [&] { set ("BufSize", "8192"); }, true, "8192", 1 },
        { "replaced by another program", [&] { writeRaw (withBufSize ("1024")); }, true, "1024", 1 },
        { "rewritten in place, same size", [&] { rewriteInPlace (file, withBufSize ("2048")); }, true, "2048", 1 },
        // Changed again within the tick of its last change, keeping its
        // size: what was parsed in that tick must not answer.
        { "rewritten in place twice in one tick", [&]
          {
              rewriteInPlace (file, withBufSize ("3072"));
              EXPECT_EQ (read ("BufSize"), "3072");
              rewriteInPlace (file, withBufSize ("5120"));
          }, false, "5120", -1 },
        { "not a settings document", [&] { writeRaw ("<plist><dict><key>BufSize</key>"); }, true, "KeyNotFound", 1 },
        { "larger than the cap", [&] { writeRaw (refused); }, true, "KeyNotFound", 1 },
        { "missing", [&] { file.deleteFile(); }, false, "FileNotFound", 0 },
    };
    for (const auto& row : rows)
    {
        row.change();
        if (row.settle)
            waitUntilSettled (file);
        const auto before = ZnProperty::readParseCount();
        for (int round = 0; round < 20; ++round)
        {
            ASSERT_EQ (read ("BufSize"), row.bufSize) << row.what;
            EXPECT_EQ (read ("Missing"), row.bufSize == juce::String ("FileNotFound") ? "FileNotFound" : "KeyNotFound") << row.what;
        }
        if (row.parses >= 0)
            EXPECT_EQ (ZnProperty::readParseCount() - before, row.parses) << row.what;
    }
    writeRaw (refused);
    set ("BufSize", "2");
    EXPECT_EQ (file.loadFileAsString(), refused) << "a file past the cap is never rewritten";
}

TEST_F (SettingsFixture, MissingOrBrokenFiles)
{
    EXPECT_EQ (read ("BufSize"), "FileNotFound");
    set ("BufSize", "1");
    EXPECT_FALSE (juce::File (maker).exists()) << "setKey must never create a file or folder";
    EXPECT_EQ (read ("BufSize"), "FileNotFound");

    // A folder where the file should be is not a settings file.
    ZnProperty::settingsFile (maker, "info", "QEL").createDirectory();
    EXPECT_EQ (read ("BufSize"), "FileNotFound");
    ZnProperty::settingsFile (maker, "info", "QEL").deleteRecursively();

    const char* broken[] = {
        "<plist><dict><key>BufSize</key><string>1</string>",             // unterminated
        "<plist><array><string>BufSize</string><string>1</string></array></plist>", // no dict
        "",
        "not xml at all",
        // Entities are never expanded.
        "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY x \"4096\">]><plist><dict><key>BufSize</key><string>&x;</string></dict></plist>",
    };
    for (const auto* text : broken)
    {
        auto file = writeRaw (text);
        EXPECT_EQ (read ("BufSize"), "KeyNotFound") << text;
        set ("BufSize", "2");
        EXPECT_EQ (file.loadFileAsString(), juce::String (text)) << "an unparsable file is never rewritten";
    }
}

TEST_F (SettingsFixture, WritingChangesFirstOccurrenceOrAppends)
{
    auto file = writeRaw (plist);
    set ("Dup", "changed");
    EXPECT_EQ (read ("Dup"), "changed");
    EXPECT_EQ (file.loadFileAsString().indexOf ("second") >= 0, true) << "the second occurrence stays";

    set ("NewKey", "hello & <world>");
    EXPECT_EQ (read ("NewKey"), "hello & <world>");
    set ("Empty", "filled");
    EXPECT_EQ (read ("Empty"), "filled");
    set ("Last", "now");
    EXPECT_EQ (read ("Last"), "now");
    set ("NoValue", "given");
    EXPECT_EQ (read ("NoValue"), "given");
    EXPECT_EQ (read ("After"), "x");

    // The appended pair sits at the end of the dictionary as key + string.
    auto root = juce::parseXML (file);
    ASSERT_NE (root, nullptr);
    auto* dict = root->getChildByName ("dict");
    ASSERT_NE (dict, nullptr);
    const int n = dict->getNumChildElements();
    EXPECT_EQ (dict->getChildElement (n - 2)->getTagName(), "key");
    EXPECT_EQ (dict->getChildElement (n - 2)->getAllSubText(), "NewKey");
    EXPECT_EQ (dict->getChildElement (n - 1)->getTagName(), "string");

    // Written by the framework's writer: declaration line and CRLF line ends.
    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    // Other keys are untouched.
    EXPECT_EQ (read ("BufSize"), "4096");
}

namespace
{
/** A file's bytes, inode and modification time: what a write that is not
    made leaves as it was. */
struct FileState
{
    juce::MemoryBlock bytes;
    ino_t inode = 0;
    timespec modified {};

    bool operator== (const FileState& other) const
    {
        return bytes == other.bytes && inode == other.inode && modified.tv_sec == other.modified.tv_sec
               && modified.tv_nsec == other.modified.tv_nsec;
    }
};

FileState stateOf (const juce::File& file)
{
    FileState state;
    struct stat info {};
    if (::stat (file.getFullPathName().toRawUTF8(), &info) == 0)
    {
        state.inode = info.st_ino;
        state.modified = info.st_mtim;
    }
    file.loadFileAsData (state.bytes);
    return state;
}

/** The lines a call writes on standard error. */
juce::StringArray stderrLinesOf (const std::function<void()>& call)
{
    ::testing::internal::CaptureStderr();
    call();
    juce::StringArray lines;
    lines.addLines (::testing::internal::GetCapturedStderr());
    lines.removeEmptyStrings();
    return lines;
}
} // namespace

TEST_F (SettingsFixture, AWriteTheReadsWouldRefuseIsNotMade)
{
    const auto file = ZnProperty::settingsFile (maker, "info", "QEL");
    const auto cap = (int) ZnProperty::maxFileBytes;

    // Another program's compact file of many short keys: the writer's
    // indentation and line ends add about a third.
    juce::MemoryOutputStream keys;
    keys << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>BufSize</key><string>4096</string>";
    // The file stays as it was, byte for byte: a key in every thousand
    // stands for all of them.
    std::vector<std::pair<juce::String, juce::String>> someKeys { { "BufSize", "4096" } };
    for (int i = 0; keys.getDataSize() < 800 * 1024; ++i)
    {
        const auto key = "x" + juce::String (i), value = juce::String (i % 10);
        keys << "<key>" << key << "</key><string>" << value << "</string>";
        if (i % 1000 == 999)
            someKeys.emplace_back (key, value);
    }
    keys << "</dict></plist>";
    const auto manyKeys = keys.toString();

    // A folder name outside ASCII: the writer gives each character as a
    // reference of 8 bytes, 3 bytes in the file read.
    const auto far = juce::String::repeatedString (juce::String (juce::CharPointer_UTF8 ("\xe4\xb8\xad")), 140 * 1024);
    const auto farFolder = "<plist><dict><key>BufSize</key><string>4096</string><key>TabPath</key><string>" + far + "</string></dict></plist>";

    // One value padded so that the rewrite of BufSize as "8192" comes to
    // a given size; its size for the shortest pad is measured first.
    const auto padded = [] (int pad)
    {
        return "<plist><dict><key>BufSize</key><string>4096</string><key>Pad</key><string>"
               + juce::String::repeatedString ("x", pad) + "</string></dict></plist>";
    };
    writeRaw (padded (1));
    set ("BufSize", "8192");
    const auto padFor = [&, shortest = (int) file.getSize()] (int rewrittenSize) { return rewrittenSize - shortest + 1; };

    // As many distinct names as the reads allow (plist, dict, key and
    // n3 to n4095), and no "string": a new pair adds one name too many.
    juce::String allNames ("<plist><dict><key>A</key>");
    for (int n = 3; n < (int) znMaxXmlDistinctNames; ++n)
        allNames << "<n" << n << "/>";
    allNames << "</dict></plist>";

    struct Row
    {
        const char* what;
        juce::String text;
        const char* key;
        const char* value;
        bool written;
        std::vector<std::pair<juce::String, juce::String>> reads;   ///< after the write
    };
    const Row rows[] = {
        { "800 KB of keys written compactly", manyKeys, "BufSize", "8192", false, someKeys },
        { "a folder name outside ASCII", farFolder, "BufSize", "8192", false, { { "BufSize", "4096" }, { "TabPath", far } } },
        { "rewritten one byte past the cap", padded (padFor (cap + 1)), "BufSize", "8192", false, { { "BufSize", "4096" } } },
        { "rewritten to the cap exactly", padded (padFor (cap)), "BufSize", "8192", true, { { "BufSize", "8192" } } },
        { "a new element name past what the reads allow", allNames, "B", "1", false, { { "A", "" }, { "B", "KeyNotFound" } } },
        { "a file past the cap", padded (cap), "BufSize", "8192", false, { { "BufSize", "KeyNotFound" } } },
    };
    for (const auto& row : rows)
    {
        writeRaw (row.text);
        const auto before = stateOf (file);
        const auto lines = stderrLinesOf ([&] { set (row.key, row.value); });
        if (row.written)
        {
            EXPECT_EQ (file.getSize(), cap) << row.what;
            EXPECT_TRUE (lines.isEmpty()) << row.what << ": " << lines.joinIntoString ("\n");
        }
        else
        {
            EXPECT_TRUE (stateOf (file) == before) << row.what << ": the file is kept as it was";
            EXPECT_EQ (lines.size(), 1) << row.what << ": " << lines.joinIntoString ("\n");
            EXPECT_TRUE (lines[0].startsWith (juce::String ("ZnProperty: ") + row.key + " not written to " + file.getFullPathName() + ": "))
                << row.what << ": " << lines[0];
        }
        waitUntilSettled (file);
        for (const auto& [key, value] : row.reads)
            EXPECT_EQ (read (key), value) << row.what << ": " << key;
    }
}

TEST_F (SettingsFixture, AWriteOfTheValueReadLeavesTheFileUntouched)
{
    const auto file = ZnProperty::settingsFile (maker, "info", "QEL");
    struct Row
    {
        const char* key;
        const char* value;
        bool changes;
    };
    const Row rows[] = {
        { "BufSize", "4096", false },
        { "Dup", "first", false },     // what a read answers: the first occurrence
        { "Empty", "", false },
        { "Path", "BufSize", false },
        { "Dup", "second", true },
        { "NoValue", "", true },       // read as missing until now
        { "Missing", "", true },
        { "bufsize", "4096", true },   // another key
    };
    for (const auto& row : rows)
    {
        writeRaw (plist);
        // Far in the past, so a rewrite in any tick shows in the time.
        const timespec old[2] = { { 1000000000, 0 }, { 1000000000, 0 } };
        ASSERT_EQ (::utimensat (AT_FDCWD, file.getFullPathName().toRawUTF8(), old, 0), 0);
        const auto before = stateOf (file);
        waitUntilSettled (file);
        read (row.key);
        const auto parses = ZnProperty::readParseCount();
        EXPECT_TRUE (stderrLinesOf ([&] { set (row.key, row.value); }).isEmpty()) << row.key;
        EXPECT_EQ (ZnProperty::readParseCount(), parses) << row.key << ": the value read is taken from what the reads hold";
        EXPECT_EQ (! (stateOf (file) == before), row.changes) << row.key << " = " << row.value;
        EXPECT_EQ (read (row.key), row.value) << row.key;
    }
}

TEST_F (SettingsFixture, RootDictAndOtherSections)
{
    writeRaw ("<DICT><key>InstDir</key><string>/samples</string></DICT>", "QEL", "inst");
    EXPECT_EQ (read ("InstDir", "QEL", "inst"), "/samples");
    ZnProperty::setKeyIn (maker, "inst", "QEL", "InstDir", "/other");
    EXPECT_EQ (read ("InstDir", "QEL", "inst"), "/other");
    EXPECT_EQ (read ("InstDir"), "FileNotFound") << "sections are separate files";
}

TEST_F (SettingsFixture, ConcurrentWritersLoseNothing)
{
    writeRaw ("<plist><dict><key>Fixed</key><string>f</string></dict></plist>");
    // Readers of the shared parse while the file is rewritten under them.
    std::atomic<bool> writing { true };
    std::vector<std::thread> readers;
    for (int r = 0; r < 2; ++r)
        readers.emplace_back ([this, &writing]
        {
            while (writing)
                EXPECT_EQ (read ("Fixed"), "f");
        });
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back ([this, t]
        {
            for (int i = 0; i < 10; ++i)
                set ("k" + juce::String (t) + "_" + juce::String (i), juce::String (i));
        });
    for (auto& w : writers)
        w.join();
    writing = false;
    for (auto& r : readers)
        r.join();
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ (read ("k" + juce::String (t) + "_" + juce::String (i)), juce::String (i));
}

TEST_F (SettingsFixture, InstalledFilesHoldWorkingValues)
{
    ScopedTempDir root;
    ASSERT_TRUE (TestDataRoot::install (root.get()));
    const auto installedMaker = root.path() + "/Olvar Sound";
    auto readInstalled = [&] (const char* section, const char* key)
    { return ZnProperty::readKeyIn (installedMaker, section, "QEL", key).toString(); };

    EXPECT_EQ (readInstalled ("info", "BufSize"), "4096");
    EXPECT_EQ (readInstalled ("info", "midiOut"), "true");
    EXPECT_EQ (readInstalled ("info", "Version"), "3.5.0");
    EXPECT_EQ (readInstalled ("inst", "InstDir"), installedMaker + "/QEL/Instrument");
    EXPECT_EQ (readInstalled ("info", "TabPath"), installedMaker + "/Tabs/Bass");

    // Installing again keeps a user's changed settings.
    ZnProperty::setKeyIn (installedMaker, "info", "QEL", "BufSize", "8192");
    ASSERT_TRUE (TestDataRoot::install (root.get()));
    EXPECT_EQ (readInstalled ("info", "BufSize"), "8192");
    for (const char* folder : { "Riffs/Bass", "Tabs/Bass", "QEL/Configs", "QEL/Localisation", "QEL/Presets", "QEL/Tune" })
        EXPECT_TRUE (juce::File (installedMaker + "/" + folder).isDirectory()) << folder;
    EXPECT_TRUE (juce::File (installedMaker + "/QEL/Localisation/Translation_EN.txt").existsAsFile());
    EXPECT_TRUE (juce::File (installedMaker + "/QEL/Localisation/Translation_CN.txt").existsAsFile());
}

TEST_F (SettingsFixture, InstalledFolderValuesKeepXmlSpecialCharacters)
{
    ScopedTempDir parent;
    const auto root = parent.get().getChildFile ("a&b<c>'d\"e");
    ASSERT_TRUE (TestDataRoot::install (root));
    const auto maker = root.getFullPathName() + "/Olvar Sound";
    EXPECT_EQ (ZnProperty::readKeyIn (maker, "inst", "QEL", "InstDir").toString(), maker + "/QEL/Instrument");
    EXPECT_EQ (ZnProperty::readKeyIn (maker, "info", "QEL", "TabPath").toString(), maker + "/Tabs/Bass");
}
