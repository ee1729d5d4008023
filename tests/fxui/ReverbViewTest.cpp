// The reverb view by the mouse: knob and box pairs that write at the drag's
// end, typed pre-delays and their zones, the type buttons and a user
// response as type 4, the spectrum drawn from the response the reverb
// publishes, a reverb preset from the library bringing type 4, the meters
// and the send lock.
#include "EQViewFixture.h"

#include "dsp/ZnFxModuleV1.h"
#include "foundation/XRDParametersEnum.h"
#include "fxui/ZnReverbUIV1.h"
#include "presets/ZnPresetManager.h"
#include "tests/TestSupport.h"

#include <functional>
#include <map>

using namespace eq_view_test;

namespace
{
// Adds the reverb view to the shared fixture: typing into boxes, reading the lit type buttons, and
// comparing the drawn spectrum with one computed afresh from the published response.
struct ReverbFixture : EQViewFixture
{
    ReverbFixture()
    {
        // The point (18, 17) is the middle of a 36 by 35 tab. The log is emptied afterwards so
        // that writes made while opening do not count in a test.
        click (page->getTabButton (ZnFXPanelV1::reverb), { 18, 17 });
        processor->log.clear();
    }

    ZnReverbUIV1& view() { return page->getReverbView(); }
    ZnReverbV1& reverb() { return processor->fxModule.reverb; }
    juce::String spectrum() { return view().irSpectrum.lines().empty() ? "" : view().irSpectrum.lines()[5].toString(); }

    /** Clicks a text box open, types text and presses return. */
    void type (ZnTextSlider& box, const juce::String& text)
    {
        // The text editor exists once the click has opened it. setText sends no change message, so
        // the value is committed by the return key handler. A failed assert leaves this helper but
        // not the calling test.
        clickCentre (box);
        auto* editor = box.valueEditor->getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        editor->setText (text, false);
        box.valueEditor->textEditorReturnKeyPressed (*editor);
        UiTest::pumpMessages (5);
    }

    /** The type buttons lit, one bit each. */
    int lit()
    {
        // Bit k stands for type k, so 0 means that no button is lit, which is what type 4 looks
        // like.
        int bits = 0;
        for (int k = 0; k < ZnReverbUIV1::numTypes; ++k)
            bits |= view().irTypeButtons[(size_t) k]->getToggleState() ? 1 << k : 0;
        return bits;
    }

    /** Whether the view's lines are those the reverb's published response
        gives at the view's pre-delay zone. */
    ::testing::AssertionResult drawsThePublishedResponse()
    {
        // Taken once, so that the buffer, the sample rate and the type reported belong to the same
        // response.
        const auto published = reverb().getPublishedIR();
        if (published == nullptr)
            return ::testing::AssertionFailure() << "nothing published";
        IRSpectrumUI expected;
        // The zone decides which lines hold the response frames, so the reference needs the view's
        // zone or equal responses would still give different lines.
        expected.preDelayZone = view().irSpectrum.preDelayZone;
        expected.updateIRData (published->buffer, published->sampleRate);
        expected.updatePaths();
        const auto& lines = view().irSpectrum.lines();
        if (lines.size() != expected.lines().size())
            return ::testing::AssertionFailure() << lines.size() << " lines";
        // Texts are compared exactly, without tolerance: the same samples through the same code
        // have to give the same paths.
        for (size_t k = 0; k < lines.size(); ++k)
            if (lines[k].toString() != expected.lines()[k].toString())
                return ::testing::AssertionFailure() << "line " << k << " differs";
        return ::testing::AssertionSuccess() << "type " << published->type;
    }
};

/** Writes a two-channel decaying click train as a WAV file. */
void writeResponse (const juce::File& file, int length)
{
    juce::AudioBuffer<float> b (2, length);
    // A click at each 37th sample, starting at 0.8 and falling to 1/e of that after 2000 samples.
    // At 9000 samples the envelope is down to about 0.011.
    for (int i = 0; i < length; ++i)
        for (int ch = 0; ch < 2; ++ch)
            b.setSample (ch, i, (i % 37 == 0 ? 0.8f : 0.0f) * std::exp (-(float) i / 2000.0f));
    juce::WavAudioFormat format;
    // A stream opened on an existing file continues at its end, so an old file has to go first.
    file.deleteFile();
    // The writer takes over the released stream and completes the WAV header when it is destroyed,
    // so the file is ready to be read after this function returns.
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (file.createOutputStream().release(), 44100.0, 2, 24, {}, 0));
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (b, 0, length);
}
} // namespace

TEST (FXPageReverbView, AKnobAndItsBoxMoveTogetherAndWriteWhenTheDragEnds)
{
    // Stands before the fixture, so that no view is built where there is no display.
    SKIP_WITHOUT_DISPLAY();
    ReverbFixture f;
    auto& v = f.view();
    const auto before = f.spectrum();
    ASSERT_FALSE (before.isEmpty()) << "the layout drew the current type's spectrum";

    // The control dragged is the knob in one case and the box in the other, so the partner is
    // checked in both directions. Only the size case demands a changed spectrum.
    struct Pair { const char* name; juce::Slider* moved; ZnTextSlider* box; ZnKnob* knob; int id; bool spectrumChanges; };
    const Pair pairs[] = {
        { "size knob", &v.sizeKnob, &v.sizeText, &v.sizeKnob, FX_Reverb_Size, true },
        { "bass box", &v.bassText, &v.bassText, &v.bassKnob, FX_Reverb_BassGain, false },
    };
    for (const auto& p : pairs)
    {
        SCOPED_TRACE (p.name);
        f.processor->log.clear();
        const auto spectrumBefore = f.spectrum();
        // The four events are a hover, a press 10 ms later, a move 30 pixels up at 50 ms and the
        // release at 80 ms; the checks in between see the state with the button still held.
        auto t = f.nextTime();
        const auto down = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        const auto at = p.moved->getLocalBounds().getCentre();
        f.mouse (*p.moved, at, {}, t);
        f.mouse (*p.moved, at, down, t + 10);
        f.mouse (*p.moved, at + juce::Point<int> (0, -30), down, t + 50);
        // The parameter still holds its old value here, as the write waits for the release, so the
        // difference shows that the knob has moved.
        EXPECT_NE (p.knob->getValue(), (double) f.list().getParameter (p.id)) << "moved";
        EXPECT_EQ (p.box->getValue(), p.knob->getValue()) << "the partner follows at once";
        EXPECT_TRUE (f.writesTo (p.id).empty()) << "nothing written while dragging";
        EXPECT_EQ (f.spectrum(), spectrumBefore);
        f.mouse (*p.moved, at + juce::Point<int> (0, -30), {}, t + 80);
        // JUCE keeps the current modifiers in a static, so the pressed button is cleared for the
        // next round and for later tests.
        juce::ModifierKeys::currentModifiers = {};
        UiTest::pumpMessages (5);
        // Exactly one write: the intermediate drag values must not reach the parameter afterwards
        // either.
        ASSERT_EQ (f.writesTo (p.id).size(), 1u);
        EXPECT_FLOAT_EQ (f.writesTo (p.id)[0], (float) p.knob->getValue());
        if (p.spectrumChanges)
        {
            EXPECT_NE (f.spectrum(), spectrumBefore) << "the room size reshapes the response";
        }
    }
}

TEST (FXPageReverbView, TypedPreDelaysChooseTheSpectrumZone)
{
    SKIP_WITHOUT_DISPLAY();
    ReverbFixture f;
    auto& v = f.view();
    struct Case { const char* typed; float written; int zone; };
    // A zone is 125 ms wide and the last one is 3: 300 / 125 = 2.4 gives 2, while 125 and 375 sit
    // exactly on a boundary and belong to the upper zone. The order makes the zone change with
    // each case.
    for (const auto& c : { Case { "300", 300.0f, 2 }, Case { "100", 100.0f, 0 }, Case { "125", 125.0f, 1 },
                           Case { "375", 375.0f, 3 } })
    {
        SCOPED_TRACE (c.typed);
        // With an empty log, the comparison with a one-element vector also proves that typing
        // writes once.
        f.processor->log.clear();
        f.type (v.preDelayText, c.typed);
        EXPECT_EQ (f.writesTo (FX_Reverb_PreDelay), std::vector<float> { c.written });
        EXPECT_EQ (v.irSpectrum.preDelayZone, c.zone);
        EXPECT_EQ (v.preDelayKnob.getValue(), (double) c.written);
    }
    // From the host: the zone follows at the poll.
    f.hostSets (FX_Reverb_PreDelay, 260.0f);
    // hostSets changes the parameter behind the view's back, and poll() lets the view notice. 260
    // / 125 = 2.08 gives zone 2, where the last typed value had left zone 3.
    f.poll();
    EXPECT_EQ (v.irSpectrum.preDelayZone, 2);
}

TEST (FXPageReverbView, TypeButtonsAndAUserResponseAsTypeFour)
{
    SKIP_WITHOUT_DISPLAY();
    ReverbFixture f;
    auto& v = f.view();
    const auto lit = [&v]
    {
        int bits = 0;
        for (int k = 0; k < ZnReverbUIV1::numTypes; ++k)
            bits |= v.irTypeButtons[(size_t) k]->getToggleState() ? 1 << k : 0;
        return bits;
    };
    std::map<int, juce::String> spectra;
    struct Case { int type; const char* label; };
    // Hall comes twice in a row to click a button that is already lit. Small Hall comes last, so
    // its spectrum is the one still drawn when type 4 is tried next.
    for (const auto& c : { Case { 0, "Room" }, Case { 3, "Large Hall" }, Case { 2, "Hall" }, Case { 2, "Hall" }, Case { 1, "Small Hall" } })
    {
        SCOPED_TRACE (c.label);
        f.clickCentre (*v.irTypeButtons[(size_t) c.type]);
        EXPECT_EQ ((int) f.list().getParameter (FX_Reverb_IRType), c.type);
        EXPECT_EQ (v.irNameLabel.getText(), c.label);
        EXPECT_EQ (lit(), 1 << c.type) << "exactly its button, also when clicked again";
        spectra[c.type] = f.spectrum();
    }
    EXPECT_NE (spectra[0], spectra[3]);
    EXPECT_NE (spectra[2], spectra[1]);

    // Type 4 without a user response: label and buttons change, the spectrum stays.
    const auto kept = f.spectrum();
    // No user response has been loaded yet, so there is nothing to draw for type 4 and the last
    // picture has to stay.
    f.hostSets (FX_Reverb_IRType, 4.0f);
    f.poll();
    EXPECT_EQ (v.irNameLabel.getText(), "3rd Party");
    EXPECT_EQ (lit(), 0);
    EXPECT_EQ (f.spectrum(), kept);

    // A user response (a short decaying click) as type 4: its own spectrum.
    juce::TemporaryFile wav (".wav");
    {
        juce::AudioBuffer<float> b (2, 9000);
        for (int i = 0; i < b.getNumSamples(); ++i)
            for (int ch = 0; ch < 2; ++ch)
                b.setSample (ch, i, (i % 37 == 0 ? 0.8f : 0.0f) * std::exp (-(float) i / 2000.0f));
        juce::WavAudioFormat format;
        // The inner block ends the writer's life before the file is loaded; until then the header
        // and the last samples may not be on disk.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (wav.getFile().createOutputStream().release(), 44100.0, 2, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
    }
    juce::String error;
    ASSERT_TRUE (f.reverb().loadUserIR (wav.getFile(), error)) << error;
    // The parameter already stands at 4, so setting 4 again would be no change to notice. Going
    // through type 1 makes it one and also draws the picture that the last check compares against.
    f.hostSets (FX_Reverb_IRType, 1.0f);
    f.poll();
    f.hostSets (FX_Reverb_IRType, 4.0f);
    f.poll();
    EXPECT_EQ (v.irNameLabel.getText(), "3rd Party");
    EXPECT_EQ (lit(), 0);
    EXPECT_NE (f.spectrum(), spectra[1]);
}

TEST (FXPageReverbView, MetersFollowTheReverbAndSendLockKeepsTheSendGain)
{
    SKIP_WITHOUT_DISPLAY();
    ReverbFixture f;
    auto& v = f.view();
    // The next asserts expect the metering to run with both parameters at 1, so FX_Bypassed at 1
    // does not stop it, whatever its name suggests.
    f.hostSets (FX_Reverb_Toggle, 1.0f);
    f.hostSets (FX_Bypassed, 1.0f);
    f.poll();
    ASSERT_TRUE (v.isWatching());
    ASSERT_TRUE (f.reverb().watching.load());
    // The timer is stopped so that no tick of its own takes the fed levels before the direct
    // timerCallback() below.
    v.stopTimer();
    for (auto* q : { &f.reverb().inputL, &f.reverb().inputR, &f.reverb().outputL, &f.reverb().outputR })
    {
        // An amplitude of 0.5 is 20 * log10(0.5) = -6.02 dB, the reading expected from the meters.
        q->feed (0.5f);
        q->insert();
    }
    v.timerCallback();
    EXPECT_NEAR (v.inMeter.level1, -6.02f, 0.05f);
    EXPECT_NEAR (v.outMeter.level2, -6.02f, 0.05f);

    f.clickCentre (v.reverbToggle);
    EXPECT_FALSE (v.isWatching());
    EXPECT_FALSE (f.reverb().watching.load());
    // The meters drop to their floor of -60 with the switch itself; the test makes no further
    // timer call for it.
    EXPECT_EQ (v.inMeter.level1, -60.0f);
    EXPECT_EQ (v.outMeter.level2, -60.0f);

    const float wetBefore = f.reverb().getWetGain();
    f.clickCentre (v.sendLockButton);
    ASSERT_TRUE (f.reverb().sendLock.load());
    // The press lands 3 pixels below the thumb's top edge, so it takes hold of the thumb before
    // dragging 40 pixels up.
    f.drag (v.sendSlider, { 6, v.sendSlider.thumbTop() + 3 }, { 0, -40 });
    // The send parameter must have been written, or an unchanged wet gain would prove nothing
    // about the lock.
    ASSERT_FALSE (f.writesTo (FX_Reverb_Send).empty());
    EXPECT_EQ (f.reverb().getWetGain(), wetBefore);
}

TEST (FXPageReverbView, TheSpectrumIsDrawnFromTheResponseTheReverbPublished)
{
    SKIP_WITHOUT_DISPLAY();
    ReverbFixture f;
    auto& v = f.view();
    EXPECT_TRUE (f.drawsThePublishedResponse()) << "at the layout";

    // Each change, and the type the published response then has.
    struct Step { const char* what; std::function<void()> change; int type; };
    // The changes are stored as functions so that each runs after its own "before" picture is
    // taken. They build on one another: size and bass reshape type 3, so the published type stays
    // 3 until the last step.
    const Step steps[] = {
        { "a type click", [&] { f.clickCentre (*v.irTypeButtons[3]); }, 3 },
        { "a room size from the host", [&] { f.hostSets (FX_Reverb_Size, 130.0f); f.poll(); }, 3 },
        { "the bass shelf switched on", [&] { f.hostSets (FX_Reverb_BassGain, 12.0f); f.clickCentre (v.bassSwitch); }, 3 },
        { "a type from the host", [&] { f.hostSets (FX_Reverb_IRType, 0.0f); f.poll(); }, 0 },
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.what);
        const auto before = f.spectrum();
        s.change();
        ASSERT_NE (f.reverb().getPublishedIR(), nullptr);
        EXPECT_EQ (f.reverb().getPublishedIR()->type, s.type);
        EXPECT_TRUE (f.drawsThePublishedResponse());
        EXPECT_NE (f.spectrum(), before);
    }

    // A type whose response is not prepared yet (a preset loader holds the
    // preparation back): label and buttons follow, the spectrum stays until
    // the response of that type is published.
    const auto kept = f.spectrum();
    f.reverb().setReady (false);
    f.hostSets (FX_Reverb_IRType, 1.0f);
    f.poll();
    EXPECT_EQ (v.irNameLabel.getText(), "Small Hall");
    EXPECT_EQ (f.lit(), 1 << 1);
    // The parameter now says 1 while the published response is still the type 0 of the last step.
    // The view must not draw that response as if it were type 1.
    EXPECT_EQ (f.reverb().getPublishedIR()->type, 0);
    EXPECT_EQ (f.spectrum(), kept);
    // The order matters: preparation is allowed again, then the response is prepared, and then the
    // view is told. Told earlier, the view would still find the response of type 0.
    f.reverb().setReady (true);
    f.reverb().reprepareCurrent();
    v.onRoomSizeOrFreqRespChanged();
    EXPECT_TRUE (f.drawsThePublishedResponse());
    EXPECT_NE (f.spectrum(), kept);
}

TEST (FXPageReverbView, AReverbPresetFromTheLibraryBringsTypeFourWithOrWithoutItsResponse)
{
    SKIP_WITHOUT_DISPLAY();
    ReverbFixture f;
    auto& v = f.view();
    auto* library = PresetComponentBase::managerFor (&f.list(), Reverb, nullptr);
    ASSERT_NE (library, nullptr);
    ASSERT_TRUE (juce::File (library->root.path).isDirectory()) << library->root.path;
    // The processor starts without a user response, so one found later can only have come from
    // this test's presets.
    ASSERT_EQ (f.reverb().getIR (ZnReverbV1::userType), nullptr);

    // Two presets side by side in a folder of their own: "a" names a
    // response file that is gone, "b" one that is there.
    ScopedTempDir responses;
    const auto wav = responses.get().getChildFile ("Plate.wav");
    writeResponse (wav, 9000);
    // A name not yet taken keeps existing presets out of the folder, which the end of the test
    // deletes with its contents.
    const auto folder = juce::File (library->root.path).getNonexistentChildFile ("view-test", "");
    ASSERT_TRUE (folder.createDirectory());
    const auto preset = [&folder] (const char* name, const juce::File& response)
    {
        // The preset holds the type and the full path of the response file, not its samples, so it
        // can name a file that is gone.
        const auto file = folder.getChildFile (juce::String (name) + ".fxreverbstate");
        file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Reverb Author=\"Me\">"
                              "<Parameter Name=\"FX-Reverb-IRType\" Value=\"4\"/>"
                              "<third_IR path=\"" + response.getFullPathName() + "\"/></Reverb>\n");
        return file;
    };
    const auto without = preset ("a", responses.get().getChildFile ("Gone.wav"));
    const auto with = preset ("b", wav);
    // The files were written behind the library's back and have to be scanned before they can be
    // used or stepped through.
    library->refreshContent();
    // Starts on "b", so that the previous button leads to "a" and the next button back to "b". The
    // preset is loaded past the bar, which is why the bar is told to refresh its name.
    library->usePreset (with.getFullPathName(), false);
    auto& bar = *v.presetBar;
    bar.refreshName();
    // Type 2 gives a known picture to start from, and it makes the type 4 of the first preset a
    // real change.
    f.hostSets (FX_Reverb_IRType, 2.0f);
    f.poll();
    const auto hall = f.spectrum();
    ASSERT_FALSE (hall.isEmpty());

    struct Case { const char* what; juce::Button* button; const juce::File* file; bool newSpectrum; };
    // The cases depend on their order. Preset "a" leaves the hall spectrum standing, so the second
    // case also compares the new response with that picture.
    const Case cases[] = {
        { "without its response: the spectrum stays", bar.prevButton_.get(), &without, false },
        { "with its response: that response's spectrum", bar.nextButton_.get(), &with, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto before = f.spectrum();
        f.clickCentre (*c.button);
        f.poll();
        EXPECT_EQ (library->getCurrentPresetInfo().path, c.file->getFullPathName()) << "loaded through the bar";
        EXPECT_EQ (bar.getDisplayedName(), c.file->getFileNameWithoutExtension());
        EXPECT_EQ ((int) f.list().getParameter (FX_Reverb_IRType), 4);
        EXPECT_EQ (v.irNameLabel.getText(), "3rd Party");
        EXPECT_EQ (f.lit(), 0) << "no type button on";
        if (c.newSpectrum)
        {
            ASSERT_NE (f.reverb().getPublishedIR(), nullptr);
            EXPECT_EQ (f.reverb().getPublishedIR()->type, 4);
            // 9000 is the length given to writeResponse, which ties the published response to
            // Plate.wav.
            EXPECT_EQ (f.reverb().getPublishedIR()->buffer.getNumSamples(), 9000);
            EXPECT_TRUE (f.drawsThePublishedResponse());
            EXPECT_NE (f.spectrum(), before);
        }
        else
        {
            // Preset "b" was used before "a", so null here means that "a" leaves no user response
            // in place.
            EXPECT_EQ (f.reverb().getIR (ZnReverbV1::userType), nullptr);
            EXPECT_EQ (f.spectrum(), before);
        }
    }
    EXPECT_NE (f.spectrum(), hall);
    folder.deleteRecursively();
    // Scanned again after the deletion, so that the library does not go on listing presets whose
    // files are gone.
    library->refreshContent();
}
