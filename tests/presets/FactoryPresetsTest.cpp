/*
 * Writes the factory presets into a freshly installed temporary data root and reads them back
 * through the loaders the plugin uses. The first test follows the files from the writer's list to
 * the preset libraries, then repeats the run to show that existing files are left alone. The
 * second removes a target folder and expects an error.
 */
#include "PresetTestSupport.h"
#include "parameters/ParameterListFixture.h"
#include "parameters/ZnFactoryPresets.h"
#include "parameters/XRDPresetBinding.h"

#include <gtest/gtest.h>

TEST (FactoryPresets, WrittenOnceIntoAnInstalledRootAndLoadable)
{
    ScopedTempDir dir;
    ASSERT_TRUE (TestDataRoot::install (dir.get()));
    const LocalAppInfo info (dir.path());
    juce::StringArray written;
    juce::String error;
    ASSERT_TRUE (ZnFactoryPresets::writeMissing (info, written, error)) << error;

    const auto maker = info.getZnPath();
    // The order matters: the code below takes index 0 as the global preset, 1 to 4 as the effects
    // in the order of kinds, and 5 as the tuning.
    const juce::StringArray expected { info.getRootPath() + "/Presets/Default.qelstate", maker + "/FX/Compressor/Default.fxcompstate",
                                       maker + "/FX/EQ/Default.fxeqstate", maker + "/FX/Echo/Default.fxechostate",
                                       maker + "/FX/Reverb/Default.fxreverbstate", info.getTunePath() + "/Tune_Default.QELFg" };
    EXPECT_EQ (written, expected);

    // The default preset names the installed factory riff (the list's default
    // riff name in the riff library's folder), which a new instance then reads.
    const auto state = juce::parseXML (juce::File (expected[0]));
    ASSERT_NE (state, nullptr);
    const auto* riff = state->getChildByName ("Riff");
    ASSERT_NE (riff, nullptr);
    EXPECT_EQ (riff->getStringAttribute ("Path"), info.getRiffPath());
    // The preset stores the riff's name without its extension, so ".briff" is added to find the
    // file.
    EXPECT_TRUE (juce::File (info.getRiffPath()).getChildFile (riff->getStringAttribute ("Name") + ".briff").existsAsFile())
        << riff->getStringAttribute ("Name");
    ASSERT_NE (state->getChildByName ("Riff-Path"), nullptr);
    EXPECT_EQ (state->getChildByName ("Riff-Path")->getStringAttribute ("Value"), info.getRiffPath());

    // Each loads through its own reader; a library of the installed root lists it.
    ParameterListFixture f ({}, false, info);
    EXPECT_TRUE (XRDPresetBinding::loadGlobalPreset (*f.list->globalPresets_, expected[0]));
    ASSERT_EQ (f.list->globalPresets_->presets.size(), 1u);
    EXPECT_EQ (f.list->globalPresets_->presets[0].author, ZnFactoryPresets::factoryAuthor);
    const PresetType kinds[] { Compressor, EQ, Echo, Reverb };
    for (size_t i = 0; i < 4; ++i)
    {
        // Index i picks the effect kind and its library, while its file is at i + 1 because the
        // global preset comes first.
        EXPECT_TRUE (XRDPresetBinding::loadFXPreset (*f.list, expected[(int) i + 1], kinds[i])) << expected[(int) i + 1];
        EXPECT_EQ (f.list->fxPresets_[i]->presets.size(), 1u) << expected[(int) i + 1];
    }
    const auto tuning = juce::parseXML (juce::File (expected[5]));
    ASSERT_NE (tuning, nullptr);
    EXPECT_EQ (tuning->getTagName(), "Infos");
    EXPECT_EQ (f.list->tuningPresets_[0]->presets.size(), 1u);

    // A second run keeps every file, the user's edits included.
    juce::File (expected[1]).replaceWithText ("<Compressor Author=\"me\"/>");
    // Emptied so that the list can name only files from the second run.
    written.clear();
    ASSERT_TRUE (ZnFactoryPresets::writeMissing (info, written, error)) << error;
    EXPECT_TRUE (written.isEmpty());
    EXPECT_EQ (juce::File (expected[1]).loadFileAsString(), "<Compressor Author=\"me\"/>");
}

TEST (FactoryPresets, MissingFolderIsAnError)
{
    ScopedTempDir dir;
    ASSERT_TRUE (TestDataRoot::install (dir.get()));
    const LocalAppInfo info (dir.path());
    ASSERT_TRUE (juce::File (info.getZnPath() + "/FX/Echo").deleteRecursively());
    juce::StringArray written;
    juce::String error;
    EXPECT_FALSE (ZnFactoryPresets::writeMissing (info, written, error));
    EXPECT_TRUE (error.startsWith ("folder missing: ")) << error;
    // The writer reports the missing folder and does not create it.
    EXPECT_FALSE (juce::File (info.getZnPath() + "/FX/Echo").exists());
}
