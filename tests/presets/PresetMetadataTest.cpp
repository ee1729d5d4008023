#include "PresetTestSupport.h"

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

TEST (PresetMetadata, TheHeadIsReadByteForByte)
{
    PresetTree tree;
    const auto file = tree.folder ("p.fxcompstate");
    auto readBytes = [&] (const std::string& bytes)
    {
        EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
        PresetInfo info;
        info.author = "kept";
        ZnPresetManager::updatePresetInfo (info, file);
        return info;
    };
    const std::string start = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Compressor Author=\"A\">\n<Parameter Name=\"";
    const std::string end = "\"/>\n</Compressor>\n";
    const auto head = (size_t) ZnPresetManager::metadataHeadBytes;

    // A character cut by the head's end is left out of a longer file; at the
    // end of a file it is damage.
    for (const std::string character : { "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x8e\xb8" })
        for (size_t inHead = 1; inHead < character.size(); ++inHead)
        {
            const auto bytes = start + std::string (head - inHead - start.size(), 'x') + character + end;
            const auto whole = readBytes (bytes);
            EXPECT_TRUE (whole.valid) << character.size() << "-byte character, " << inHead << " in the head";
            EXPECT_EQ (whole.author, "A");
            EXPECT_FALSE (readBytes (bytes.substr (0, head)).valid) << "a file ending in a cut character";
        }

    // One byte that is not UTF-8 anywhere in the head.
    struct Case { const char* what; std::string bytes; };
    const Case damaged[] {
        { "the author's first letter", "<Compressor Author=\"\x80nn\" Category=\"Rock\"/>" },
        { "a stray byte before the root", "\x80<Compressor Author=\"Ann\"/>" },
        { "a stray byte at the head's end",
          start + std::string (head - 1 - start.size(), 'x') + "\x80" + end },
        { "an overlong character", "<Compressor Author=\"\xc1\x81nn\"/>" },
        { "a NUL", std::string ("<Compressor Author=\"Ann\"/>\0", 27) },
    };
    for (const auto& c : damaged)
    {
        const auto info = readBytes (c.bytes);
        EXPECT_FALSE (info.valid) << c.what;
        EXPECT_EQ (info.author, "kept") << c.what;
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
