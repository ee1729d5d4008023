#include "PresetTestSupport.h"
#include "presets/ZnPreset.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace
{
PresetInfo read (const juce::File& file)
{
    PresetInfo info;
    info.tempo = -1;
    info.measures = 99;
    ZnPresetManager::updatePresetInfo (info, file);
    return info;
}
} // namespace

TEST (PresetMetadata, NumbersAndDefaultsOfARiffFile)
{
    struct Case { const char* attributes; float rating; int tempo; uint32_t measures; };
    const Case cases[] {
        { "Rating=\"-3\"", 0.0f, 60, 1 },
        { "Rating=\"4.9\" Tempo=\"abc\"", 4.0f, 0, 1 },
        { "Rating=\"7\" Tempo=\" +120bpm\" Measures=\"4\"", 7.0f, 120, 4 },
        { "Rating=\"\" Tempo=\"-20\" Measures=\"2x\"", 0.0f, -20, 2 },
        { "Tempo=\"99999999999999\"", 0.0f, 2147483647, 1 },
    };
    PresetTree tree;
    for (const auto& c : cases)
    {
        const auto info = read (PresetTree::write (tree.folder ("r.briff"), c.attributes, "Riff"));
        EXPECT_TRUE (info.valid) << c.attributes;
        EXPECT_EQ (info.rating, c.rating) << c.attributes;
        EXPECT_EQ (info.tempo, c.tempo) << c.attributes;
        EXPECT_EQ (info.measures, c.measures) << c.attributes;
    }
}

TEST (PresetMetadata, AttributesReadDependOnTheExtension)
{
    const juce::String all = "Author=\"Ann\" Category=\"Funk\" Rating=\"2\" Key=\"E\" Type=\"Groove\" Tempo=\"90\" "
                             "Quantize=\"1/16\" Time-Signature=\"4/4\" Chord=\"Em7\" Measures=\"2\" Author=\"Second\"";
    PresetTree tree;
    // ".BRIFF" is a riff file; attribute names are exact and the first occurrence counts.
    const auto riff = read (PresetTree::write (tree.folder ("x.BRIFF"), all, "Riff"));
    EXPECT_EQ (riff.author, "Ann");
    EXPECT_EQ (riff.category, "Funk");
    EXPECT_EQ (riff.key, "E");
    EXPECT_EQ (riff.type, "Groove");
    EXPECT_EQ (riff.tempo, 90);
    EXPECT_EQ (riff.quantize, "1/16");
    EXPECT_EQ (riff.timeSignature, "4/4");
    EXPECT_EQ (riff.chord, "Em7");
    EXPECT_EQ (riff.measures, 2u);

    const auto global = read (PresetTree::write (tree.folder ("g.qelstate"), all, "XRD_STATE"));
    EXPECT_EQ (global.type, "Groove");
    EXPECT_TRUE (global.key.isEmpty());
    EXPECT_EQ (global.tempo, -1) << "untouched";

    const auto effect = read (PresetTree::write (tree.folder ("c.fxcompstate"), all));
    EXPECT_EQ (effect.author, "Ann");
    EXPECT_EQ (effect.rating, 2.0f);
    EXPECT_TRUE (effect.type.isEmpty());
    EXPECT_EQ (effect.measures, 99u) << "untouched";

    const auto lowerCaseName = read (PresetTree::write (tree.folder ("d.fxcompstate"), "author=\"x\""));
    EXPECT_TRUE (lowerCaseName.valid);
    EXPECT_TRUE (lowerCaseName.author.isEmpty());
}

TEST (PresetMetadata, WithoutARootElementOnlyTheTimeChanges)
{
    PresetTree tree;
    const auto file = tree.folder ("p.fxcompstate");
    struct Case { const char* what; juce::String text; };
    const Case cases[] {
        { "empty", "" },
        { "root after the head", "<?xml version=\"1.0\"?>\n<!--" + juce::String::repeatedString ("x", 8200) + "-->\n<Compressor Author=\"A\"/>" },
        { "not xml", "Compressor Author=A" },
        { "document type", "<?xml version=\"1.0\"?><!DOCTYPE c [<!ENTITY e \"x\">]><Compressor Author=\"&e;\"/>" },
        { "unterminated tag", "<Compressor Author=\"A" },
    };
    for (const auto& c : cases)
    {
        file.replaceWithText (c.text);
        PresetInfo info;
        info.author = "kept";
        ZnPresetManager::updatePresetInfo (info, file);
        EXPECT_FALSE (info.valid) << c.what;
        EXPECT_EQ (info.author, "kept") << c.what;
        EXPECT_GT (info.modTime, 0) << c.what;
    }

    // A root start tag within the head is enough, whatever follows.
    file.replaceWithText ("<Compressor Author=\"A\">" + juce::String::repeatedString ("<Parameter Name=\"x\" Value=\"1.0\"/>", 400));
    EXPECT_TRUE (read (file).valid);

    // A file that lost its "Author" empties the field.
    PresetInfo info;
    ZnPresetManager::updatePresetInfo (info, PresetTree::write (file, "Author=\"A\""));
    EXPECT_EQ (info.author, "A");
    ZnPresetManager::updatePresetInfo (info, PresetTree::write (file, "Category=\"Pop\""));
    EXPECT_TRUE (info.author.isEmpty());
}

TEST (PresetMetadata, TheHeadIsReadAsTheLoaderReadsTheFile)
{
    PresetTree tree;
    const auto file = tree.folder ("p.fxcompstate");
    auto write = [&] (const std::string& bytes) { EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size())); };
    auto scan = [&]
    {
        PresetInfo info;
        info.author = "kept";
        ZnPresetManager::updatePresetInfo (info, file);
        return info;
    };
    const std::string start = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Compressor Author=\"\xc3\xa9\">\n<Parameter Name=\"";
    const std::string end = "\"/>\n</Compressor>\n";
    const auto head = (size_t) ZnPresetManager::metadataHeadBytes;
    const juce::String eAcute (juce::CharPointer_UTF8 ("\xc3\xa9"));

    // A character cut by the head's end is left out of a longer file, and the
    // rest of the head is still read as UTF-8; at the end of a file it is
    // damage, and the loader refuses the file.
    for (const std::string character : { "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x8e\xb8" })
        for (size_t inHead = 1; inHead < character.size(); ++inHead)
        {
            const auto bytes = start + std::string (head - inHead - start.size(), 'x') + character + end;
            write (bytes);
            const auto whole = scan();
            EXPECT_TRUE (whole.valid) << character.size() << "-byte character, " << inHead << " in the head";
            EXPECT_EQ (whole.author, eAcute) << character.size() << "-byte character, " << inHead << " in the head";
            write (bytes.substr (0, head));
            EXPECT_FALSE (scan().valid) << "a file ending in a cut character";
            EXPECT_EQ (ZnPreset::readFXPreset (file.getFullPathName(), Compressor), nullptr) << "a file ending in a cut character";
        }

    // Each file is listed exactly when the loader loads it, with the author
    // the loader reads: a byte-order mark is skipped, a file that is not
    // UTF-8 is read as Windows-1252, and the text ends at a NUL.
    // A file longer than the head: its root start tag, first and last bytes
    // of the head given, then more of the file.
    const auto longFile = [&] (const std::string& first, const std::string& last, const std::string& afterHead)
    {
        const std::string open = "<Compressor Author=\"A\">\n<Parameter Name=\"";
        return open + first + std::string (head - open.size() - first.size() - last.size(), 'x') + last + afterHead + end;
    };
    const std::string utf16 ("\xff\xfe<\0C\0o\0m\0p\0r\0e\0s\0s\0o\0r\0 \0A\0u\0t\0h\0o\0r\0=\0\"\0\xe9\0\"\0/\0>\0", 50);
    struct Case { const char* what; std::string bytes; const char* author; };
    const Case cases[] {
        { "a byte-order mark", "\xef\xbb\xbf<Compressor Author=\"Ann\" Category=\"Rock\"/>", "Ann" },
        { "a Windows-1252 author", "<Compressor Author=\"Andr\xe9\" Category=\"Rock\"/>", "Andr\xc3\xa9" },
        { "a stray continuation byte as the author's first letter", "<Compressor Author=\"\x80nn\"/>", "\xe2\x82\xac" "nn" },
        { "a byte that is not UTF-8 at the head's end", longFile ("", "\x80", ""), "A" },
        { "a byte that is not UTF-8 past the head", longFile ("", "", "yyyy\x80"), "A" },
        { "UTF-16 after its byte-order mark", utf16, "\xc3\xa9" },
        { "a NUL after the document", std::string ("<Compressor Author=\"Ann\"/>\0junk", 31), "Ann" },
        { "a NUL inside the document", std::string ("<Compressor Author=\"Ann\">\0<Parameter/></Compressor>", 51), nullptr },
        { "a NUL inside the head of a longer file", longFile (std::string ("\0", 1), "", ""), nullptr },
        { "a stray byte before the root", "\x80<Compressor Author=\"Ann\"/>", nullptr },
        { "an overlong character", "<Compressor Author=\"\xc1\x81nn\"/>", nullptr },
        { "a surrogate", "<Compressor Author=\"\xed\xa0\x80\"/>", nullptr },
        { "an overlong '<' declaring an entity", "<Compressor Author=\"A\">\xc0\xbc!ENTITY e \"v\"></Compressor>", nullptr },
        { "a document without its end", "<Compressor Author=\"Ann\"><Parameter Name=\"x\"/>", nullptr },
        // The head is read up to the root's start tag's end: cut inside a
        // comment after it, it is read; an opening without an end inside it
        // refuses the file (the loader looked for its end again from each
        // later one).
        { "a head cut inside a comment after the root's start tag",
          "<Compressor Author=\"A\">\n<!-- " + std::string (head, 'x') + " -->\n<Parameter Name=\"x\"/>" + end, "A" },
        { "a comment without an end inside the root's start tag",
          "<Compressor Author=\"A\" <!--x=\"" + std::string (head, 'x') + "\"/>\n<Parameter Name=\"x\"/>" + end, nullptr },
        { "UTF-16 with a lone surrogate", utf16.substr (0, 42) + std::string ("\x00\xd8\"\0/\0>\0", 8), nullptr },
    };
    for (const auto& c : cases)
    {
        write (c.bytes);
        const auto info = scan();
        const auto loaded = ZnPreset::readFXPreset (file.getFullPathName(), Compressor);
        EXPECT_EQ (loaded != nullptr, c.author != nullptr) << c.what;
        EXPECT_EQ (info.valid, c.author != nullptr) << c.what;
        if (c.author == nullptr)
        {
            EXPECT_EQ (info.author, "kept") << c.what;
            continue;
        }
        EXPECT_EQ (info.author, juce::String (juce::CharPointer_UTF8 (c.author))) << c.what;
        if (loaded != nullptr)
            EXPECT_EQ (info.author, loaded->getStringAttribute ("Author")) << c.what;
    }
}

TEST (PresetMetadata, ModificationTimeInMilliseconds)
{
    PresetTree tree;
    const auto file = PresetTree::write (tree.folder ("t.fxcompstate"));
    const timespec times[2] { { 1700000000, 987654321 }, { 1700000000, 987654321 } };
    ASSERT_EQ (utimensat (AT_FDCWD, file.getFullPathName().toRawUTF8(), times, 0), 0);
    EXPECT_EQ (read (file).modTime, 1700000000987LL);
    EXPECT_EQ (read (tree.folder ("missing.fxcompstate")).modTime, 0);
    EXPECT_EQ (read (juce::File()).modTime, 0);

    // A named pipe is not read (it would block).
    const auto pipe = tree.folder ("pipe.fxcompstate");
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_FALSE (read (pipe).valid);
}
