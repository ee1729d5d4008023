// The main page's children, their bounds, bindings and tooltips, and its
// picture with the demo instrument.
#include "MainPanelFixture.h"

using namespace main_panel_test;

namespace
{
// One expected row. The control is borrowed from the page, so a row is usable only while that page
// lives. The bounds are relative to the page, and the name only labels a failure.
struct Placed
{
    const char* name;
    juce::Component* control;
    juce::Rectangle<int> bounds;
};

// The expected positions are literals, not values read back from the page, so moving a control
// means changing its row here too. Adding a child needs a new row and a new count in the test that
// walks the table.
std::vector<Placed> layoutTable (XRDMainPanel& p)
{
    // A value box is wider than the fader above it and is centred under it: 35 against 13 pixels
    // leaves 11 on each side, so the fader at 333 has its box at 322. The gain column follows the
    // same sum, 888 - 11 = 877.
    std::vector<Placed> rows {
        { "Sus", p.articulationButtons[0].get(), { 38, 85, 36, 36 } },
        { "NH", p.articulationButtons[1].get(), { 59, 46, 36, 36 } },
        { "PM", p.articulationButtons[2].get(), { 78, 85, 36, 36 } },
        { "SIO", p.articulationButtons[3].get(), { 99, 46, 36, 36 } },
        { "LS", p.articulationButtons[4].get(), { 118, 85, 36, 36 } },
        { "HP", p.articulationButtons[5].get(), { 158, 85, 36, 36 } },
        { "Slap", p.articulationButtons[6].get(), { 198, 85, 36, 36 } },
        // The mixer chain: 333, +40, buttons +26, +33, buttons +26, +33.
        { "fader 0", p.volumeSliders[0].get(), { 333, 46, 13, 74 } },
        { "fader 1", p.volumeSliders[1].get(), { 373, 46, 13, 74 } },
        { "fader 2", p.volumeSliders[2].get(), { 432, 46, 13, 74 } },
        { "fader 3", p.volumeSliders[3].get(), { 491, 46, 13, 74 } },
        { "box 0", p.volumeTextSliders[0].get(), { 322, 127, 35, 20 } },
        { "box 1", p.volumeTextSliders[1].get(), { 362, 127, 35, 20 } },
        { "box 2", p.volumeTextSliders[2].get(), { 421, 127, 35, 20 } },
        { "box 3", p.volumeTextSliders[3].get(), { 480, 127, 35, 20 } },
        { "mic solo", p.soloButtons[0].get(), { 399, 51, 20, 20 } },
        { "mic mute", p.muteButtons[0].get(), { 399, 73, 20, 20 } },
        { "mic EQ", p.channelEQButtons[0].get(), { 399, 95, 20, 20 } },
        { "DI solo", p.soloButtons[1].get(), { 458, 51, 20, 20 } },
        { "DI mute", p.muteButtons[1].get(), { 458, 73, 20, 20 } },
        { "DI EQ", p.channelEQButtons[1].get(), { 458, 95, 20, 20 } },
        { "pan", p.panKnob.get(), { 534, 59, 54, 58 } },
        { "pan box", p.panTextSlider.get(), { 532, 127, 60, 20 } },
        { "buzz", p.buzzKnob.get(), { 768, 59, 54, 58 } },
        { "buzz box", p.buzzTextSlider.get(), { 766, 127, 60, 20 } },
        { "buzz switch", p.buzzButton.get(), { 828, 70, 26, 26 } },
        { "gain 11", p.gainSliders[0].get(), { 888, 46, 13, 74 } },
        { "gain 12", p.gainSliders[1].get(), { 928, 46, 13, 74 } },
        { "gain 14", p.gainSliders[2].get(), { 968, 46, 13, 74 } },
        { "gain 15", p.gainSliders[3].get(), { 1008, 46, 13, 74 } },
        { "gain box 11", p.gainTextSliders[0].get(), { 877, 127, 35, 20 } },
        { "gain box 12", p.gainTextSliders[1].get(), { 917, 127, 35, 20 } },
        { "gain box 14", p.gainTextSliders[2].get(), { 957, 127, 35, 20 } },
        { "gain box 15", p.gainTextSliders[3].get(), { 997, 127, 35, 20 } },
        { "fret sound", p.fretSoundButton.get(), { 1045, 70, 26, 26 } },
        { "DI delay", p.diDelayKnob.get(), { 610, 59, 54, 58 } },
        { "DI delay box", p.diDelayTextSlider.get(), { 608, 127, 60, 20 } },
        { "capo", p.capoKnob.get(), { 676, 59, 54, 58 } },
        { "capo box", p.capoTextSlider.get(), { 674, 127, 60, 20 } },
        { "bender", p.bender.get(), { 55, 188, 11, 66 } },
        { "vibrato", p.vibratoWheel.get(), { 96, 188, 11, 66 } },
        // The page gives (180, 153, 980, 137); the viewport then takes the
        // y and height of the default skin (2).
        { "keyboard", p.keyboardViewport.get(), { 180, 156, 980, 130 } },
        { "meter", p.peakMeter.get(), { 1183, 35, 30, 97 } },
        { "open string first", p.openStringFirstButton.get(), { 1091, 99, 52, 34 } },
        { "hold pedal", p.holdPedalButton.get(), { 1204, 189, 22, 65 } },
        { "play mode", p.playModeComboBox.get(), { 1091, 35, 52, 34 } },
        { "auto legato", p.autoLegatoButton.get(), { 1091, 67, 52, 34 } },
        { "sound mode", p.soundModeComboBox.get(), { 273, 70, 26, 26 } },
        { "capo logic", p.capoLogicButton.get(), { 736, 70, 26, 26 } },
    };
    return rows;
}

/** The parameter ids of every bound child of the page. */
std::set<int> boundIds (XRDMainPanel& p)
{
    // A set, so a knob and its value box bound to the same parameter leave one id. A count taken
    // from the result is therefore 0 or 1 and says nothing about how many controls share the
    // parameter.
    std::set<int> ids;
    // Only direct children are looked at. A child that is no automation control, or one with a
    // null list, is passed over, and its paramId_ is not read.
    for (auto* c : p.getChildren())
        if (auto* binding = dynamic_cast<ZnAutomationControl*> (c); binding != nullptr && binding->paramList_ != nullptr)
            ids.insert (binding->paramId_);
    return ids;
}
} // namespace

// Compares the page with the table in both directions: each row must be a visible child at its
// place, and no child may be absent from the table.
TEST (MainPanelLayout, EveryChildSitsAtItsBounds)
{
    SKIP_WITHOUT_DISPLAY();
    MainPanelFixture f;
    auto& page = f.page();
    EXPECT_EQ (page.getBounds(), juce::Rectangle<int> (0, 0, 1250, 290));

    const auto rows = layoutTable (page);
    // These two counts work together with the parent and duplicate checks in the loop. 49
    // different controls that are all direct children of a page with 49 children leave no child
    // unlisted.
    ASSERT_EQ (rows.size(), 49u);
    EXPECT_EQ (page.getNumChildComponents(), 49);
    std::set<juce::Component*> seen;
    for (const auto& row : rows)
    {
        // Fatal, because the following lines dereference the control. A control the page did not
        // create ends the test here with its name.
        ASSERT_NE (row.control, nullptr) << row.name;
        EXPECT_EQ (row.control->getParentComponent(), &page) << row.name;
        EXPECT_TRUE (row.control->isVisible()) << row.name;
        EXPECT_EQ (row.control->getBounds(), row.bounds) << row.name;
        // insert() reports false in second when the pointer is already in the set. Without this, a
        // control listed twice could hide a forgotten one while the counts still agree.
        EXPECT_TRUE (seen.insert (row.control).second) << row.name << " listed twice";
    }
}

TEST (MainPanelLayout, BindingsStepsAndTooltips)
{
    SKIP_WITHOUT_DISPLAY();
    MainPanelFixture f;
    auto& page = f.page();
    auto& list = f.list();
    // Looks the text up in the list at the moment of the call, so the checks below compare the
    // control with its parameter and not with a copied string.
    const auto tooltipOf = [&] (int id) { return list.getParam (id)->tooltip_; };

    // Gains for 11, 12, 14 and 15 only: nothing on the page shows 13.
    const auto ids = boundIds (page);
    for (int id : { 11, 12, 14, 15 })
        EXPECT_EQ (ids.count (id), 1u) << id;
    EXPECT_EQ (ids.count (M_Acc_Gain), 0u);
    // The slider array has no gap for the id left out: index 2 is the slider for 14, not 13.
    EXPECT_EQ (page.gainSliders[2]->getTooltip(), juce::translate ("FSA"));

    // The buzz knob steps by 10, its box by 0.1; both keep the parameter's tooltip.
    EXPECT_DOUBLE_EQ (page.buzzKnob->getInterval(), 10.0);
    EXPECT_DOUBLE_EQ (page.buzzTextSlider->getInterval(), 0.1);
    EXPECT_EQ (page.buzzKnob->getTooltip(), tooltipOf (M_Buzz_Freq));
    EXPECT_EQ (page.buzzTextSlider->getTooltip(), tooltipOf (M_Buzz_Freq));

    // Capo: the knob's tooltip is the translated key, the box keeps the
    // parameter's tooltip and the value box's own font.
    EXPECT_EQ (page.capoKnob->getTooltip(), juce::translate ("Capo"));
    EXPECT_EQ (page.capoTextSlider->getTooltip(), tooltipOf (M_Capo));
    // The pair of checks shows the difference between boxes: the pan box takes the custom font,
    // the capo box does not.
    EXPECT_FALSE (page.capoTextSlider->useCustomFont);
    EXPECT_TRUE (page.panTextSlider->useCustomFont);
    EXPECT_EQ (page.panTextSlider->getTooltip(), juce::translate ("PAN"));
    EXPECT_EQ (page.diDelayTextSlider->getTooltip(), juce::translate ("DIDelay"));
    EXPECT_EQ (page.diDelayKnob->getTooltip(), tooltipOf (M_DI_Delay));
    EXPECT_FLOAT_EQ (page.pageFont.getHeight(), 14.0f);

    // Articulation and channel-equaliser buttons belong to no parameter.
    for (auto& b : page.articulationButtons)
        EXPECT_EQ (b->paramList_, nullptr);
    // Without a list these buttons get no value from a parameter by themselves. Their toggle state
    // has to be set by updateChannelEQButtons(), which the next test calls after changing the
    // parameters.
    for (auto& b : page.channelEQButtons)
        EXPECT_EQ (b->paramList_, nullptr);
    EXPECT_EQ (page.articulationButtons[6]->getTooltip(), juce::translate ("SlapC"));
    EXPECT_EQ (page.playModeComboBox->getName(), "PlayMode");
    // The sound mode selector is left without a name, unlike the play mode selector, so code that
    // looks components up by name can't find it.
    EXPECT_TRUE (page.soundModeComboBox->getName().isEmpty());
}

// Builds its own page instead of using the fixture, because the parameters must hold their values
// before the page's constructor runs.
TEST (MainPanelLayout, SelectorsAndEqualiserButtonsStartFromTheParameters)
{
    SKIP_WITHOUT_DISPLAY();
    // The instrument is installed before the processor is made ready, and the parameters are set
    // after that, so these values are the last ones written before the page reads them.
    processor_test::installSmallInstrument();
    auto p = processor_test::makeReady();
    p->parameterList.setParameter (Play_Mode, 2.0f);
    p->parameterList.setParameter (M_Sound_Mode, 3.0f);
    p->parameterList.setParameter (FX_ChannelEQ_1_Toggle, 1.0f);
    p->parameterList.setParameter (FX_ChannelEQ_2_Toggle, 0.0f);
    // Declared after the processor and so destroyed before it, which matters because the page
    // holds pointers into it.
    XRDMainPanel page (p.get(), &p->parameterList, nullptr, &p->instrument);

    EXPECT_EQ (page.playModeComboBox->getText(), "Solo Mode");
    // The item id is the parameter value plus one, 3 + 1 = 4, since a JUCE combo box reserves id 0
    // for no selection.
    EXPECT_EQ (page.soundModeComboBox->getSelectedId(), 4);
    EXPECT_EQ (page.soundModeComboBox->getText(), "DI");
    EXPECT_TRUE (page.channelEQButtons[0]->getToggleState());
    EXPECT_FALSE (page.channelEQButtons[1]->getToggleState());

    // A later change of the toggles reaches the buttons through the update call.
    p->parameterList.setParameter (FX_ChannelEQ_1_Toggle, 0.0f);
    // Both toggles swap their values, so the update has to clear one button and set the other. An
    // update that worked in one direction only would fail here.
    p->parameterList.setParameter (FX_ChannelEQ_2_Toggle, 1.0f);
    page.updateChannelEQButtons();
    EXPECT_FALSE (page.channelEQButtons[0]->getToggleState());
    EXPECT_TRUE (page.channelEQButtons[1]->getToggleState());
}

TEST (MainPanelLayout, PictureWithTheDemoInstrument)
{
    SKIP_WITHOUT_DISPLAY();
    MainPanelFixture f;
    auto& page = f.page();
    // The picture has the page's own origin, so the pixel positions below are page coordinates.
    const auto image = UiTest::render (page);

    // The unlit meter track lies under both meter channels, 6 pixels apart.
    const auto track = page.meterBackImage.getPixelAt (6, 50);
    // The meter sits at (1183, 35), so the track's pixel (6, 50) lands at 1183 + 6 = 1189 and 35 +
    // 50 = 85. The second channel is sampled 18 pixels further right at the same height.
    EXPECT_EQ (image.getPixelAt (1189, 85), track);
    EXPECT_EQ (image.getPixelAt (1207, 85), track);
    EXPECT_TRUE (UiTest::matchesGolden (image, "main-page"));
}
