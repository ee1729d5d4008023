/*
 * Tests reading and writing of riff files, and the riff element kept in a saved state. A riff is
 * turned to XML and back and compared as a whole; hand-written XML covers older names, odd values
 * and refused input. In the file, steps count from 1 and string IDs run from 4 down to 1 for lists
 * 0 to 3, while the riff counts from 0, so expected numbers differ from the text. Tests that touch
 * the disk use a temporary folder, apart from the installed factory riff, which is only read.
 */
#include "TestSupport.h"

#include "riffbox/ZnRiffFile.h"

#include <gtest/gtest.h>

namespace
{
// Velocities follow from begin, so notes swapped in a round trip show up: a string note at step 5
// gets 95 and 45. FX notes get off-velocity 0 because a file can't bring back anything else.
ZnRiffNote note (int lane, int begin, int end)
{
    ZnRiffNote n;
    n.kind = lane == ZnRiff::fxLane ? ZnRiffNote::fxNote : ZnRiffNote::stringNote;
    n.string = lane;
    n.begin = begin;
    n.end = end;
    n.velocity = 90 + begin;
    n.offVelocity = lane == ZnRiff::fxLane ? 0 : 40 + begin;   // FX off-velocity is not kept
    return n;
}

/** A riff using every field the file stores. */
ZnRiff fullRiff (const juce::File& folder)
{
    ZnRiff riff;
    riff.path = folder.getFullPathName();
    // The characters here and in author need escaping in XML. The name also becomes the file name.
    riff.name = "Walk & <Talk>";
    riff.author = "A \"quoted\" author";
    riff.category = 7;
    riff.measures = 3;
    riff.timeSignature = 4;
    riff.quantize = 3;
    riff.tempo = 95;
    riff.key = 1;
    riff.type = 2;
    riff.rating = 4;
    riff.chord = "Am7/G";

    // Notes within a list are given in order and without overlap, since loading sorts and trims
    // them and the comparison would fail otherwise.
    auto a = note (0, 0, 3);
    // The highest fret that reads back unchanged; 23 would come back as 11.
    a.fret = 22;
    a.articulation = 4;
    a.setBendType (2);
    // A third has no finite decimal form, so the position survives only if it is written with
    // enough digits.
    a.bendPoints[1].position = 1.0 / 3.0;
    a.vibratoRange = 40;
    a.duration = 73;
    auto b = note (0, 5, 5);
    b.legato = 3;
    // Works together with legato 3, the slide out. Other legato kinds read back with 50 whatever
    // the file says.
    b.expressionPos = 30;
    auto c = note (2, 1, 1);
    c.legato = 2;
    c.articulation = 1;
    auto d = note (3, 7, 9);
    d.legato = 1;
    d.setBendType (3);
    riff.stringNotes[0] = { a, b };
    riff.stringNotes[2] = { c };
    riff.stringNotes[3] = { d };

    auto fx = note (ZnRiff::fxLane, 2, 4);
    fx.articulation = 12;
    riff.fxNotes = { fx, note (ZnRiff::fxLane, 6, 6) };
    return riff;
}

// Loads into a fresh riff, so attributes missing from the text show their defaults. A failed load
// is reported but does not stop the test.
ZnRiff read (const juce::String& xml)
{
    ZnRiff riff;
    EXPECT_TRUE (ZnRiffFile::loadRiffFromText (xml, riff)) << xml;
    return riff;
}

// ID 4 is the list stringNotes[0], where the tests look for the note.
juce::String noteXml (const juce::String& attributes, const juce::String& children = {})
{
    return "<Riff><String ID=\"4\"><Note " + attributes + ">" + children + "</Note></String></Riff>";
}
} // namespace

TEST (ZnRiffFile, RoundTripKeepsEveryStoredFieldAndIsByteIdentical)
{
    ScopedTempDir dir;
    ZnRiff original = fullRiff (dir.get());
    // Unsaved riffs carry both the flag and a trailing star in the name. Saving has to clear both
    // and leave the star out of the file name.
    original.saved = false;
    original.name << "*";

    ZnRiff saved = original;
    ASSERT_TRUE (ZnRiffFile::saveRiff (saved));
    EXPECT_TRUE (saved.saved);
    EXPECT_EQ (saved.name, "Walk & <Talk>");
    const auto file = dir.get().getChildFile ("Walk & <Talk>.briff");
    ASSERT_TRUE (file.existsAsFile());

    // Path and name are all that loadRiff needs to find the file, and they also end up in the
    // loaded riff.
    ZnRiff given;
    given.path = saved.path;
    given.name = saved.name;
    ZnRiff loaded;
    ASSERT_TRUE (ZnRiffFile::loadRiff (loaded, given));

    ZnRiff expected = original;
    expected.setSaveState (true);
    EXPECT_EQ (loaded, expected);

    // The file holds neither its name nor its folder, so the copy saved under another name must
    // have the same text.
    ZnRiff again = loaded;
    again.name = "Second";
    ASSERT_TRUE (ZnRiffFile::saveRiff (again));
    EXPECT_EQ (dir.get().getChildFile ("Second.briff").loadFileAsString(), file.loadFileAsString());

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Riff"));
    // Note a covers steps 0 to 3, written from 1 as 1 and 4.
    EXPECT_TRUE (text.contains ("Begin=\"1\" End=\"4\""));
}

TEST (ZnRiffFile, WriterLayout)
{
    ZnRiff riff;
    riff.stringNotes[2] = { note (2, 0, 0) };
    auto xml = ZnRiffFile::createRiffXml (riff);
    // Strings without notes get no element. List 2 is written as ID 4 - 2 = 2.
    ASSERT_EQ (xml->getNumChildElements(), 1);
    EXPECT_EQ (xml->getChildElement (0)->getIntAttribute ("ID"), 2);

    ZnRiff empty;
    // Neither -1 nor 13 has a name to write, so both become empty text. They read back
    // differently: an empty key is -1 again, while an empty category becomes 12, as a missing one
    // does.
    empty.key = -1;
    empty.category = 13;
    empty.strumNotes = { note (ZnRiff::strumLane, 0, 0) };
    auto bare = ZnRiffFile::createRiffXml (empty);
    EXPECT_EQ (bare->getNumChildElements(), 0);   // strum notes are not stored
    EXPECT_EQ (bare->getStringAttribute ("Key"), "");
    EXPECT_EQ (bare->getStringAttribute ("Category"), "");
    EXPECT_EQ (bare->getNumAttributes(), 10);

    const auto back = read (bare->toString());
    EXPECT_EQ (back.key, -1);   // no key reads back as no key
    EXPECT_EQ (back.category, 12);
    EXPECT_TRUE (back.strumNotes.empty());
}

TEST (ZnRiffFile, RootAttributesFallBack)
{
    // Every attribute has its own fallback. An unknown key such as H gives 11, unlike an empty
    // one, which gives -1.
    const auto r = read ("<Riff Time-Signature=\"4/4 \" Quantize=\"1/3\" Type=\"riff\" Key=\"H\"/>");
    EXPECT_EQ (r.timeSignature, 10);
    EXPECT_EQ (r.quantize, 6);
    EXPECT_EQ (r.type, 0);
    EXPECT_EQ (r.key, 11);
    EXPECT_EQ (r.tempo, 120);
    EXPECT_EQ (r.measures, 1);
    EXPECT_EQ (r.category, 12);
    // The number is taken from the front of the text, past the space and plus sign, and the
    // letters after it are ignored.
    EXPECT_EQ (read ("<Riff Tempo=\" +88bpm\" Measures=\"x\"/>").tempo, 88);
}

TEST (ZnRiffFile, StringNoteValuesAndOlderNames)
{
    struct Case
    {
        const char* attributes;
        int legato, expressionPos, articulation, fret, vibratoType, vibrato;
    };
    const Case cases[] {
        { "Legato=\"1/8 Slide Out\" ExpPos=\"20\"", 3, 87, 0, 0, 0, 0 },
        { "Legato=\"1/4 Slide Out\"", 3, 75, 0, 0, 0, 0 },
        { "Legato=\"slide out\" ExpPos=\"0\"", 3, 1, 0, 0, 0, 0 },
        { "Legato=\"SLIDE OUT\"", 3, 50, 0, 0, 0, 0 },
        { "Legato=\"Legato Slide\" ExpPos=\"80\"", 1, 50, 0, 0, 0, 0 },
        { "Articulation=\"Pop\"", 0, 50, 4, 0, 0, 0 },
        { "Articulation=\"PM\"", 0, 50, 2, 0, 0, 0 },
        { "Articulation=\"pm\"", 0, 50, 0, 0, 0, 0 },
        { "Fret=\"24\"", 0, 50, 0, 12, 0, 0 },
        { "Fret=\"23\"", 0, 50, 0, 11, 0, 0 },
        { "Fret=\"22\"", 0, 50, 0, 22, 0, 0 },
        { "Fret=\"40\"", 0, 50, 0, 22, 0, 0 },
        { "Fret=\"-3\"", 0, 50, 0, 0, 0, 0 },
        { "Vibrato-Type=\"Vib Rate 1/16\" Vibrato-Percentage=\"40\"", 0, 50, 0, 0, 2, 40 },
        { "Vibrato-Type=\"NV\" Vibrato-Percentage=\"40\"", 0, 50, 0, 0, 0, 0 },
        { "Vibrato-Percentage=\"40\"", 0, 50, 0, 0, 0, 40 },
        { "Vibrato-Percentage=\"400\"", 0, 50, 0, 0, 0, 100 },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        const auto riff = read (noteXml (juce::String ("Begin=\"1\" End=\"1\" ") + c.attributes));
        ASSERT_EQ (riff.stringNotes[0].size(), 1u);
        const auto& n = riff.stringNotes[0].front();
        EXPECT_EQ (n.legato, c.legato);
        // The older names hold the position themselves: 1/8 gives 87 and 1/4 gives 75, that is 100
        // less an eighth or a quarter, and ExpPos is ignored. A plain slide out takes ExpPos, at
        // least 1, or 50 when it is missing.
        EXPECT_EQ (n.expressionPos, c.expressionPos);
        // Unlike legato names, these must match in case: PM gives 2, pm gives 0.
        EXPECT_EQ (n.articulation, c.articulation);
        // Frets above 22 come down an octave before the limit applies: 24 gives 12, while 40 gives
        // 28 and then 22. Negative frets become 0.
        EXPECT_EQ (n.fret, c.fret);
        EXPECT_EQ (n.vibratoType, c.vibratoType);
        // NV clears the percentage, but a missing type keeps it. Values above 100 are cut to 100.
        EXPECT_EQ (n.vibratoRange, c.vibrato);
        EXPECT_EQ (n.duration, 100);
    }
}

TEST (ZnRiffFile, BendPoints)
{
    juce::String six;
    for (int i = 0; i < 6; ++i)
        six << "<Bend-Point Position=\"0." << i << "\" Value=\"" << i << "\"/>";
    // Only the first four points are kept, so the last one is 0.3 with value 3.
    const auto many = read (noteXml ("Bend-Type=\"Bend\"", six)).stringNotes[0].front();
    EXPECT_EQ (many.bendType, 1);
    ASSERT_EQ (many.bendPointCount, 4);
    EXPECT_DOUBLE_EQ (many.bendPoints[3].position, 0.3);
    EXPECT_EQ (many.bendPoints[3].value, 3);

    // Loading does not fill in the default shape, unlike setBendType (1) on a new note, which
    // gives two points.
    const auto none = read (noteXml ("Bend-Type=\"Bend\"")).stringNotes[0].front();
    EXPECT_EQ (none.bendType, 1);
    EXPECT_EQ (none.bendPointCount, 0);

    // Values outside the bend range and positions that go back are clamped.
    const auto odd = read (noteXml ("Bend-Type=\"Release\"",
                                    "<Bend-Point Position=\"0.6\" Value=\"-7\"/><Bend-Point Position=\"0.2\" Value=\"99\"/>"
                                    "<Bend-Point Position=\"nan\" Value=\"2\"/><Bend-Point Position=\"5\"/>"))
                         .stringNotes[0].front();
    // Values are held within 0 to 4 and a position can't go below the one before it: 0.2 after 0.6
    // becomes 0.6, and so does nan. Position 5 is cut to 1.0, the end of the note.
    ASSERT_EQ (odd.bendPointCount, 4);
    EXPECT_EQ (odd.bendPoints[0].value, 0);
    EXPECT_EQ (odd.bendPoints[1].value, 4);
    EXPECT_DOUBLE_EQ (odd.bendPoints[1].position, 0.6);
    EXPECT_DOUBLE_EQ (odd.bendPoints[2].position, 0.6);
    EXPECT_DOUBLE_EQ (odd.bendPoints[3].position, 1.0);

    const auto noBend = read (noteXml ("Bend-Type=\"No Bend\"", "<Bend-Point Position=\"0.5\" Value=\"4\"/>"));
    EXPECT_EQ (noBend.stringNotes[0].front().bendPointCount, 0);
}

TEST (ZnRiffFile, ContainersAndStringIds)
{
    const auto measures = read ("<Riff><Measure><String ID=\"1\"><Note Begin=\"2\" End=\"3\"/></String>"
                                "<Note FX=\"1\" Articulation=\"Buzz\" Begin=\"1\" End=\"1\" Velocity=\"70\" Off-Velocity=\"9\"/>"
                                "</Measure><measure><String ID=\"2\"><Note/></String></measure></Riff>");
    ASSERT_EQ (measures.stringNotes[3].size(), 1u);
    EXPECT_EQ (measures.stringNotes[3].front().begin, 1);
    EXPECT_EQ (measures.stringNotes[3].front().end, 2);
    EXPECT_EQ (measures.stringNotes[3].front().string, 3);
    // The second container is spelled "measure" in lower case and is not entered, so its note on
    // ID 2 is missing. String elements are less strict: STRING is accepted below.
    EXPECT_TRUE (measures.stringNotes[2].empty());
    // An FX note stands outside any String element and is recognised by FX="1". Its Off-Velocity
    // of 9 is dropped.
    ASSERT_EQ (measures.fxNotes.size(), 1u);
    EXPECT_EQ (measures.fxNotes.front().articulation, 12);
    EXPECT_EQ (measures.fxNotes.front().offVelocity, 0);
    EXPECT_EQ (measures.fxNotes.front().kind, ZnRiffNote::fxNote);

    // Only IDs 1 to 4 name a list. Notes under any other ID, or under none, are left out while the
    // file still loads.
    for (const char* id : { "ID=\"5\"", "ID=\"0\"", "", "ID=\"-1\"" })
        EXPECT_TRUE (read (juce::String ("<Riff><String ") + id + "><Note/></String></Riff>").hasNoNotes()) << id;

    // Any child of a "String" is a note; a missing begin is step 0.
    const auto loose = read ("<Riff><STRING ID=\"3\"><Whatever Fret=\"2\"/></STRING></Riff>");
    ASSERT_EQ (loose.stringNotes[1].size(), 1u);
    EXPECT_EQ (loose.stringNotes[1].front().begin, 0);
    EXPECT_EQ (loose.stringNotes[1].front().end, 0);
}

TEST (ZnRiffFile, HostileFilesAreClampedOrRefused)
{
    EXPECT_EQ (read ("<Riff Measures=\"0\"/>").measures, 1);
    EXPECT_EQ (read ("<Riff Measures=\"1000\"/>").measures, 64);
    // The number is too large for an int and must end at the upper limit, not wrap to some other
    // value.
    EXPECT_EQ (read ("<Riff Measures=\"99999999999999999999\"/>").measures, 64);
    EXPECT_EQ (read ("<Riff Tempo=\"0\"/>").tempo, 1);
    EXPECT_EQ (read ("<Riff Tempo=\"-40\"/>").tempo, 1);

    // Begin is the smallest int, so taking 1 off it for the 0-based step would overflow in plain
    // int arithmetic. The reader has to avoid that to arrive at 0.
    const auto n = read (noteXml ("Velocity=\"500\" Off-Velocity=\"-2\" Begin=\"-2147483648\" End=\"99999999999\" "
                                  "Duration-Percentage=\"0\""))
                       .stringNotes[0].front();
    EXPECT_EQ (n.velocity, 127);
    EXPECT_EQ (n.offVelocity, 0);
    EXPECT_EQ (n.begin, 0);
    EXPECT_EQ (n.end, ZnRiffFile::maxStep);
    EXPECT_EQ (n.duration, 1);

    // The 5000 notes lie on separate steps in the text, so the trimming of overlaps gives no
    // reason to drop them.
    std::string huge ("<Riff><String ID=\"4\">");
    for (int i = 1; i <= 5000; ++i)
        huge += "<Note Begin=\"" + std::to_string (i) + "\" End=\"" + std::to_string (i) + "\"/>";
    huge += "</String></Riff>";
    EXPECT_EQ (read (huge).stringNotes[0].size(), (size_t) ZnRiffFile::maxNotesPerList);

    ZnRiff untouched;
    untouched.author = "kept";
    // The last text has a Riff root and is refused all the same, because of its document type with
    // an entity. Author would change first if a refused text were partly applied.
    for (const char* bad : { "<Preset Author=\"x\"/>", "not xml at all", "",
                             "<!DOCTYPE Riff [<!ENTITY a \"b\">]><Riff Author=\"&a;\"/>" })
    {
        EXPECT_FALSE (ZnRiffFile::loadRiffFromText (bad, untouched)) << bad;
        EXPECT_EQ (untouched.author, "kept");
    }
}

TEST (ZnRiffFile, SavingIsSafe)
{
    ScopedTempDir dir;
    ZnRiff riff = fullRiff (dir.get());

    // Names and folders that would leave the folder are refused; nothing is written.
    struct Case { juce::String path, name; };
    // A lone star leaves an empty name once the mark is removed. A path with ".." is refused even
    // where it leads back to the same folder, and a missing folder is not created.
    for (const auto& c : { Case { dir.path(), "../escape" }, Case { dir.path(), ".." }, Case { dir.path(), "a\\b" },
                           Case { dir.path(), "*" }, Case { "relative/folder", "Riff" },
                           Case { dir.path() + "/../" + dir.get().getFileName(), "Riff" },
                           Case { dir.path() + "/missing", "Riff" } })
    {
        ZnRiff r = riff;
        r.path = c.path;
        r.name = c.name;
        // Starts as saved, so the check below proves that the refusal itself sets the riff to
        // unsaved and adds the star.
        r.saved = true;
        EXPECT_FALSE (ZnRiffFile::saveRiff (r)) << c.path << " " << c.name;
        EXPECT_FALSE (r.saved);
        EXPECT_TRUE (r.name.endsWith ("*"));
    }
    EXPECT_FALSE (dir.get().getParentDirectory().getChildFile ("escape.briff").exists());
    EXPECT_EQ (dir.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    // A failed write leaves the riff unsaved and what stood there intact.
    riff.name = "Blocked";
    // Puts a folder with a file in it where the riff file should go, so the write can't replace
    // it.
    ASSERT_TRUE (dir.get().getChildFile ("Blocked.briff").getChildFile ("keep").create());
    EXPECT_FALSE (ZnRiffFile::saveRiff (riff));
    EXPECT_FALSE (riff.saved);
    EXPECT_TRUE (dir.get().getChildFile ("Blocked.briff").getChildFile ("keep").existsAsFile());
    EXPECT_EQ (dir.get().getNumberOfChildFiles (juce::File::findFiles), 0);   // no temporary file left

    // Loading a missing file leaves the given riff.
    ZnRiff current;
    // When loadRiff fails, current becomes a copy of given. loadRiffFromText differs here: it
    // leaves its riff as it was.
    ZnRiff given = fullRiff (dir.get());
    given.name = "Nowhere";
    EXPECT_FALSE (ZnRiffFile::loadRiff (current, given));
    EXPECT_EQ (current, given);

    // A file whose root is not a riff is refused.
    dir.get().getChildFile ("Other.briff").replaceWithText ("<XRD_STATE/>");
    // This file exists, so the refusal comes from its root element and not from a missing file.
    given.name = "Other";
    EXPECT_FALSE (ZnRiffFile::loadRiff (current, given));
    EXPECT_EQ (current, given);
}

TEST (ZnRiffFile, StateChildCarriesPathAndNameAndComesBackSaved)
{
    ScopedTempDir dir;
    ZnRiff riff = fullRiff (dir.get());
    riff.setSaveState (false);
    auto element = ZnRiffFile::createStateRiffXml (riff);
    EXPECT_EQ (element->getStringAttribute ("Path"), dir.path());
    // The state keeps the name with its star, while restoring removes it and marks the riff as
    // saved.
    EXPECT_EQ (element->getStringAttribute ("Name"), "Walk & <Talk>*");

    ZnRiff restored;
    ZnRiffFile::loadStateRiffXml (*element, restored);
    ZnRiff expected = riff;
    expected.setSaveState (true);
    EXPECT_EQ (restored, expected);

    // A state naming a file outside its folder never becomes a file path.
    element->setAttribute ("Name", "../../victim");
    ZnRiffFile::loadStateRiffXml (*element, restored);
    // An empty File stands for no usable path. Saving the restored riff is then refused, so a name
    // from a state can't lead out of the folder.
    EXPECT_EQ (ZnRiffFile::riffFile (restored), juce::File());
    EXPECT_FALSE (ZnRiffFile::saveRiff (restored));
}

TEST (ZnRiffFile, FactoryRiffIsInstalledAndReadsBackAsWritten)
{
    // Relies on the factory riffs having been installed under the test process's root before this
    // runs.
    const auto installed = TestDataRoot::processRoot().getChildFile ("Olvar Sound/Riffs/Bass/Groove n12 100.briff");
    ASSERT_TRUE (installed.existsAsFile());

    ZnRiff given;
    given.path = installed.getParentDirectory().getFullPathName();
    given.name = "Groove n12 100";
    ZnRiff riff;
    ASSERT_TRUE (ZnRiffFile::loadRiff (riff, given));
    EXPECT_EQ (riff.measures, 2);
    EXPECT_EQ (riff.tempo, 100);
    EXPECT_EQ (riff.key, 4);
    EXPECT_FALSE (riff.hasNoNotes());

    ScopedTempDir dir;
    // Sends the save to the temporary folder so that the installed file stays as it is. The path
    // is not part of the text, so both files must match byte for byte.
    riff.path = dir.path();
    ASSERT_TRUE (ZnRiffFile::saveRiff (riff));
    EXPECT_EQ (dir.get().getChildFile ("Groove n12 100.briff").loadFileAsString(), installed.loadFileAsString());
}
