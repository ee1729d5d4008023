// Every reader of an outside XML document at the nesting bound and one level
// past it: the document at the bound is read (also on a thread with the small
// stack a host may restore on), the deeper one is refused as a damaged one
// is, through the same report (the user is told which preset file was
// refused; a refused host state leaves the state held before).
#include "tests/plugin/ProcessorFixture.h"
#include "tests/ui/ScriptedDialogService.h"

#include "engine/ZnSamplePool.h"
#include "foundation/ZnProperty.h"
#include "foundation/ZnSafeXml.h"
#include "foundation/XRDParametersEnum.h"
#include "parameters/XRDPresetBinding.h"
#include "presets/ZnPresetManager.h"
#include "riffbox/ZnRiffFile.h"
#include "tab/ZnGP7Reader.h"
#include "tab/ZnGPIFReader.h"
#include "ui/PresetFileLoader.h"

#include <functional>
#include <string>

namespace
{
/** The text of document with a chain of elements added as the root's last
    child, so that it nests levels deep in all (the root is level 1). */
std::string nestedDocumentText (const juce::XmlElement& document, int levels)
{
    juce::XmlElement root (document);
    auto* parent = &root;
    for (int level = 2; level <= levels; ++level)
        parent = parent->createNewChildElement ("Nest");
    return root.toString().toStdString();
}

/** One reader: the document it reads, how it reads one (true when it took
    the document, false when it refused it with nothing changed) and, where
    it tells the user of a refusal, the message it gave for the last one. */
struct NestedDocumentReader
{
    const char* what;
    std::unique_ptr<juce::XmlElement> document;
    std::function<bool (const std::string& text)> read;
    std::function<juce::String (const std::string& text)> refusalMessage;
};
} // namespace

TEST (NestedDocuments, EachReaderTakesTheBoundAndRefusesOneLevelMore)
{
    auto p = processor_test::makeReady();
    auto& list = p->parameterList;
    ScopedTempDir temp;
    ScriptedDialogService dialogs;
    dialogs.deliverSynchronously = true;
    const ZnDialogService::ScopedOverride useDialogs (dialogs);

    // The message a preset library shows for the file holding text.
    auto presetMessage = [&dialogs] (ZnPresetManager& library, const juce::File& file)
    {
        return [&dialogs, &library, file] (const std::string& text)
        {
            EXPECT_TRUE (file.replaceWithText (text));
            dialogs.requests.clear();
            PresetFileLoader::loadAndUse (library, file.getFullPathName());
            return dialogs.requests.empty() ? juce::String() : dialogs.requests.back().box.message;
        };
    };

    std::vector<NestedDocumentReader> readers;

    // The host's state: taken whole or not at all.
    list.globalPresets_->currentPresetName_ = "Handed";
    p->setParameterFromGUI (M_Master_Vol, 0.8f, nullptr);
    readers.push_back ({ "host state", list.saveState(), [&p, &list] (const std::string& text)
    {
        list.globalPresets_->currentPresetName_ = "Before";
        p->setParameterFromGUI (M_Master_Vol, 0.37f, nullptr);
        // The framework's container: magic, length, text, a NUL.
        juce::MemoryOutputStream block;
        block.writeInt (0x21324356);
        block.writeInt ((int) text.size());
        block.write (text.data(), text.size());
        block.writeByte (0);
        p->setStateInformation (block.getData(), (int) block.getDataSize());
        p->waitForLoad();
        const bool named = list.globalPresets_->currentPresetName_ == "Handed";
        const bool valued = juce::approximatelyEqual (list.getParameter (M_Master_Vol), 0.8f);
        EXPECT_EQ (named, valued) << "a state taken in part";
        return named && valued;
    }, {} });

    const auto globalFile = temp.get().getChildFile ("Nested.qelstate");
    readers.push_back ({ "global preset", list.saveState(), [&p, globalFile] (const std::string& text)
    {
        EXPECT_TRUE (globalFile.replaceWithText (text));
        return p->loadStateFromFile (globalFile.getFullPathName());
    }, presetMessage (*list.globalPresets_, globalFile) });

    const auto effectFile = temp.get().getChildFile ("Nested.fxcompstate");
    readers.push_back ({ "effect preset", XRDPresetBinding::createFXPresetXml (list, Compressor, "A", 0),
                         [&list, effectFile] (const std::string& text)
    {
        EXPECT_TRUE (effectFile.replaceWithText (text));
        return XRDPresetBinding::loadFXPreset (list, effectFile.getFullPathName(), Compressor);
    }, presetMessage (*list.fxPresets_[0], effectFile) });

    ZnRiff riff;
    riff.author = "A";
    const auto riffFolder = temp.get().getChildFile ("Riffs");
    ASSERT_TRUE (riffFolder.createDirectory());
    readers.push_back ({ "riff file", ZnRiffFile::createRiffXml (riff), [&list, riffFolder] (const std::string& text)
    {
        EXPECT_TRUE (riffFolder.getChildFile ("Nested.briff").replaceWithText (text));
        ZnRiff given;
        given.path = riffFolder.getFullPathName();
        given.name = "Nested";
        return list.loadRiff (given);
    }, {} });

    const auto tuningFile = temp.get().getChildFile ("Nested.QELFg");
    readers.push_back ({ "tuning file", juce::parseXML (juce::String ("<Infos><AuthorInfo Name=\"A\"/><SampleInfo/></Infos>")),
                         [tuningFile] (const std::string& text)
    {
        EXPECT_TRUE (tuningFile.replaceWithText (text));
        return ZnSamplePool::getInstance().loadTuning (tuningFile.getFullPathName());
    }, {} });

    const auto maker = temp.get().getChildFile ("Maker");
    const auto settingsFile = TestDataRoot::writeSettings (maker, "Nested", "info", { { "Key", "found" } });
    readers.push_back ({ "settings file", juce::parseXML (settingsFile), [maker, settingsFile] (const std::string& text)
    {
        EXPECT_TRUE (settingsFile.replaceWithText (text));
        return ZnProperty::readKeyIn (maker.getFullPathName(), "info", "Nested", "Key").toString() == "found";
    }, {} });

    // The score document inside a ".gp" archive (of the shared Guitar Pro
    // files; without them the other readers are checked and the test is
    // reported skipped).
    juce::MemoryBlock archive;
    const bool haveScore = guitarProFixtures().getChildFile ("bends.gp").loadFileAsData (archive);
    if (haveScore)
    {
        const auto score = ZnGP7Reader::extractScore (archive.getData(), archive.getSize());
        ASSERT_TRUE (score.has_value());
        readers.push_back ({ "score document", znParseUntrustedXml (score->data(), score->size()), [] (const std::string& text)
        {
            ZnTabSong song;
            try
            {
                ZnGPIFReader (ZnGPIFReader::Dialect::gp7, false).readSong (text.data(), text.size(), song);
            }
            catch (const char*)
            {
                return false;
            }
            return ! song.tracks.empty();
        }, {} });
    }

    for (const auto& reader : readers)
    {
        SCOPED_TRACE (reader.what);
        ASSERT_NE (reader.document, nullptr);
        const auto atBound = nestedDocumentText (*reader.document, znMaxXmlNesting);
        const auto deeper = nestedDocumentText (*reader.document, znMaxXmlNesting + 1);
        ASSERT_EQ (znXmlNestingDepth (juce::String (atBound)), znMaxXmlNesting);

        EXPECT_TRUE (reader.read (atBound));
        EXPECT_FALSE (reader.read (deeper));
        if (reader.refusalMessage)
        {
            EXPECT_EQ (reader.refusalMessage (atBound), juce::String());
            const auto message = reader.refusalMessage (deeper);
            EXPECT_TRUE (message.contains ("\"Nested\"")) << message;
        }

        bool readOnSmallStack = false;
        runOnStackOf (256 * 1024, [&] { readOnSmallStack = reader.read (atBound); });
        EXPECT_TRUE (readOnSmallStack);
    }

    if (! haveScore)
        GTEST_SKIP() << "no Guitar Pro fixtures at " << guitarProFixtures().getFullPathName() << ": the score was not checked";
}
