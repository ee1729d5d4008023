// The host state chunk and state files.
#include "tests/plugin/ProcessorFixture.h"
#include "foundation/XRDParametersEnum.h"
#include "parameters/XRDPresetBinding.h"
#include "foundation/ZnVocabulary.h"
#include "presets/ZnPresetManager.h"

using namespace processor_test;

namespace
{
// Equal blocks mean equal state only because the chunk carries nothing that varies between calls;
// the tests below compare whole chunks on that basis.
juce::MemoryBlock chunkOf (Qel2AudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

/** How many lines of captured standard error begin with prefix. */
int refusalLines (const std::string& captured, const juce::String& prefix)
{
    int n = 0;
    for (const auto& line : juce::StringArray::fromLines (juce::String (captured)))
        n += line.startsWith (prefix) ? 1 : 0;
    return n;
}
} // namespace

// The chunk is framed as four magic bytes, a four-byte little-endian length, the XML text and one
// zero byte. That makes 9 bytes around the text, which is why later tests cut the text out with an
// offset of 8 and a size of the block less 9.
TEST (ProcessorState, ChunkLayout)
{
    auto p = makeReady();
    const auto block = chunkOf (*p);
    ASSERT_GT (block.getSize(), 9u);
    const auto* bytes = static_cast<const char*> (block.getData());
    EXPECT_EQ (std::string (bytes, 4), "VC2!");
    // The length counts the text alone, without header or closing zero: a block of 1009 bytes
    // stores 1000.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);
    // No length is passed here, so reading stops at the zero byte that ends the block.
    const juce::String text (juce::CharPointer_UTF8 (bytes + 8));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <XRD_STATE"));
    EXPECT_FALSE (text.containsChar ('\n'));
}

TEST (ProcessorState, AChunkSetIntoASecondInstanceGivesTheSameChunk)
{
    auto a = makeReady();
    a->setParameterFromGUI (M_Master_Vol, 0.42f, nullptr);
    a->setParameterFromGUI (M_Pan, -30.0f, nullptr);
    const auto saved = chunkOf (*a);

    auto b = makeReady();
    // A fresh instance must differ first, otherwise the equality below would hold even if the
    // state were ignored.
    EXPECT_NE (chunkOf (*b), saved);
    b->setStateInformation (saved.getData(), (int) saved.getSize());
    // Setting a state can start work on another thread, so the chunk is compared only after that
    // has ended.
    b->waitForLoad();
    EXPECT_EQ (chunkOf (*b), saved);
    EXPECT_FLOAT_EQ (b->parameterList.getParameter (M_Master_Vol), 0.42f);
}

TEST (ProcessorState, BadChunksAreRefusedAndTheInstanceKeepsPlaying)
{
    auto p = makeReady();
    // 0.37 is a marker value: the bad texts that carry a volume use 0.1, so a state applied even
    // in part would show in the checks below.
    p->setParameterFromGUI (M_Master_Vol, 0.37f, nullptr);
    const auto good = chunkOf (*p);

    // length -1: the text's own length.
    auto withText = [] (const char* text, int length)
    {
        // A length given explicitly can contradict the text, as the "zero length" case does: the
        // header says 0 although the text follows it.
        if (length < 0)
            length = (int) strlen (text);
        juce::MemoryOutputStream out;
        // writeInt stores the low byte first, so 0x21324356 comes out as 56 43 32 21, the
        // characters "VC2!".
        out.writeInt (0x21324356);
        out.writeInt (length);
        out.write (text, strlen (text));
        out.writeByte (0);
        return out.getMemoryBlock();
    };
    // Each case breaks a different layer: the block's size, the magic, the length field, the XML
    // itself, or the root element. The truncated one keeps its header but ends in the middle of
    // the XML. The letter case row shows that the root name is matched exactly.
    std::vector<std::pair<const char*, juce::MemoryBlock>> cases {
        { "empty", juce::MemoryBlock() },
        { "magic only", juce::MemoryBlock (good.getData(), 8) },
        { "truncated", juce::MemoryBlock (good.getData(), good.getSize() / 2) },
        { "garbage", juce::MemoryBlock ("\x01\x02garbage garbage garbage", 24) },
        { "zero length", withText ("<XRD_STATE/>", 0) },
        { "other root", withText ("<FOO><Param Name=\"M-Master Vol\" Value=\"0.1\"/></FOO>", -1) },
        { "root in other letter case", withText ("<xrd_state><Parameter Name=\"M-Master Vol\" Value=\"0.1\"/></xrd_state>", -1) },
        { "not XML", withText ("{\"json\": true}", -1) },
        { "entity", withText ("<!DOCTYPE x [<!ENTITY e \"v\">]><XRD_STATE>&e;</XRD_STATE>", -1) },
    };
    for (auto& [name, block] : cases)
    {
        ::testing::internal::CaptureStderr();
        p->setStateInformation (block.getData(), (int) block.getSize());
        // The host learns why only from this line (an empty block is no state at all).
        EXPECT_EQ (refusalLines (::testing::internal::GetCapturedStderr(), "plug-in state refused: "),
                   block.isEmpty() ? 0 : 1) << name;
        // The instance is shared by all the cases, so this also shows that no earlier refusal left
        // anything behind.
        EXPECT_FLOAT_EQ (p->parameterList.getParameter (M_Master_Vol), 0.37f) << name;
        EXPECT_FALSE (p->isThreadRunning()) << name << ": no database switch";
    }
    // After all the refusals the same instance must still produce sound, with no new preparation.
    EXPECT_GT (playNote (*p), 0.001f);

    // A length field beyond the block reads the text that is there.
    auto longer = good;
    // The text is 9 bytes shorter than the block, so this length claims 1009 bytes more than are
    // present.
    const auto oversized = (juce::uint32) good.getSize() + 1000;
    // Bytes 4 to 7 are the length field; the magic before it and the text after it stay as they
    // were. The copy is in the machine's own byte order, which fits the field on a little-endian
    // machine.
    longer.copyFrom (&oversized, 4, 4);
    // The volume is moved away first, so that 0.37 coming back can only be the work of the chunk.
    p->setParameterFromGUI (M_Master_Vol, 0.9f, nullptr);
    p->setStateInformation (longer.getData(), (int) longer.getSize());
    p->waitForLoad();
    EXPECT_FLOAT_EQ (p->parameterList.getParameter (M_Master_Vol), 0.37f);

    // A text of exactly the size bound is read; one byte more refuses the state.
    const std::string goodText (static_cast<const char*> (good.getData()) + 8, good.getSize() - 9);
    // The value is the number of bytes past the bound and also the number of refusal lines
    // expected: 1 byte over gives one line, 0 gives none.
    for (const int extra : { 1, 0 })
    {
        // Spaces after the root element keep the XML well formed, so the size is the only thing
        // that can cause a refusal. The padding is the bound plus extra, less the length of the
        // real text.
        const auto padded = goodText + std::string ((size_t) (XRDParameterList::maxStateBytes + extra) - goodText.size(), ' ');
        const auto block = withText (padded.c_str(), -1);
        p->setParameterFromGUI (M_Master_Vol, 0.9f, nullptr);
        ::testing::internal::CaptureStderr();
        p->setStateInformation (block.getData(), (int) block.getSize());
        p->waitForLoad();
        EXPECT_EQ (refusalLines (::testing::internal::GetCapturedStderr(),
                                 "plug-in state refused: larger than " + juce::String (XRDParameterList::maxStateBytes) + " bytes"),
                   extra) << extra << " byte(s) past the bound";
        // A refused state leaves the 0.9 set just before; an accepted one brings back the 0.37
        // stored in the text.
        EXPECT_FLOAT_EQ (p->parameterList.getParameter (M_Master_Vol), extra == 0 ? 0.37f : 0.9f) << extra << " byte(s) past the bound";
    }
}

TEST (ProcessorState, AStateWithOneByteDamagedIsRefusedAndNothingChanges)
{
    auto p = makeReady();
    auto& list = p->parameterList;
    list.globalPresets_->currentPresetName_ = "Mine";
    // Slots count from 0 while the text counts controllers from 1: slot 0 is written as Control ID
    // 1, which the assertion below confirms.
    list.controllerSlot (0).store (M_Vibrato);
    list.controllerSlot (6).store (M_Master_Vol);
    p->setParameterFromGUI (M_Master_Vol, 0.37f, nullptr);
    const auto good = chunkOf (*p);
    const std::string text (static_cast<const char*> (good.getData()) + 8, good.getSize() - 9);
    ASSERT_NE (text.find ("<Control ID=\"1\" Parameter=\"M-Vibrato\"/>"), std::string::npos);

    // Values and slots are copied before any damaged state is tried, so that a change to any one
    // of them can be reported by its number.
    std::array<float, XRDParameterList::numParameters> values {};
    for (int id = 0; id < XRDParameterList::numParameters; ++id)
        values[(size_t) id] = list.getParameter (id);
    std::array<int, XRDParameterList::numControllerSlots> slots {};
    for (int slot = 0; slot < XRDParameterList::numControllerSlots; ++slot)
        slots[(size_t) slot] = list.controllerSlot (slot).load();

    // Another state to hand over: every value, assignment and the name differ.
    auto other = makeReady();
    other->parameterList.globalPresets_->currentPresetName_ = "Other";
    other->parameterList.controllerSlot (0).store (M_Pan);
    other->setParameterFromGUI (M_Master_Vol, 0.8f, nullptr);
    const auto handed = chunkOf (*other);
    const std::string otherText (static_cast<const char*> (handed.getData()) + 8, handed.getSize() - 9);

    // The offset counts from the start of the text, not of the block; the 8 header bytes are added
    // where the byte is written.
    struct Case { const char* what; size_t at; char byte; };
    // The searched string is 17 characters long, so the offset lands on the first letter of the
    // name. The assertion below stops the test if the root's layout changes and the offset no
    // longer points there.
    const auto name = otherText.find ("<XRD_STATE Name=\"") + 17;
    ASSERT_EQ (otherText[name], 'O');
    // Each byte makes the text invalid UTF-8 while the XML around it stays intact. 0x80 is a
    // continuation byte with no lead byte before it; 0xc3 opens a two-byte character, but the
    // plain letter "h" of "Other" follows. The controller case sits deeper in the text than the
    // name, so a reader that applies values as it goes could already have changed something by
    // then.
    const Case cases[] {
        { "the first letter of the root's name", name, '\x80' },
        { "a lead byte in the root's name", name + 1, '\xc3' },
        { "the first letter of a controller's parameter", otherText.find ("Parameter=\"M-Pan\"") + 11, '\x80' },
    };
    for (const auto& c : cases)
    {
        // Each pass damages a new copy, so exactly one byte differs from the valid state.
        auto block = handed;
        static_cast<char*> (block.getData())[8 + c.at] = c.byte;
        p->setStateInformation (block.getData(), (int) block.getSize());
        p->waitForLoad();
        // The comparison is exact, not approximate: a refused state must not write a parameter at
        // all, not even a nearly equal value.
        for (int id = 0; id < XRDParameterList::numParameters; ++id)
            EXPECT_EQ (list.getParameter (id), values[(size_t) id]) << c.what << ": parameter " << id;
        for (int slot = 0; slot < XRDParameterList::numControllerSlots; ++slot)
            EXPECT_EQ (list.controllerSlot (slot).load(), slots[(size_t) slot]) << c.what << ": controller " << slot + 1;
        EXPECT_EQ (list.globalPresets_->currentPresetName_, "Mine") << c.what;
        // The whole chunk also covers stored state that the loops above do not look at one by one.
        EXPECT_EQ (chunkOf (*p), good) << c.what;
    }

    // The same state undamaged is taken whole.
    p->setStateInformation (handed.getData(), (int) handed.getSize());
    // This is the counterpart to the loop: without it, an instance that refused every state would
    // pass.
    p->waitForLoad();
    EXPECT_EQ (list.globalPresets_->currentPresetName_, "Other");
    EXPECT_EQ (list.controllerSlot (0).load(), (int) M_Pan);
    EXPECT_FLOAT_EQ (list.getParameter (M_Master_Vol), 0.8f);
}

TEST (ProcessorState, StateFiles)
{
    auto p = makeReady();
    ScopedTempDir temp;
    // The file's base name matters: after loading, the current preset is expected to be called
    // "Mine".
    const auto file = temp.get().getChildFile ("Mine.qelstate");

    p->setParameterFromGUI (M_Master_Vol, 0.25f, nullptr);
    p->saveStateToFile (file.getFullPathName());
    ASSERT_TRUE (file.existsAsFile());
    p->saveStateToFile (temp.get().getChildFile ("no/such/folder/x.qelstate").getFullPathName());   // fails silently

    p->setParameterFromGUI (M_Master_Vol, 0.8f, nullptr);
    EXPECT_TRUE (p->loadStateFromFile (file.getFullPathName()));
    p->waitForLoad();
    EXPECT_FLOAT_EQ (p->parameterList.getParameter (M_Master_Vol), 0.25f);
    EXPECT_EQ (p->parameterList.globalPresets_->currentPresetName_, "Mine");

    const auto other = temp.get().getChildFile ("other.qelstate");
    other.replaceWithText ("<PRESET><Param Name=\"M-Master Vol\" Value=\"0.5\"/></PRESET>");
    const auto lowerCase = temp.get().getChildFile ("lower.qelstate");
    lowerCase.replaceWithText ("<Xrd_State><Parameter Name=\"M-Master Vol\" Value=\"0.5\"/></Xrd_State>");
    const auto large = temp.get().getChildFile ("large.qelstate");
    // The valid text followed by as many spaces as the whole bound allows is too large whatever
    // the text's own length, and still well-formed XML.
    large.replaceWithText (file.loadFileAsString()
                           + juce::String::repeatedString (" ", (int) XRDParameterList::maxStateBytes));
    // Loading returns false for all six paths, but only the three files that exist and are
    // rejected give a line on standard error. The missing file, the relative path and the empty
    // path fail without one.
    for (const auto& path : { temp.get().getChildFile ("missing.qelstate").getFullPathName(), other.getFullPathName(),
                              lowerCase.getFullPathName(), large.getFullPathName(),
                              juce::String ("relative/path.qelstate"), juce::String() })
    {
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE (p->loadStateFromFile (path)) << path;
        // A file refused (not a missing one) is named on standard error with the reason.
        const bool refused = path == other.getFullPathName() || path == lowerCase.getFullPathName() || path == large.getFullPathName();
        EXPECT_EQ (refusalLines (::testing::internal::GetCapturedStderr(), "plug-in state file refused: " + path + ": "),
                   refused ? 1 : 0) << path;
        // 0.25 is the value of the last successful load; the two small refused files carry 0.5, so
        // applying either would show.
        EXPECT_FLOAT_EQ (p->parameterList.getParameter (M_Master_Vol), 0.25f) << path;
    }
}

TEST (ProcessorState, AListedStateFileBecomesTheCurrentPresetWithItsAuthorCategoryAndType)
{
    auto p = makeReady();
    auto& library = *p->parameterList.globalPresets_;
    // The files go into the library's own folder and not a temporary one, because the preset must
    // be one that the library lists.
    const juce::File folder (library.root.path);
    ASSERT_TRUE (folder.createDirectory());
    const auto extension = ".qelstate";
    struct Preset { const char* name; const char* author; const char* category; const char* type; };
    // The two presets differ in every field, so a field left over from the earlier one cannot pass
    // for the loaded one.
    const Preset earlier { "Earlier Choice", "Someone", "Rock", "Lead" };
    const Preset loaded { "Loaded Preset", "Torvell", "Basic", "Finger" };
    juce::Array<juce::File> written;
    for (const auto& preset : { earlier, loaded })
    {
        const auto file = folder.getChildFile (juce::String (preset.name) + extension);
        ASSERT_TRUE (file.replaceWithText ("<XRD_STATE Author=\"" + juce::String (preset.author) + "\" Category=\""
                                           + preset.category + "\" Type=\"" + preset.type
                                           + "\"><Parameter Name=\"M-Master Vol\" Value=\"0.3\"/></XRD_STATE>"));
        written.add (file);
    }
    // The library has to read its folder again before it can know the files just written.
    library.refreshContent();
    library.usePreset (written[0].getFullPathName(), false);
    // This confirms the starting point: the earlier preset really is current before the other file
    // is loaded.
    ASSERT_EQ (library.presetTemplate.category, "Rock");

    EXPECT_TRUE (p->loadStateFromFile (written[1].getFullPathName()));
    p->waitForLoad();
    const auto& current = library.presetTemplate;
    EXPECT_EQ (current.name, loaded.name);
    EXPECT_EQ (current.author, loaded.author);
    EXPECT_EQ (current.category, loaded.category);
    EXPECT_EQ (current.type, loaded.type);
    EXPECT_EQ (library.getCurrentPresetInfo().path, written[1].getFullPathName());
    EXPECT_EQ (library.currentFolder_, folder.getFullPathName());

    // The folder outlives this test, so the files are removed and the library read once more to
    // drop them from its list.
    for (const auto& file : written)
        file.deleteFile();
    library.refreshContent();
}

TEST (ProcessorState, DefaultPresetIsAppliedAtStart)
{
    // The instrument has to be in place before the processor exists, since the processor loads the
    // default database without being asked to.
    installSmallInstrument();
    const juce::File preset (LocalAppInfo::getInstance().getPresetsPath() + "/Default.qelstate");
    preset.replaceWithText ("<XRD_STATE><Parameter Name=\"M-Master Vol\" Value=\"0.33\"/></XRD_STATE>");
    {
        Qel2AudioProcessor p;
        p.waitForLoad();
        EXPECT_FLOAT_EQ (p.parameterList.getParameter (M_Master_Vol), 0.33f);
        EXPECT_EQ (p.instrument.getDbName(), "QELFg") << "a preset without a database still loads the default one";
        EXPECT_EQ (p.loadStatus, "Success");
    }
    // The preset folder is shared, and a default preset left there would be applied to processors
    // made later. It goes only after the block above has destroyed the processor.
    preset.deleteFile();
}

// At start the current riff is read again from its file, the one the default
// preset names or, without a preset, the list's built-in default riff
// (riff folder/Sun2/"Groove n12 100"): the page then shows the notes and the
// save window the metadata of the riff whose name it shows, and the file is
// the riff library's current riff.
TEST (ProcessorState, TheCurrentRiffIsReadFromItsFileAtStart)
{
    installSmallInstrument();
    const juce::File library (LocalAppInfo::getInstance().getRiffPath());
    const juce::File preset (LocalAppInfo::getInstance().getPresetsPath() + "/Default.qelstate");
    struct Case { const char* what; juce::File folder; juce::String name; bool withPreset; };
    // In the first case the riff lies directly in the library folder and the preset names it; in
    // the second it lies where the built-in default points.
    for (const auto& c : { Case { "riff named by the default preset", library, "Start Riff", true },
                           Case { "built-in default riff, no preset", library.getChildFile ("Sun2"), "Groove n12 100", false } })
    {
        const auto file = c.folder.getChildFile (c.name + ".briff");
        struct Cleanup
        {
            // The destructor also runs when an assertion leaves the test early. The riff goes
            // first, so that the folder can count as empty; a folder that still holds anything
            // else is kept. Being declared before the processor, this object is destroyed after
            // it.
            juce::File file, folder, preset;
            ~Cleanup()
            {
                file.deleteFile();
                preset.deleteFile();
                if (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
                    folder.deleteFile();
            }
        } cleanup { file, c.folder, preset };
        ASSERT_TRUE (c.folder.createDirectory());
        // Category, key and tempo differ from the preset's copy further down: Funk, E and 100 here
        // against Rock, C and 120 there. The checks can therefore tell which of the two sources
        // was used.
        ASSERT_TRUE (file.replaceWithText (
            "<Riff Author=\"Ann\" Category=\"Funk\" Measures=\"2\" Time-Signature=\"4/4\" Quantize=\"1/16\" "
            "Tempo=\"100\" Key=\"E\" Type=\"Riff\" Chord=\"E7\" Rating=\"3\"><String ID=\"4\">"
            "<Note FX=\"0\" Velocity=\"110\" Off-Velocity=\"64\" Begin=\"1\" End=\"2\" Articulation=\"Sus\" Fret=\"0\" "
            "Legato=\"No Legato\" ExpPos=\"50\" Bend-Type=\"No Bend\" Vibrato-Percentage=\"0\" "
            "Duration-Percentage=\"100\"/></String></Riff>"));
        // The preset's own copy of the riff is empty, as a state saved before
        // the file was filled would be.
        if (c.withPreset)
            ASSERT_TRUE (preset.replaceWithText ("<XRD_STATE Author=\"Torvell\"><Riff Category=\"Rock\" Key=\"C\" Tempo=\"120\" Path=\""
                                                 + c.folder.getFullPathName() + "\" Name=\"" + c.name + "\"/></XRD_STATE>"));

        Qel2AudioProcessor p;
        p.waitForLoad();
        const auto& riff = p.parameterList.editedRiff_;
        EXPECT_EQ (riff.path, c.folder.getFullPathName()) << c.what;
        EXPECT_EQ (riff.name, c.name) << c.what;
        EXPECT_FALSE (riff.hasNoNotes()) << c.what;
        EXPECT_EQ (riff.measures, 2) << c.what;
        // The riff holds its category and key as positions in lists of names, so the text from the
        // file is compared through those lists.
        EXPECT_EQ (CATEGORIES[riff.category], "Funk") << c.what;
        EXPECT_EQ (riff.key, NOTE_NAMES.indexOf ("E")) << c.what;
        EXPECT_EQ (riff.tempo, 100) << c.what;
        EXPECT_EQ (riff.author, "Ann") << c.what;
        EXPECT_TRUE (riff.saved) << c.what;
        auto& riffs = *p.parameterList.riffPresets_;
        EXPECT_EQ (riffs.getCurrentPresetInfo().path, file.getFullPathName()) << c.what;
        EXPECT_EQ (riffs.presetTemplate.author, "Ann") << c.what;
    }
    // The second case's cleanup has removed its folder by now, so later tests find no default
    // riff.
    EXPECT_FALSE (library.getChildFile ("Sun2").exists());
}

TEST (ProcessorState, AUserImpulseResponseComesBackWhenTheStateArrivesBeforePrepareToPlay)
{
    ScopedTempDir temp;
    const auto wav = temp.get().getChildFile ("Plate.wav");
    {
        juce::AudioBuffer<float> response (2, 300);
        // The response decays from 1 to about 0.0025 at frame 299 (e to the power of -5.98), the
        // same on both channels.
        for (int i = 0; i < 300; ++i)
            for (int ch = 0; ch < 2; ++ch)
                response.setSample (ch, i, std::exp (-0.02f * (float) i));
        juce::WavAudioFormat format;
        // On success the writer owns the stream. The enclosing block ends before the file is used,
        // because destroying the writer is what completes and closes the WAV.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (new juce::FileOutputStream (wav), 44100.0, 2, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (response, 0, 300);
    }
    const auto preset = temp.get().getChildFile ("Plate.fxreverbstate");
    preset.replaceWithText ("<Reverb><Parameter Name=\"FX-Reverb-IRType\" Value=\"4\"/><third_IR path=\""
                            + wav.getFullPathName() + "\"/></Reverb>");
    auto a = makeReady();
    ASSERT_TRUE (XRDPresetBinding::loadFXPreset (a->parameterList, preset.getFullPathName(), Reverb));
    const auto saved = chunkOf (*a);

    // This instance is built directly and not with makeReady, so that the state can arrive before
    // the first prepareToPlay.
    auto b = std::make_unique<Qel2AudioProcessor>();
    b->waitForLoad();
    b->setStateInformation (saved.getData(), (int) saved.getSize());
    b->waitForLoad();
    b->setNonRealtime (true);
    b->prepareToPlay (48000.0, 512);
    EXPECT_EQ (b->parameterList.getParameter (FX_Reverb_IRType), 4.0f);
    EXPECT_EQ (b->fxModule.reverb.getIRType(), 4);
    const auto published = b->fxModule.reverb.getPublishedIR();
    ASSERT_NE (published, nullptr);
    EXPECT_EQ (published->type, 4);
    // The length is the file's own 300 frames, though playback runs at 48000 Hz and the file at
    // 44100; converted to that rate it would be about 327.
    EXPECT_EQ (published->buffer.getNumSamples(), 300) << "the user's response is the one prepared";
    // Preparing must not alter the stored state: the chunk still equals the one taken from the
    // first instance.
    EXPECT_EQ (chunkOf (*b), saved);
}
