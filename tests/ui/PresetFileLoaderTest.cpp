/*
 * Loads reverb presets through the library and checks what is left behind when the impulse
 * response they name cannot be used. The test first gives the reverb a good response, then loads a
 * preset pointing at bytes it refuses, and finally rewrites that same preset to point at the good
 * file. A scripted dialog service takes the place of real message boxes and records what the user
 * would see.
 */
#include "PresetUiFixture.h"
#include "tests/WavImage.h"
#include "ui/PresetFileLoader.h"

#include <gtest/gtest.h>

using namespace preset_ui;

// A reverb preset whose impulse-response file the reverb refuses loads its
// parameters, becomes the current preset, keeps the response the reverb had,
// and the user is told which file was refused and why.
TEST (PresetFileLoader, AReverbPresetWithARefusedResponseLoadsTheRestAndSaysWhy)
{
    Fixture x;
    auto& reverb = x.rack->reverb;
    WavImage plate;
    plate.frames = 300;
    const auto good = plate.writeTo (x.tree.folder ("irs/Plate.wav"));
    juce::String error;
    ASSERT_TRUE (reverb.loadUserIR (good, error)) << error;
    // The pointer is kept so the later check can prove identity: after the refused load getIR must
    // return this same object, still carrying the name of Plate.wav.
    const auto* kept = reverb.getIR (ZnReverbV1::userType);

    const auto damaged = x.tree.folder ("irs/Damaged.wav");
    const auto bytes = WavImage::wideFrameFuzzInput();
    ASSERT_TRUE (damaged.replaceWithData (bytes.getData(), bytes.getSize()));
    const auto preset = x.tree.folder ("reverb/Wide.fxreverbstate");
    ASSERT_TRUE (preset.replaceWithText ("<Reverb><Parameter Name=\"FX-Reverb-Size\" Value=\"150\"/>"
                                         "<Parameter Name=\"FX-Reverb-IRType\" Value=\"4\"/>"
                                         "<third_IR path=\"" + damaged.getFullPathName() + "\"/></Reverb>"));

    ScriptedDialogService dialogs;
    // Replies arrive inside the call, so the boxes can be read without pumping messages.
    dialogs.deliverSynchronously = true;
    ZnDialogService::ScopedOverride use (dialogs);
    auto& library = x.library (Reverb);
    library.refreshContent();
    // The load returns true although the response is refused; the refusal reaches the user through
    // the single recorded box instead.
    ASSERT_TRUE (PresetFileLoader::loadAndUse (library, preset.getFullPathName()));

    EXPECT_EQ (x.list->getParameter (FX_Reverb_Size), 150.0f);
    EXPECT_EQ (reverb.getIRType(), ZnReverbV1::userType);
    EXPECT_EQ (reverb.getIR (ZnReverbV1::userType), kept);
    EXPECT_EQ (kept->name, good.getFullPathName());
    EXPECT_EQ (library.getCurrentPresetInfo().path, preset.getFullPathName());
    const auto shown = boxes (dialogs);
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0].title, "Warning");
    EXPECT_TRUE (shown[0].message.contains ("\"Wide\" was loaded without its impulse response")) << shown[0].message;
    EXPECT_TRUE (shown[0].message.contains ("wider than the 5760 bytes")) << shown[0].message;
    EXPECT_TRUE (shown[0].message.contains (damaged.getFullPathName())) << shown[0].message;

    // A preset whose response loads says nothing.
    dialogs.requests.clear();
    ASSERT_TRUE (preset.replaceWithText ("<Reverb><third_IR path=\"" + good.getFullPathName() + "\"/></Reverb>"));
    ASSERT_TRUE (PresetFileLoader::loadAndUse (library, preset.getFullPathName()));
    EXPECT_TRUE (boxes (dialogs).empty());
}
