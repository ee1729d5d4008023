/*
 * Saves and loads effect and global presets through XRDPresetBinding on real files, then compares
 * the file text, the whole parameter list and the reverb or equaliser behind it with what is
 * expected. A PresetFileFixture supplies the parameter list, the rack built on it and a folder
 * tree; the tests write a document into that tree, load it, and read values back by parameter id.
 * Tests set a known value before a load, so that a refused file shows as an unchanged list and an
 * accepted one as a changed one. The last tests take the reverb's user response through the saved
 * plugin state, and one of them renders audio to compare two instances sample by sample.
 */
#include "PresetTestSupport.h"
#include "parameters/ParameterListFixture.h"
#include "dsp/ZnFxModuleV1.h"
#include "foundation/ZnSafeXml.h"
#include "parameters/XRDPresetBinding.h"
#include "presets/ZnPreset.h"
#include "tests/WavImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <sstream>

namespace
{
/** A parameter list with an effects rack and a library of each effect kind
    over folders of its own. */
struct PresetFileFixture
{
    // The rack takes pointers into f, so it can be built only once f exists. The body then creates
    // the folders and stores their paths as settings before a test asks library() for a manager,
    // which is handed the same settings through tree.info.
    PresetFileFixture() : rack (&f.instrument, f.list.get())
    {
        // Pairs a settings key with the folder the tests use in relative paths such as
        // "comp/Punch.fxcompstate". A folder renamed here must be renamed in those paths too.
        const std::pair<const char*, const char*> keys[] { { "CompPath", "comp" }, { "EchoPath", "echo" },
                                                           { "EQPath", "eq" }, { "ReverbPath", "reverb" },
                                                           { "GlobalPath", "global" } };
        for (const auto& [key, folder] : keys)
        {
            tree.folder (folder).createDirectory();
            tree.setSetting (key, tree.folder (folder).getFullPathName());
        }
        // Puts the whole list on its defaults, so a test has to set just the values it cares
        // about. The byte-exact test relies on this for the nine compressor values it doesn't set.
        for (int id = 0; id < ZnParameterList::numParameters; ++id)
            list().setParameter (id, list().getParam (id)->default_);
    }

    XRDParameterList& list() { return *f.list; }

    // kind and wildcard have to belong together, such as Compressor with "*.fxcompstate". The
    // manager is given a raw pointer to the list, so tests declare their library after the
    // fixture, which makes it go first on destruction.
    std::unique_ptr<ZnPresetManager> library (PresetType kind, const char* wildcard)
    {
        return std::make_unique<ZnPresetManager> (f.list.get(), "Me", "W", wildcard, kind, tree.info);
    }

    /** Every parameter's value. */
    std::vector<float> values()
    {
        // The index in the vector equals the parameter id, which lets a test copy the values and
        // overwrite single entries to build its expectation.
        std::vector<float> v;
        for (int id = 0; id < ZnParameterList::numParameters; ++id)
            v.push_back (list().getParameter (id));
        return v;
    }

    /** Sets every parameter of first..last to a value inside its range that
        differs from its default. */
    void moveRange (int first, int last, float where)
    {
        // Both ends are included, so 47 to 58 moves twelve parameters. where is a fraction of the
        // range: 0 gives min_, 0.25 on a range of 0 to 4 gives 1.
        for (int id = first; id <= last; ++id)
        {
            // A switch ignores where and goes to the side opposite its default, with -1 for off
            // and 1 for on. Two calls with different fractions therefore leave a switch at the
            // same value.
            auto* p = list().getParam (id);
            const float v = p->kind_ == ZnParam::kindBool ? (p->default_ > 0.5f ? -1.0f : 1.0f)
                                                          : p->min_ + where * (p->max_ - p->min_);
            // Integer parameters are rounded so that they get a whole number: on a range of 0 to
            // 10, 0.25 gives 2.5, which becomes 3.
            list().setParameter (id, p->kind_ == ZnParam::kindInt ? std::round (v) : v);
        }
    }

    // Creates missing parent folders and replaces an existing file, so a test can reuse one name
    // for many documents. replaceWithText turns "\n" into "\r\n", which makes the file longer than
    // the text; tests that count bytes must allow for that.
    juce::File write (const char* relative, const juce::String& text)
    {
        const auto file = tree.folder (relative);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
        return file;
    }

    // The order of these members matters: rack is built from f and so must follow it. Destruction
    // runs the other way, with the rack going before the list and instrument it points to.
    PresetTree tree;
    ParameterListFixture f;
    ZnFxModuleV1 rack;
};

// The root name is free, so equaliser and reverb documents are made here as well. children is
// inserted as markup without escaping. The text has exactly one "\n", after the XML declaration,
// and that adds one byte when write() stores it.
juce::String compressorDocument (const juce::String& root, const juce::String& children)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + " Author=\"\" Category=\"Rock\" Rating=\"0\">"
           + children + "</" + root + ">";
}

/** A stereo 16-bit WAV of n samples of a decaying click. */
juce::File writeWav (const juce::File& file, int n)
{
    // A FileOutputStream on an existing file continues at its end instead of emptying it. Without
    // the delete, writing a second WAV to the same path would leave the first one in front.
    file.deleteFile();
    file.getParentDirectory().createDirectory();
    juce::WavAudioFormat wav;
    // The writer owns the stream and completes the WAV header when it is destroyed on return, so
    // the caller gets a finished file.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 2, 16, {}, 0));
    juce::AudioBuffer<float> buffer (2, n);
    // The left channel falls by a factor of e every 100 samples and the right every 50, both from
    // 1.0. The channels thus differ, and the tests tell files apart by their frame count.
    for (int i = 0; i < n; ++i)
        buffer.setSample (0, i, std::exp (-0.01f * (float) i)), buffer.setSample (1, i, std::exp (-0.02f * (float) i));
    writer->writeFromAudioSampleBuffer (buffer, 0, n);
    return file;
}
} // namespace

// Pins the exact text of an effect preset: line ends, indentation, the order of the parameters and
// how numbers are printed. Three values are set by the test and the other nine come from the
// defaults.
TEST (EffectPresetFile, CompressorFileIsByteExact)
{
    PresetFileFixture x;
    x.list().setParameter (FX_Comp_Thres, -18.0f);
    x.list().setParameter (FX_Comp_Ratio, 4.0f);
    // 0.3 has no exact float form, so the file shows the digits of the float widened to double,
    // 0.300000011920929. Values such as -18 and 4 are exact and print with one decimal.
    x.list().setParameter (FX_Comp_AttackTime, 0.3f);
    auto library = x.library (Compressor, "*.fxcompstate");
    const auto path = x.tree.folder ("comp/Punch.fxcompstate").getFullPathName();

    // The ampersand in the author's name must come out as an entity, and the index -1 lies outside
    // the category table, hence "Rock" in the expected text.
    ASSERT_TRUE (XRDPresetBinding::saveFXPreset (x.list(), *library, path, "Ann & Bo", -1));
    const juce::String expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "\r\n"
        "<Compressor Author=\"Ann &amp; Bo\" Category=\"Rock\" Rating=\"0\">\r\n"
        "  <Parameter Name=\"FX-Comp-Toggle\" Value=\"1.0\"/>\r\n"
        "  <Parameter Name=\"FX-Comp-AttackTime\" Value=\"0.300000011920929\"/>\r\n"
        "  <Parameter Name=\"FX-Comp-ReleaseTime\" Value=\"300.0\"/>\r\n"
        "  <Parameter Name=\"FX-Comp-SoftKnee\" Value=\"0.0\"/>\r\n"
        "  <Parameter Name=\"FX-Comp-Thres\" Value=\"-18.0\"/>\r\n"
        "  <Parameter Name=\"FX-Comp-Ratio\" Value=\"4.0\"/>\r\n"
        "  <Parameter Name=\"FX-Comp-RMSDetection\" Value=\"0.0\"/>\r\n"
        "  <Parameter Name=\"FX-Comp-AutoGain\" Value=\"0.0\"/>\r\n"
        "  <Parameter Name=\"FX-Comp-AutoRelease\" Value=\"0.0\"/>\r\n"
        "  <Parameter Name=\"FX-Comp-MakeupGain\" Value=\"5.0\"/>\r\n"
        "  <Parameter Name=\"FX-Comp-CFAttackTime\" Value=\"0.2000000029802322\"/>\r\n"
        "  <Parameter Name=\"FX-Comp-CFReleaseTime\" Value=\"1.0\"/>\r\n"
        "</Compressor>\r\n";
    // Compares the file's content directly, because parsing it as XML would hide differences in
    // line ends, spacing and escaping.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (juce::File (path).loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), expected);
    // A successful save makes the written file the library's current preset, and the template
    // takes its name from the file name without the extension.
    EXPECT_EQ (library->getCurrentPresetInfo().path, path);
    EXPECT_EQ (library->presetTemplate.name, "Punch");

    // Category by index; an index outside the table counts as the first.
    for (const auto& [index, category] : { std::pair { 3, "Jazz" }, std::pair { 12, "Other" }, std::pair { 13, "Rock" } })
    {
        // Saves over the same path in each pass, so this also covers replacing an existing preset.
        // Index 12 still names an entry, while 13 is just past the table and falls back to the
        // first.
        ASSERT_TRUE (XRDPresetBinding::saveFXPreset (x.list(), *library, path, "A", index));
        EXPECT_TRUE (juce::File (path).loadFileAsString().contains ("Category=\"" + juce::String (category) + "\"")) << index;
    }
}

TEST (EffectPresetFile, RoundTripPerKindLeavesOtherParametersAlone)
{
    // first and last are inclusive parameter ids, and root is the tag expected in the file, which
    // isn't always the kind's name: Echo writes "Delay".
    struct Case { PresetType kind; const char* wildcard; const char* file; int first, last; const char* root; };
    // The four id ranges adjoin without overlapping: 47 to 58, 59 to 116, 117 to 182 and 183 to
    // 192. A load that ran one id too far would write into the neighbouring effect and be caught
    // by the full comparison below.
    for (const auto& c : { Case { Compressor, "*.fxcompstate", "comp/p.fxcompstate", 47, 58, "Compressor" },
                           Case { Echo, "*.fxechostate", "echo/p.fxechostate", 117, 182, "Delay" },
                           Case { EQ, "*.fxeqstate", "eq/p.fxeqstate", 59, 116, "EQ" },
                           Case { Reverb, "*.fxreverbstate", "reverb/p.fxreverbstate", 183, 192, "Reverb" } })
    {
        // A new fixture for each kind starts again from the defaults, so nothing carries over from
        // the kind before.
        PresetFileFixture x;
        auto library = x.library (c.kind, c.wildcard);
        const auto path = x.tree.folder (c.file).getFullPathName();
        x.moveRange (c.first, c.last, 0.25f);
        const auto saved = x.values();
        ASSERT_TRUE (XRDPresetBinding::saveFXPreset (x.list(), *library, path, "Me", 0)) << c.root;
        EXPECT_TRUE (juce::File (path).loadFileAsString().contains ("<" + juce::String (c.root) + " Author=\"Me\" Category=\"Rock\""));

        // Everything changes; loading the preset restores its range only.
        x.moveRange (0, ZnParameterList::numParameters - 1, 0.75f);
        // Reads the values back from the list instead of computing them, so anything setParameter
        // does to a value is already included. The preset's own range is then replaced by what was
        // saved.
        auto expected = x.values();
        for (int id = c.first; id <= c.last; ++id)
            expected[(size_t) id] = saved[(size_t) id];
        ASSERT_TRUE (XRDPresetBinding::loadFXPreset (x.list(), path, c.kind)) << c.root;
        // The floats are compared for equality, without tolerance: the decimals in the file must
        // read back as the very same float.
        EXPECT_EQ (x.values(), expected) << c.root;

        // Another kind's file is refused and changes nothing.
        const auto other = c.kind == Compressor ? EQ : Compressor;
        // The compressor's file is offered as an equaliser preset and the other three as
        // compressor presets, so the root element never fits the kind asked for.
        EXPECT_FALSE (XRDPresetBinding::loadFXPreset (x.list(), path, other)) << c.root;
        EXPECT_EQ (x.values(), expected) << c.root;
    }
}

// Runs a table of documents through the compressor loader. Each row states whether the load
// succeeds and which parameters end up different from the common starting values; all others must
// stay put, even when the load succeeds.
TEST (EffectPresetFile, ReadingIsByNameWithinTheRange)
{
    PresetFileFixture x;
    const auto before = x.values();
    // A document written as a file of bytes bytes (each "\n" written as
    // "\r\n"), its parameter followed by spaces.
    const auto ofSize = [] (juce::int64 bytes)
    {
        const auto parameter = juce::String ("<Parameter Name=\"FX-Comp-Ratio\" Value=\"4\"/>");
        const auto document = compressorDocument ("Compressor", parameter);
        // Counts the bytes the file will have: the UTF-8 length plus one for each "\n", found by
        // comparing the length with and without them. A document of 150 bytes with one line break
        // makes a file of 151.
        const auto written = (juce::int64) document.getNumBytesAsUTF8() + document.length() - document.removeCharacters ("\n").length();
        // The spaces go inside the root after the parameter, where they are mere white space, so
        // the length changes and the meaning doesn't. To reach 1000 bytes from 151, 849 spaces are
        // added.
        return compressorDocument ("Compressor", parameter + juce::String::repeatedString (" ", (int) (bytes - written)));
    };
    // loads is the expected return value, and changes holds pairs of id and value. An empty list
    // with loads true means that the document was accepted but nothing in it applied.
    struct Case { const char* what; juce::String text; bool loads; std::vector<std::pair<int, float>> changes; };
    // Finite values beyond the range are clamped, so a ratio of 1e9 gives 8, while "nan" and
    // "1e999", which overflows to infinity, leave the parameter as it was. Names of other effects
    // are skipped without failing the load. A document type makes the whole file refused, although
    // its entity would have given a usable ratio.
    const Case cases[] {
        { "reverse order", compressorDocument ("Compressor", "<Parameter Name=\"FX-Comp-Ratio\" Value=\"6\"/><Parameter Name=\"FX-Comp-Thres\" Value=\"-30\"/>"),
          true, { { FX_Comp_Ratio, 6.0f }, { FX_Comp_Thres, -30.0f } } },
        { "lower-case root and child", compressorDocument ("compressor", "<parameter Name=\"FX-Comp-Ratio\" Value=\"3\"/>"),
          true, { { FX_Comp_Ratio, 3.0f } } },
        { "attribute names are exact", compressorDocument ("Compressor", "<Parameter name=\"FX-Comp-Ratio\" Value=\"3\"/><Parameter Name=\"FX-Comp-Ratio\" value=\"3\"/>"),
          true, { { FX_Comp_Ratio, 1.0f } } },
        { "missing value reads 0", compressorDocument ("Compressor", "<Parameter Name=\"FX-Comp-MakeupGain\"/>"),
          true, { { FX_Comp_MakeupGain, 0.0f } } },
        { "a name outside the range", compressorDocument ("Compressor", "<Parameter Name=\"FX-EQ-Gain1\" Value=\"9\"/><Parameter Name=\"FX-Bypassed\" Value=\"-1\"/>"),
          true, {} },
        { "the later element wins", compressorDocument ("Compressor", "<Parameter Name=\"FX-Comp-Ratio\" Value=\"3\"/><Parameter Name=\"FX-Comp-Ratio\" Value=\"5\"/>"),
          true, { { FX_Comp_Ratio, 5.0f } } },
        { "clamped to the range", compressorDocument ("Compressor", "<Parameter Name=\"FX-Comp-Ratio\" Value=\"1e9\"/><Parameter Name=\"FX-Comp-Thres\" Value=\"-1e30\"/>"),
          true, { { FX_Comp_Ratio, 8.0f }, { FX_Comp_Thres, -59.9f } } },
        { "non-finite values ignored", compressorDocument ("Compressor", "<Parameter Name=\"FX-Comp-Ratio\" Value=\"nan\"/><Parameter Name=\"FX-Comp-Thres\" Value=\"1e999\"/>"),
          true, {} },
        { "switches are not clamped", compressorDocument ("Compressor", "<Parameter Name=\"FX-Comp-SoftKnee\" Value=\"7\"/>"),
          true, { { FX_Comp_SoftKnee, 1.0f } } },
        { "an equaliser document", compressorDocument ("EQ", "<Parameter Name=\"FX-Comp-Ratio\" Value=\"3\"/>"), false, {} },
        { "not xml", "Compressor: ratio 3", false, {} },
        { "a document type", "<?xml version=\"1.0\"?><!DOCTYPE c [<!ENTITY r \"3\">]><Compressor><Parameter Name=\"FX-Comp-Ratio\" Value=\"&r;\"/></Compressor>",
          false, {} },
        { "as long as the size bound", ofSize (ZnPreset::maxFXPresetBytes), true, { { FX_Comp_Ratio, 4.0f } } },
        { "one byte longer", ofSize (ZnPreset::maxFXPresetBytes + 1), false, {} },
    };
    for (const auto& c : cases)
    {
        // Every row begins with the same values, so a change left by the row before can't pass for
        // a result of this one.
        x.moveRange (0, ZnParameterList::numParameters - 1, 0.0f);
        x.list().setParameter (FX_Comp_Ratio, 1.0f);
        auto expected = x.values();
        for (const auto& [id, value] : c.changes)
            expected[(size_t) id] = value;
        const auto file = x.write ("comp/case.fxcompstate", c.text);
        EXPECT_EQ (XRDPresetBinding::loadFXPreset (x.list(), file.getFullPathName(), Compressor), c.loads) << c.what;
        // Goes over the whole list and not just the ids in changes, so a write to an unrelated
        // parameter also fails the row.
        for (int id = 0; id < ZnParameterList::numParameters; ++id)
            EXPECT_FLOAT_EQ (x.list().getParameter (id), expected[(size_t) id]) << c.what << ", id " << id;
    }
    juce::ignoreUnused (before);
    EXPECT_FALSE (XRDPresetBinding::loadFXPreset (x.list(), x.tree.folder ("comp/missing.fxcompstate").getFullPathName(), Compressor));
    EXPECT_FALSE (XRDPresetBinding::loadFXPreset (x.list(), x.tree.folder ("comp/case.fxcompstate").getFullPathName(), FXRack));
}

TEST (EffectPresetFile, EqualiserIsRebuiltOnceAndReverbTypeTakesTheUserResponse)
{
    PresetFileFixture x;
    // The three settings of the first filter arrive as separate elements, with the gain ahead of
    // the type and the frequency. The filter checked below must reflect all of them together.
    const auto eq = x.write ("eq/e.fxeqstate", compressorDocument ("EQ", "<Parameter Name=\"FX-EQ-Gain1\" Value=\"6\"/><Parameter Name=\"FX-EQ-FilterType1\" Value=\"2\"/>"
                                                                        "<Parameter Name=\"FX-EQ-Freq1\" Value=\"1000\"/>"
                                                                        "<Parameter Name=\"FX-EQ-FilterType2\" Value=\"99\"/>"));
    ASSERT_TRUE (XRDPresetBinding::loadFXPreset (x.list(), eq.getFullPathName(), EQ));
    EXPECT_TRUE (x.rack.mainEQ.initialised.load());
    // The response is asked for at an angular frequency per sample: 2 pi times 1000 / 44100 is
    // about 0.1425. At that centre frequency the gain of 6 from the preset must appear. Filters
    // count from 0 here and from 1 in the parameter names.
    EXPECT_NEAR (x.rack.mainEQ.getFilter (0)->magnitudeResponse (2.0f * (float) M_PI * 1000.0f / 44100.0f), 6.0f, 0.05f);
    EXPECT_EQ (x.list().getParameter (FX_EQ_FilterType2), 4.0f);

    // Types are clamped to 0 to 4, so 99 becomes 4 and -3 becomes 0. Type 4 is kept although no
    // user response has been loaded in this fixture, and the reverb still has to report itself
    // ready.
    for (const auto& [text, type] : { std::pair { "99", 4.0f }, std::pair { "-3", 0.0f }, std::pair { "2", 2.0f } })
    {
        const auto file = x.write ("reverb/t.fxreverbstate", compressorDocument ("Reverb", "<Parameter Name=\"FX-Reverb-IRType\" Value=\""
                                                                                              + juce::String (text) + "\"/>"));
        ASSERT_TRUE (XRDPresetBinding::loadFXPreset (x.list(), file.getFullPathName(), Reverb));
        EXPECT_EQ (x.list().getParameter (FX_Reverb_IRType), type) << text;
        EXPECT_TRUE (x.rack.reverb.isReady());
    }
}

TEST (EffectPresetFile, UserImpulseResponseOfReverbPresets)
{
    PresetFileFixture x;
    auto library = x.library (Reverb, "*.fxreverbstate");
    // The length of 300 frames serves as the mark of this file: later checks look at it to see
    // which response is loaded.
    const auto wav = writeWav (x.tree.folder ("irs/Plate.wav"), 300);
    auto document = [] (const juce::String& irElement)
    { return compressorDocument ("Reverb", "<Parameter Name=\"FX-Reverb-IRType\" Value=\"4\"/>" + irElement); };
    // Rewrites the same preset file for every call, so what is loaded is the text just passed in.
    auto load = [&] (const juce::String& text)
    {
        const auto file = x.write ("reverb/r.fxreverbstate", text);
        return XRDPresetBinding::loadFXPreset (x.list(), file.getFullPathName(), Reverb);
    };

    ASSERT_TRUE (load (document ("<third_IR path=\"" + wav.getFullPathName() + "\"/>")));
    // Responses count from 0, so index 4 is the fifth one, the user's. The pointer is kept to
    // recognise later whether the response object was replaced.
    const auto* fifth = x.rack.reverb.getIR (4);
    ASSERT_NE (fifth, nullptr);
    EXPECT_EQ (fifth->getLength(), 300);
    EXPECT_EQ (x.rack.reverb.userIRPath, wav.getFullPathName());
    EXPECT_EQ (x.rack.reverb.getIRType(), 4);

    // The same path in another letter case is not read again.
    writeWav (wav, 500);
    // The file on disk now has 500 frames, so an unchanged pointer and a length of 300 show that
    // it wasn't read. The element name is in capitals here as well and must still be recognised.
    ASSERT_TRUE (load (document ("<THIRD_IR path=\"" + wav.getFullPathName().toUpperCase() + "\"/>")));
    EXPECT_EQ (x.rack.reverb.getIR (4), fifth);
    EXPECT_EQ (fifth->getLength(), 300);

    // Saving right after loading writes the same path back.
    ASSERT_TRUE (load (document ("<third_IR path=\"" + wav.getFullPathName() + "\"/>")));
    const auto saved = x.tree.folder ("reverb/saved.fxreverbstate").getFullPathName();
    ASSERT_TRUE (XRDPresetBinding::saveFXPreset (x.list(), *library, saved, "Me", 0));
    EXPECT_TRUE (juce::File (saved).loadFileAsString().contains ("<third_IR path=\"" + wav.getFullPathName() + "\"/>"));

    // Unusable paths are stored but load nothing; the loaded response stays.
    const auto notWav = x.write ("irs/notes.wav", "RIFF? no");
    // The paths stand for different failures: content that is no WAV behind the right extension, a
    // folder, a missing file, a relative path and an empty one.
    for (const auto& path : { notWav.getFullPathName(), x.tree.folder ("irs").getFullPathName(),
                              x.tree.folder ("irs/missing.wav").getFullPathName(), juce::String ("relative.wav"), juce::String() })
    {
        // An unusable response doesn't fail the preset: the load returns true, the path is stored
        // as given, and the response of 300 frames loaded before remains in place.
        ASSERT_TRUE (load (document ("<third_IR path=\"" + path + "\"/>"))) << path;
        EXPECT_EQ (x.rack.reverb.userIRPath, path);
        ASSERT_NE (x.rack.reverb.getIR (4), nullptr) << path;
        EXPECT_EQ (x.rack.reverb.getIR (4)->getLength(), 300) << path;
    }
    // The last path in the loop was empty while a response is still loaded. The saved element is
    // empty too, so saving goes by userIRPath and not by the response in memory.
    ASSERT_TRUE (XRDPresetBinding::saveFXPreset (x.list(), *library, saved, "Me", 0));
    EXPECT_TRUE (juce::File (saved).loadFileAsString().contains ("<third_IR path=\"\"/>"));

    // A preset without "third_IR" leaves the stored path alone.
    x.rack.reverb.userIRPath = "kept";
    ASSERT_TRUE (load (document ({})));
    EXPECT_EQ (x.rack.reverb.userIRPath, "kept");

    // A file that is not a WAV never becomes a fifth response.
    PresetFileFixture fresh;
    // x already holds a fifth response, so a second fixture without one is needed to see that the
    // slot stays empty. The bad file lies in the tree of x and is reached by its full path.
    const auto file = fresh.write ("reverb/r.fxreverbstate", document ("<third_IR path=\"" + notWav.getFullPathName() + "\"/>"));
    ASSERT_TRUE (XRDPresetBinding::loadFXPreset (fresh.list(), file.getFullPathName(), Reverb));
    EXPECT_EQ (fresh.rack.reverb.getIR (4), nullptr);
}

// A preset may repeat its third_IR element many times. The test shows that loading settles on the
// last one before it touches a file, so the number of elements doesn't multiply the file reads.
TEST (EffectPresetFile, OnlyTheLastUserResponseIsRead)
{
    PresetFileFixture x;
    // A has 300 frames and B has 200, so the length alone tells which one the reverb holds.
    const auto a = writeWav (x.tree.folder ("irs/A.wav"), 300).getFullPathName();
    const auto b = writeWav (x.tree.folder ("irs/B.wav"), 200).getFullPathName();
    const auto broken = x.write ("irs/broken.wav", "RIFF? no").getFullPathName();
    auto load = [&] (const juce::String& children)
    {
        const auto file = x.write ("reverb/r.fxreverbstate", compressorDocument ("Reverb", children));
        return XRDPresetBinding::loadFXPreset (x.list(), file.getFullPathName(), Reverb);
    };
    auto thirdIR = [] (const juce::String& path) { return "<third_IR path=\"" + path + "\"/>"; };

    // Each row starts with A as the fifth response; any read of B would
    // replace it, and every read of the broken file is one refusal line.
    struct Row
    {
        // keepsA compares object identity, which catches a second read of A that the length
        // wouldn't show. refusals counts the lines on standard error that begin with "load ir:".
        const char* what;
        juce::String first, last;
        bool keepsA;
        int length, refusals;
    };
    const Row rows[] = {
        { "B and A alternating, ending on the held A: nothing read", b, a, true, 300, 0 },
        { "A and B alternating, ending on B", a, b, false, 200, 0 },
        { "B and a broken file alternating, ending on the broken one: read once", b, broken, true, 300, 1 },
    };
    for (const auto& row : rows)
    {
        // Puts A back before each row, since the row before may have ended with B. The pointer is
        // taken again each time because reading A anew can create another object.
        ASSERT_TRUE (load (thirdIR (a)));
        const auto* heldA = x.rack.reverb.getIR (4);
        ASSERT_NE (heldA, nullptr);
        // Repeated 500 times, this gives 1000 third_IR elements in one preset. In the row with the
        // broken file, reading at every element would print 500 refusals where one is expected.
        const auto pair = "<Parameter Name=\"FX-Reverb-IRType\" Value=\"4\"/>" + thirdIR (row.first) + thirdIR (row.last);
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE (load (juce::String::repeatedString (pair, 500))) << row.what;
        int refusals = 0;
        for (const auto& line : juce::StringArray::fromLines (::testing::internal::GetCapturedStderr()))
            refusals += line.startsWith ("load ir:") ? 1 : 0;
        EXPECT_EQ (refusals, row.refusals) << row.what;
        EXPECT_EQ (x.rack.reverb.getIR (4) == heldA, row.keepsA) << row.what;
        ASSERT_NE (x.rack.reverb.getIR (4), nullptr) << row.what;
        EXPECT_EQ (x.rack.reverb.getIR (4)->getLength(), row.length) << row.what;
        // The path follows the last element even when its file was refused, so after the broken
        // row the stored path and the loaded response name different files.
        EXPECT_EQ (x.rack.reverb.userIRPath, row.last) << row.what;
        EXPECT_EQ (x.rack.reverb.getIRType(), 4) << row.what;
    }
}

// A save that fails must leave nothing behind: no file, no new folder, no message and no change of
// the current preset.
TEST (EffectPresetFile, FailedWritesLeaveNoFile)
{
    PresetFileFixture x;
    auto library = x.library (Compressor, "*.fxcompstate");
    MessageRecorder messages (*library);
    // Four unusable targets: a parent folder that doesn't exist, an existing folder in place of a
    // file, a path with ".." in it and a relative path.
    for (const auto& path : { x.tree.folder ("nowhere/p.fxcompstate").getFullPathName(),
                              x.tree.folder ("comp").getFullPathName(),
                              x.tree.folder ("comp").getFullPathName() + "/../p.fxcompstate", juce::String ("p.fxcompstate") })
    {
        EXPECT_FALSE (XRDPresetBinding::saveFXPreset (x.list(), *library, path, "Me", 0)) << path;
    }
    EXPECT_FALSE (x.tree.folder ("nowhere").exists());
    // Hidden entries are counted by a second search for names with a leading dot, so a temporary
    // file left by a failed write would be noticed as well.
    EXPECT_EQ (x.tree.folder ("comp").getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*")
                   + x.tree.folder ("comp").getNumberOfChildFiles (juce::File::findFilesAndDirectories, ".*"), 0);
    // The recorder has received nothing, and the index is still -1, so no preset counts as the
    // current one after four failed saves.
    EXPECT_TRUE (messages.deliver().isEmpty());
    EXPECT_EQ (library->currentIndex, -1);

    // A library of another kind writes no effect preset.
    auto riffs = x.library (Riff, "*.briff");
    // The path itself would be usable here; the save fails because of the library's kind.
    EXPECT_FALSE (XRDPresetBinding::saveFXPreset (x.list(), *riffs, x.tree.folder ("comp/r.briff").getFullPathName(), "Me", 0));
    EXPECT_FALSE (x.tree.folder ("comp/r.briff").exists());
}

TEST (GlobalPresetFile, SaveAddsTheAttributesAndLoadRestores)
{
    PresetFileFixture x;
    auto library = x.library (Global, "*.qelstate");
    MessageRecorder messages (*library);
    x.list().setParameter (M_Master_Vol, 0.33f);
    const auto path = x.tree.folder ("global/Mine.qelstate").getFullPathName();

    ASSERT_TRUE (XRDPresetBinding::saveGlobalPreset (x.list(), *library, path, "Ann", "", "Lead"));
    // A global save sends exactly these two messages in this order. StringArray compares position
    // by position, so an extra or swapped message fails.
    EXPECT_EQ (messages.deliver(), juce::StringArray ("1:" + path, "0"));
    const auto root = juce::parseXML (juce::File (path));
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "XRD_STATE");
    // The four preset attributes must follow all those the state itself has, in a fixed order.
    // That is why they are read by index from the end: with 10 attributes, indexes 6 to 9 are
    // looked at.
    const int n = root->getNumAttributes();
    ASSERT_GE (n, 4);
    juce::StringArray last;
    for (int i = n - 4; i < n; ++i)
        last.add (root->getAttributeName (i));
    EXPECT_EQ (last, juce::StringArray ({ "Author", "Category", "Type", "Rating" }));
    // An empty category is written as empty, unlike an effect preset, where an index outside the
    // table turns into "Rock". The rating isn't passed in and is written as 0.
    EXPECT_EQ (root->getStringAttribute ("Category"), "");
    EXPECT_EQ (root->getStringAttribute ("Rating"), "0");
    EXPECT_TRUE (juce::File (path).loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<XRD_STATE"));
    EXPECT_EQ (library->getCurrentPresetInfo().type, "Lead");
    EXPECT_EQ (library->getCurrentPresetInfo().author, "Ann");

    // Moves the value away first, so that 0.33 can come back only through the load.
    x.list().setParameter (M_Master_Vol, 0.0f);
    ASSERT_TRUE (XRDPresetBinding::loadGlobalPreset (*library, path));
    EXPECT_FLOAT_EQ (x.list().getParameter (M_Master_Vol), 0.33f);
}

TEST (GlobalPresetFile, OnlyStateDocumentsLoad)
{
    PresetFileFixture x;
    auto library = x.library (Global, "*.qelstate");
    // The ratio of 2 differs from the 6 in the refused documents, so a partly applied one would
    // show.
    x.list().setParameter (FX_Comp_Ratio, 2.0f);
    const auto before = x.values();
    // A wrong root, an empty file, plain text, a truncated document and a root in lower case are
    // all refused. The last differs from effect presets, where a lower-case root does load.
    for (const auto& text : { compressorDocument ("Compressor", "<Parameter Name=\"FX-Comp-Ratio\" Value=\"6\"/>"),
                              juce::String(), juce::String ("just text"), juce::String ("<XRD_STATE Name=\"x"),
                              juce::String ("<xrd_state><Parameter Name=\"FX-Comp-Ratio\" Value=\"6\"/></xrd_state>") })
    {
        const auto file = x.write ("global/bad.qelstate", text);
        EXPECT_FALSE (XRDPresetBinding::loadGlobalPreset (*library, file.getFullPathName())) << text;
        EXPECT_EQ (x.values(), before) << text;
    }
    EXPECT_FALSE (XRDPresetBinding::loadGlobalPreset (*library, x.tree.folder ("global/missing.qelstate").getFullPathName()));

    ZnPresetManager noList (nullptr, "Me", "W", "*.qelstate", Global, x.tree.info);
    const auto good = x.tree.folder ("global/good.qelstate").getFullPathName();
    ASSERT_TRUE (XRDPresetBinding::saveGlobalPreset (x.list(), *library, good, "A", "Rock", "Lead"));
    // A manager built without a parameter list refuses even a valid preset, since it has nowhere
    // to put the values.
    EXPECT_FALSE (XRDPresetBinding::loadGlobalPreset (noList, good));

    // The saved preset padded with spaces after its end: loaded at the size
    // bound, refused one byte past it.
    const auto padded = x.tree.folder ("global/padded.qelstate");
    // The copy is made anew in each pass because appending lengthens it. An accepted load brings
    // back the ratio of 2 stored in the preset, and a refused one leaves the 5 set just before.
    for (const juce::int64 extra : { 0, 1 })
    {
        ASSERT_TRUE (juce::File (good).copyFileTo (padded));
        // The number of spaces is the bound plus extra minus the present size. The saved preset
        // has to be smaller than the bound, or this difference would be negative and turn into a
        // huge size.
        const std::string spaces ((size_t) (ZnPreset::maxGlobalPresetBytes + extra - padded.getSize()), ' ');
        ASSERT_TRUE (padded.appendData (spaces.data(), spaces.size()));
        x.list().setParameter (FX_Comp_Ratio, 5.0f);
        EXPECT_EQ (XRDPresetBinding::loadGlobalPreset (*library, padded.getFullPathName()), extra == 0) << extra;
        EXPECT_EQ (x.list().getParameter (FX_Comp_Ratio), extra == 0 ? 2.0f : 5.0f) << extra;
    }
}

TEST (PresetFileEncoding, FilesFromOtherEditorsAreListedAndLoadADamagedOneNeither)
{
    // A preset whose author a text editor on another system changed, saving
    // it with a UTF-8 byte-order mark, or in Windows-1252 ("\xe9" for the
    // last letter). An effect preset fits in the head the browser's scan
    // reads, a global preset does not.
    struct Case { PresetType kind; const char* wildcard; const char* folder; int id; float value, other; };
    // value is what the preset stores and other is what the list holds before a load; the two must
    // differ for the load to be visible.
    const Case cases[] { { Compressor, "*.fxcompstate", "comp", FX_Comp_Ratio, 4.0f, 1.0f },
                         { Global, "*.qelstate", "global", M_Master_Vol, 0.33f, 0.0f } };
    // The accented letter takes two bytes in UTF-8, c3 a9, and one in Windows-1252, e9, so the
    // replaced pieces have different lengths and change the size of the file.
    const std::string saver = "Author=\"Saver\"", authorUtf8 = "Author=\"Andr\xc3\xa9\"", author1252 = "Author=\"Andr\xe9\"";
    for (const auto& c : cases)
    {
        PresetFileFixture x;
        auto library = x.library (c.kind, c.wildcard);
        const auto extension = juce::String (c.wildcard).fromFirstOccurrenceOf ("*", false, false);
        // Saved outside the folder that the library lists, so this source file doesn't turn up
        // beside the three variants made from it.
        const auto saved = x.tree.folder ("saved" + extension).getFullPathName();
        x.list().setParameter (c.id, c.value);
        ASSERT_TRUE (c.kind == Global ? XRDPresetBinding::saveGlobalPreset (x.list(), *library, saved, "Saver", "Rock", "Lead")
                                      : XRDPresetBinding::saveFXPreset (x.list(), *library, saved, "Saver", 0));
        juce::MemoryBlock block;
        ASSERT_TRUE (juce::File (saved).loadFileAsData (block));
        auto utf8 = std::string (static_cast<const char*> (block.getData()), block.getSize());
        // Guards the premise of the two cases: the effect preset fits into the head and the global
        // one doesn't. Should sizes change, the test stops here instead of covering the same path
        // twice.
        ASSERT_EQ (utf8.size() > (size_t) ZnPresetManager::metadataHeadBytes, c.kind == Global);

        // The offset stays valid for the second replacement too, because nothing in front of the
        // author attribute is altered.
        const auto at = utf8.find (saver);
        ASSERT_NE (at, std::string::npos);
        utf8.replace (at, saver.size(), authorUtf8);
        auto windows1252 = utf8;
        windows1252.replace (at, authorUtf8.size(), author1252);
        // Confirms that the bytes can't pass as UTF-8: e9 announces a sequence of three bytes, but
        // a quotation mark follows it.
        ASSERT_FALSE (znIsWellFormedUtf8 (windows1252.data(), windows1252.size()));
        // A run of NULs after the root's start tag, as a crash leaves in a
        // file that was being written.
        auto damaged = utf8;
        // Overwrites 64 bytes in place, starting 40 past the end of the start tag, so the length
        // is kept and the author attribute stays readable. The file must still be left out of the
        // list.
        damaged.replace (utf8.find ('>', at) + 40, 64, std::string (64, '\0'));

        const std::pair<const char*, std::string> files[] { { "Bom", "\xef\xbb\xbf" + utf8 }, { "Windows", windows1252 },
                                                            { "Damaged", damaged } };
        for (const auto& [name, bytes] : files)
            ASSERT_TRUE (x.tree.folder (juce::String (c.folder) + "/" + name + extension).replaceWithData (bytes.data(), bytes.size()));
        // Has to come after the three files are written, since this is the scan that fills
        // presets.
        library->refreshContent();

        juce::StringArray listed;
        for (const auto& preset : library->presets)
        {
            listed.add (preset.name);
            // Both encodings must give the same author text. For the Windows file that means its
            // bytes were converted and not taken as UTF-8.
            EXPECT_EQ (preset.author, juce::String (juce::CharPointer_UTF8 ("Andr\xc3\xa9"))) << preset.name;
        }
        EXPECT_EQ (listed, juce::StringArray ({ "Bom", "Windows" })) << c.folder;

        for (const auto& [name, bytes] : files)
        {
            const bool good = juce::String (name) != "Damaged";
            const auto path = x.tree.folder (juce::String (c.folder) + "/" + name + extension).getFullPathName();
            // Sets the other value before each file. The damaged preset must leave it there, while
            // the two good ones replace it with the saved value.
            x.list().setParameter (c.id, c.other);
            EXPECT_EQ (c.kind == Global ? XRDPresetBinding::loadGlobalPreset (*library, path)
                                        : XRDPresetBinding::loadFXPreset (x.list(), path, c.kind),
                       good) << name << extension;
            EXPECT_FLOAT_EQ (x.list().getParameter (c.id), good ? c.value : c.other) << name << extension;
        }
    }
}

namespace
{
/** Collects what is written to std::cerr while it lives. */
struct CerrCapture
{
    // Swaps the buffer of std::cerr and keeps the old one in the same step, as rdbuf returns the
    // buffer it replaces. Only output through std::cerr is caught, not what is written to the
    // error stream by other means.
    CerrCapture() : previous (std::cerr.rdbuf (text.rdbuf())) {}
    // The body runs before the members are destroyed, so std::cerr stops using text while that
    // still exists. It also runs when a failed assertion leaves the test early.
    ~CerrCapture() { std::cerr.rdbuf (previous); }

    /** The lines that contain part. */
    juce::StringArray linesWith (const juce::String& part) const
    {
        juce::StringArray found;
        for (const auto& line : juce::StringArray::fromLines (juce::String (text.str())))
            if (line.contains (part))
                found.add (line);
        return found;
    }

    // Must be declared before previous: the initialiser of previous already uses the buffer of
    // text.
    std::ostringstream text;
    std::streambuf* previous;
};

/** The reverb's output (left channel, length samples) for a unit impulse,
    once its convolution uses a response of irFrames: silence runs through it
    until then and while the engines cross-fade, then its tail is cleared. */
std::vector<float> renderImpulse (ZnReverbV1& reverb, int irFrames, int length)
{
    // Works in blocks of 512 samples. Input and output are separate buffers, so a silent input
    // stays silent from one call to the next.
    juce::AudioBuffer<float> in (2, 512), out (2, 512);
    auto run = [&]
    {
        juce::dsp::AudioBlock<float> a (in), b (out);
        juce::dsp::ProcessContextNonReplacing<float> context (a, b);
        reverb.process (context);
    };
    in.clear();
    // The response comes into use while blocks are being processed, so silence is sent until the
    // size fits. The sleep gives other threads time, and the limit of 20000 passes, at least 20
    // seconds, keeps a failure from hanging the run.
    for (int i = 0; i < 20000 && reverb.getCurrentIRSize() != irFrames; ++i)
    {
        run();
        juce::Thread::sleep (1);
    }
    // An ASSERT can't be used here because it returns without a value, and this function returns a
    // vector.
    EXPECT_EQ (reverb.getCurrentIRSize(), irFrames);
    // 300 blocks are 153600 samples, about 3.5 seconds at 44.1 kHz, meant to outlast the
    // cross-fade so that the impulse meets a single response.
    for (int i = 0; i < 300; ++i)
        run();
    reverb.requestReset();

    std::vector<float> result;
    for (int start = 0; start < length; start += 512)
    {
        // Clearing in every pass keeps the impulse of the first block from being sent again in the
        // following ones.
        in.clear();
        if (start == 0)
            in.setSample (0, 0, 1.0f), in.setSample (1, 0, 1.0f);
        run();
        // The last block may be cut short: for a length of 6000, eleven blocks give 5632 samples
        // and the twelfth adds 368.
        result.insert (result.end(), out.getReadPointer (0), out.getReadPointer (0) + std::min (512, length - start));
    }
    return result;
}

/** A reverb preset selecting the user response at wav. */
juce::String userResponsePreset (const juce::File& wav)
{
    return compressorDocument ("Reverb", "<Parameter Name=\"FX-Reverb-IRType\" Value=\"4\"/>"
                                         "<Parameter Name=\"FX-Reverb-Send\" Value=\"0\"/>"
                                         "<third_IR path=\"" + wav.getFullPathName() + "\"/>");
}

/** state with "FX-Reverb-IRType" set to type and its "third_IR" replaced by
    userIR (none when null). */
std::unique_ptr<juce::XmlElement> withUserIR (const juce::XmlElement& state, const juce::String& type,
                                              std::unique_ptr<juce::XmlElement> userIR)
{
    // Works on a deep copy, so one saved state can serve as the template for many cases.
    auto copy = std::make_unique<juce::XmlElement> (state);
    for (auto* parameter : copy->getChildWithTagNameIterator ("Parameter"))
        if (parameter->getStringAttribute ("Name") == "FX-Reverb-IRType")
            parameter->setAttribute ("Value", type);
    copy->deleteAllChildElementsWithTagName ("third_IR");
    // addChildElement takes ownership of the element, hence the release. The new element ends up
    // behind all parameters.
    if (userIR != nullptr)
        copy->addChildElement (userIR.release());
    return copy;
}
} // namespace

TEST (PluginStateUserResponse, AProjectReopensWithTheSameResponse)
{
    constexpr int frames = 3000;
    PresetFileFixture project;
    const auto wav = writeWav (project.tree.folder ("irs/Plate.wav"), frames);
    const auto preset = project.write ("reverb/Plate.fxreverbstate", userResponsePreset (wav));
    ASSERT_TRUE (XRDPresetBinding::loadFXPreset (project.list(), preset.getFullPathName(), Reverb));
    ASSERT_EQ (project.rack.reverb.getIRType(), 4);
    // Kept as text, so the state passes through writing and parsing as it would in a project, and
    // can be compared as a whole with a later save.
    const auto saved = project.list().saveState()->toString();

    // A new instance, as a host reopening the project makes one.
    PresetFileFixture reopened;
    const auto state = znParseUntrustedXml (saved);
    ASSERT_NE (state, nullptr);
    // The state holds the path and the second instance reads the WAV from it, so project, whose
    // tree contains the file, has to stay alive.
    ASSERT_TRUE (reopened.list().loadState (*state));
    EXPECT_EQ (reopened.list().getParameter (FX_Reverb_IRType), 4.0f);
    EXPECT_EQ (reopened.rack.reverb.getIRType(), 4);
    EXPECT_EQ (reopened.rack.reverb.userIRPath, wav.getFullPathName());
    EXPECT_EQ (reopened.list().saveState()->toString(), saved) << "saving the reopened project changes nothing";

    // Renders twice the length of the response, so the second half shows whether the sound stops
    // where the user's file does.
    const auto before = renderImpulse (project.rack.reverb, frames, 2 * frames);
    const auto after = renderImpulse (reopened.rack.reverb, frames, 2 * frames);
    ASSERT_EQ (after.size(), before.size());
    float peak = 0.0f;
    for (size_t i = 0; i < before.size(); ++i)
    {
        ASSERT_NEAR (after[i], before[i], 1e-6f) << "sample " << i;
        peak = std::max (peak, std::abs (before[i]));
    }
    // Two silent outputs would also agree, so this makes sure that there was something to compare.
    EXPECT_GT (peak, 1e-3f) << "the tail is audible";
    // The response has 3000 frames, so from sample 3010 on the output has to be practically zero.
    // A longer response loaded in its place would still be sounding there.
    for (size_t i = frames + 10; i < before.size(); ++i)
        ASSERT_NEAR (before[i], 0.0f, 1e-5f) << "the user's short response ends, sample " << i;
}

// Loads variants of one saved state into an instance that already has a response, a path and a
// type of its own, and checks what is taken over, what is kept and whether a failure is reported.
TEST (PluginStateUserResponse, WhatAStateBringsOrFailsToBring)
{
    PresetFileFixture source;
    const auto wav = writeWav (source.tree.folder ("irs/Plate.wav"), 300);
    const auto other = writeWav (source.tree.folder ("irs/Other.wav"), 200);
    const auto notWav = source.write ("irs/notes.wav", "RIFF? no");
    const auto missing = source.tree.folder ("irs/gone.wav").getFullPathName();
    // Damaged headers the reader would never finish or would swell to gigabytes.
    const auto wideFrame = source.tree.folder ("irs/wide.wav");
    const auto wideBytes = WavImage::wideFrameFuzzInput();
    ASSERT_TRUE (wideFrame.replaceWithData (wideBytes.getData(), wideBytes.getSize()));
    // 2000 frames at 1 Hz last 2000 seconds. Converted to 44.1 kHz that would be about 88 million
    // samples per channel, from a very small file.
    WavImage oneHertz;
    oneHertz.rate = 1;
    oneHertz.frames = 2000;
    const auto slow = oneHertz.writeTo (source.tree.folder ("irs/slow.wav"));
    const auto preset = source.write ("reverb/Plate.fxreverbstate", userResponsePreset (wav));
    ASSERT_TRUE (XRDPresetBinding::loadFXPreset (source.list(), preset.getFullPathName(), Reverb));
    // Serves as the template for all the cases below. The check on its third_IR confirms that the
    // user's path is part of a saved state.
    const auto state = source.list().saveState();
    const auto written = state->getChildByName ("third_IR");
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getStringAttribute ("path"), wav.getFullPathName());

    auto userIR = [] (const juce::String& path, const char* tag = "third_IR")
    {
        auto element = std::make_unique<juce::XmlElement> (tag);
        element->setAttribute ("path", path);
        return element;
    };
    // type is the value put into the state, and expectedType is the one after loading.
    // expectedResponse is the file whose full path the loaded response must bear as its name.
    struct Case
    {
        const char* what;
        const char* type;
        std::unique_ptr<juce::XmlElement> element;
        int expectedType;
        juce::String expectedPath;   // "kept": the path the instance had
        juce::File expectedResponse;
        bool reported;
    };
    // Type 4 without a third_IR falls to 3, the highest type below the user's. If the named
    // response can't be loaded, the type becomes 0, while a type that doesn't need it, such as 1,
    // is kept and the failure still reported. An empty path is taken over without a report.
    Case cases[] {
        { "no third_IR: loads as before, clamped", "4", nullptr, 3, "kept", other, false },
        { "the state's response", "4", userIR (wav.getFullPathName()), 4, wav.getFullPathName(), wav, false },
        { "element name in other case", "4", userIR (wav.getFullPathName(), "THIRD_IR"), 4, wav.getFullPathName(), wav, false },
        { "response loaded but not in use", "2", userIR (wav.getFullPathName()), 2, wav.getFullPathName(), wav, false },
        { "missing file", "4", userIR (missing), 0, "kept", other, true },
        { "not a WAV", "4", userIR (notWav.getFullPathName()), 0, "kept", other, true },
        { "a frame wider than the reader steps through", "4", userIR (wideFrame.getFullPathName()), 0, "kept", other, true },
        { "a rate of 1 Hz", "4", userIR (slow.getFullPathName()), 0, "kept", other, true },
        { "a folder", "4", userIR (source.tree.folder ("irs").getFullPathName()), 0, "kept", other, true },
        { "relative path", "4", userIR ("irs/Plate.wav"), 0, "kept", other, true },
        { "line break in the path", "4", userIR (missing + "\nnext.wav"), 0, "kept", other, true },
        { "missing file, response not in use", "1", userIR (missing), 1, "kept", other, true },
        { "empty path", "4", userIR ({}), 0, {}, other, false },
    };

    PresetFileFixture target;
    auto& reverb = target.rack.reverb;
    for (auto& c : cases)
    {
        // The instance has another user response loaded and a type of its own.
        juce::String error;
        // One instance serves all cases, so the starting response is loaded again only if the case
        // before replaced it. A response's name is the full path of its file.
        if (reverb.getIR (4) == nullptr || reverb.getIR (4)->name != other.getFullPathName())
        {
            ASSERT_TRUE (reverb.loadUserIR (other, error)) << error;
        }
        reverb.userIRPath = "kept";
        target.list().setParameter (FX_Reverb_IRType, 1.0f);
        // Must be read before the element is moved into the state below; after that c.element is
        // null.
        const auto path = c.element != nullptr ? c.element->getStringAttribute ("path") : juce::String();

        // Starts after the preparation, so messages from loading the starting response aren't
        // counted.
        CerrCapture cerr;
        // The load returns true even in the cases where the response fails: the rest of the state
        // still counts.
        ASSERT_TRUE (target.list().loadState (*withUserIR (*state, c.type, std::move (c.element)))) << c.what;
        const auto reports = cerr.linesWith ("user impulse response not restored");

        EXPECT_EQ (target.list().getParameter (FX_Reverb_IRType), (float) c.expectedType) << c.what;
        EXPECT_EQ (reverb.getIRType(), c.expectedType) << c.what;
        EXPECT_EQ (reverb.userIRPath, c.expectedPath) << c.what;
        ASSERT_NE (reverb.getIR (4), nullptr) << c.what;
        EXPECT_EQ (reverb.getIR (4)->name, c.expectedResponse.getFullPathName()) << c.what;
        EXPECT_EQ (reports.size(), c.reported ? 1 : 0) << c.what << ": " << reports.joinIntoString ("|");
        if (c.reported && reports.size() == 1)
        {
            // For the path with a line break, the one reported line has to contain "next.wav", the
            // part after the break, so the break can't have split the message. Without a break,
            // fromLastOccurrenceOf returns the whole path.
            EXPECT_TRUE (reports[0].contains (path.fromLastOccurrenceOf ("\n", false, false))) << c.what << ": one line";
        }
    }

    // A restore naming the response in place (in other letter case) reads no file.
    ASSERT_TRUE (target.list().loadState (*withUserIR (*state, "4", userIR (wav.getFullPathName()))));
    // Remembers the response before the file is rewritten with 500 frames. The same pointer and a
    // length of 300 after the second load show that the file wasn't opened again.
    const auto* inPlace = reverb.getIR (4);
    writeWav (wav, 500);
    ASSERT_TRUE (target.list().loadState (*withUserIR (*state, "4", userIR (wav.getFullPathName().toUpperCase()))));
    EXPECT_EQ (reverb.getIR (4), inPlace);
    EXPECT_EQ (reverb.getIR (4)->getLength(), 300);
    EXPECT_EQ (reverb.getIRType(), 4);
}
