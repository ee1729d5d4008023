// The reverb view by the mouse: knob and box pairs that write at the drag's
// end, typed pre-delays and their zones, the type buttons and a user
// response as type 4, the meters and the send lock.
#include "EQViewFixture.h"

#include "dsp/ZnFxModuleV1.h"
#include "foundation/XRDParametersEnum.h"
#include "fxui/ZnReverbUIV1.h"

#include <map>

using namespace eq_view_test;

namespace
{
struct ReverbFixture : EQViewFixture
{
    ReverbFixture()
    {
        click (page->getTabButton (ZnFXPanelV1::reverb), { 18, 17 });
        processor->log.clear();
    }

    ZnReverbUIV1& view() { return page->getReverbView(); }
    ZnReverbV1& reverb() { return processor->fxModule.reverb; }
    juce::String spectrum() { return view().irSpectrum.lines().empty() ? "" : view().irSpectrum.lines()[5].toString(); }

    /** Clicks a text box open, types text and presses return. */
    void type (ZnTextSlider& box, const juce::String& text)
    {
        clickCentre (box);
        auto* editor = box.valueEditor->getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        editor->setText (text, false);
        box.valueEditor->textEditorReturnKeyPressed (*editor);
        UiTest::pumpMessages (5);
    }
};
} // namespace

TEST (FXPageReverbView, AKnobAndItsBoxMoveTogetherAndWriteWhenTheDragEnds)
{
    SKIP_WITHOUT_DISPLAY();
    ReverbFixture f;
    auto& v = f.view();
    const auto before = f.spectrum();
    ASSERT_FALSE (before.isEmpty()) << "the layout drew the current type's spectrum";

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
        auto t = f.nextTime();
        const auto down = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        const auto at = p.moved->getLocalBounds().getCentre();
        f.mouse (*p.moved, at, {}, t);
        f.mouse (*p.moved, at, down, t + 10);
        f.mouse (*p.moved, at + juce::Point<int> (0, -30), down, t + 50);
        EXPECT_NE (p.knob->getValue(), (double) f.list().getParameter (p.id)) << "moved";
        EXPECT_EQ (p.box->getValue(), p.knob->getValue()) << "the partner follows at once";
        EXPECT_TRUE (f.writesTo (p.id).empty()) << "nothing written while dragging";
        EXPECT_EQ (f.spectrum(), spectrumBefore);
        f.mouse (*p.moved, at + juce::Point<int> (0, -30), {}, t + 80);
        juce::ModifierKeys::currentModifiers = {};
        UiTest::pumpMessages (5);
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
    for (const auto& c : { Case { "300", 300.0f, 2 }, Case { "100", 100.0f, 0 }, Case { "125", 125.0f, 1 },
                           Case { "375", 375.0f, 3 } })
    {
        SCOPED_TRACE (c.typed);
        f.processor->log.clear();
        f.type (v.preDelayText, c.typed);
        EXPECT_EQ (f.writesTo (FX_Reverb_PreDelay), std::vector<float> { c.written });
        EXPECT_EQ (v.irSpectrum.preDelayZone, c.zone);
        EXPECT_EQ (v.preDelayKnob.getValue(), (double) c.written);
    }
    // From the host: the zone follows at the poll.
    f.hostSets (FX_Reverb_PreDelay, 260.0f);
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
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (wav.getFile().createOutputStream().release(), 44100.0, 2, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
    }
    juce::String error;
    ASSERT_TRUE (f.reverb().loadUserIR (wav.getFile(), error)) << error;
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
    f.hostSets (FX_Reverb_Toggle, 1.0f);
    f.hostSets (FX_Bypassed, 1.0f);
    f.poll();
    ASSERT_TRUE (v.isWatching());
    ASSERT_TRUE (f.reverb().watching.load());
    v.stopTimer();
    for (auto* q : { &f.reverb().inputL, &f.reverb().inputR, &f.reverb().outputL, &f.reverb().outputR })
    {
        q->feed (0.5f);
        q->insert();
    }
    v.timerCallback();
    EXPECT_NEAR (v.inMeter.level1, -6.02f, 0.05f);
    EXPECT_NEAR (v.outMeter.level2, -6.02f, 0.05f);

    f.clickCentre (v.reverbToggle);
    EXPECT_FALSE (v.isWatching());
    EXPECT_FALSE (f.reverb().watching.load());
    EXPECT_EQ (v.inMeter.level1, -60.0f);
    EXPECT_EQ (v.outMeter.level2, -60.0f);

    const float wetBefore = f.reverb().getWetGain();
    f.clickCentre (v.sendLockButton);
    ASSERT_TRUE (f.reverb().sendLock.load());
    f.drag (v.sendSlider, { 6, v.sendSlider.thumbTop() + 3 }, { 0, -40 });
    ASSERT_FALSE (f.writesTo (FX_Reverb_Send).empty());
    EXPECT_EQ (f.reverb().getWetGain(), wetBefore);
}
