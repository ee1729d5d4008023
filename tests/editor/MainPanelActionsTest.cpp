// What the main page does when it is used: key switches from the
// articulation buttons, parameter writes with their gestures, resets, capo,
// bender, keyboard notes and the refresh from host changes.
#include "MainPanelFixture.h"

using namespace main_panel_test;
using WidgetTest::ctrl;
using WidgetTest::left;

namespace
{
/** Takes the MIDI events the editor queued for the audio thread. */
struct QueuedEvents : VQLocalPluginController
{
    // Drains the controller's queue in order, so a second call returns only what was queued since
    // the first.
    static std::vector<ZnMidiEvent> take (ZnPluginController& controller)
    {
        // Named through QueuedEvents because a derived class may name an inherited protected
        // member only through itself. The pointer still belongs to the class that declares the
        // queue, so it applies to a plain controller reference without a cast.
        auto queue = &QueuedEvents::midiEventQueue;
        std::vector<ZnMidiEvent> events;
        ZnMidiEvent e;
        while ((controller.*queue).pop (e))
            events.push_back (e);
        return events;
    }
};

// One flag per articulation button in slot order, for comparison with only().
std::vector<bool> litButtons (XRDMainPanel& page)
{
    std::vector<bool> lit;
    for (auto& b : page.articulationButtons)
        lit.push_back (b->getToggleState());
    return lit;
}

// The expected lights: only ({ 0, 2 }) sets entries 0 and 2 and leaves the rest false, only ({})
// is all dark. Comparing whole vectors also catches a button that is lit but should not be. Slots
// must lie below numArticulations, as the index is not checked.
std::vector<bool> only (std::initializer_list<int> slots)
{
    std::vector<bool> lit (XRDMainPanel::numArticulations, false);
    for (int s : slots)
        lit[(size_t) s] = true;
    return lit;
}
} // namespace

// No audio block runs here, so the events are still in the queue when the test takes them.
TEST (MainPanelActions, EachArticulationButtonQueuesItsKeySwitch)
{
    SKIP_WITHOUT_DISPLAY();
    MainPanelFixture f;
    struct Case { int slot; int key; };
    // Slots 0 to 5 play key 24 + slot, but slot 6 plays 31, not 30, so the keys are listed rather
    // than computed.
    const Case cases[] { { 0, 24 }, { 1, 25 }, { 2, 26 }, { 3, 27 }, { 4, 28 }, { 5, 29 }, { 6, 31 } };
    for (const auto c : cases)
    {
        click (*f.page().articulationButtons[(size_t) c.slot].get());
        const auto events = QueuedEvents::take (f.processor->controller);
        // Fatal, because the loop below reads events[0] and events[1].
        ASSERT_EQ (events.size(), 2u) << "slot " << c.slot;
        // Note-on, then note-off, both on MIDI channel 1: the click presses and releases the key
        // switch by itself.
        const uint8_t statuses[2] = { 0x90, 0x80 };
        for (size_t i = 0; i < 2; ++i)
        {
            EXPECT_EQ (events[i].numBytes, 3);
            EXPECT_EQ (events[i].status, statuses[i]) << "slot " << c.slot;
            EXPECT_EQ (events[i].data1, c.key) << "slot " << c.slot;
            EXPECT_EQ (events[i].data2, 30);
            EXPECT_EQ (events[i].sampleOffset, -1);
            EXPECT_EQ (events[i].fromHost, 0);
        }
    }
    EXPECT_TRUE (f.processor->log.empty());   // key switches are no parameter writes

    // Two clicks are two key switches.
    click (*f.page().articulationButtons[5].get());
    click (*f.page().articulationButtons[5].get());
    // The loop emptied the queue after each click, so these four events are two clicks of two
    // events each.
    EXPECT_EQ (QueuedEvents::take (f.processor->controller).size(), 4u);
}

// Follows the whole round trip: the click queues a key switch, the block lets the control module
// act on it, and the poll raises the flag on which PageEditor calls checkKeyboardState.
TEST (MainPanelActions, ButtonsAndKeyboardFollowTheArticulationAfterTheAudioBlock)
{
    SKIP_WITHOUT_DISPLAY();
    MainPanelFixture f;
    auto& page = f.page();
    auto& keys = page.keyboard();

    // Click, audio block, poll: the control module's articulation lights the button.
    struct Case { int slot; int articulation; std::vector<bool> lit; int displayState; };
    // The articulation numbers skip 86 between slots 2 (85) and 3 (87), since 86 is the
    // combination of slots 0 and 2 tested below. Only slot 1 changes the keyboard's display state.
    const Case cases[] {
        { 1, 84, only ({ 1 }), 1 }, { 2, 85, only ({ 2 }), 0 }, { 3, 87, only ({ 3 }), 0 },
        { 4, 88, only ({ 4 }), 0 }, { 5, 89, only ({ 5 }), 0 }, { 6, 90, only ({ 6 }), 0 },
        { 0, 83, only ({ 0 }), 0 },
    };
    for (const auto& c : cases)
    {
        click (*page.articulationButtons[(size_t) c.slot].get());
        f.blockAndPoll();
        EXPECT_EQ (f.list().currentArticulation.load(), c.articulation) << "slot " << c.slot;
        EXPECT_EQ (litButtons (page), c.lit) << "slot " << c.slot;
        EXPECT_EQ (keys.displayState, c.displayState) << "slot " << c.slot;
    }

    // Sus held while PM is pressed: Sus&PM (86) lights both.
    juce::MidiBuffer both;
    // Keys 24 and 26 are the switches of slots 0 and 2. Neither gets a note-off, so 24 is still
    // down when 26 arrives ten samples later.
    both.addEvent (juce::MidiMessage::noteOn (1, 24, (juce::uint8) 100), 0);
    both.addEvent (juce::MidiMessage::noteOn (1, 26, (juce::uint8) 100), 10);
    f.blockAndPoll (both);
    EXPECT_EQ (f.list().currentArticulation.load(), 86);
    EXPECT_EQ (litButtons (page), only ({ 0, 2 }));

    // The capo-force key switch (34): display state 2, buttons left alone,
    // until a note in the capo range has chosen the capo.
    juce::MidiBuffer capoForce;
    capoForce.addEvent (juce::MidiMessage::noteOn (1, 34, (juce::uint8) 100), 0);
    f.blockAndPoll (capoForce);
    EXPECT_EQ (keys.displayState, 2);
    EXPECT_EQ (litButtons (page), only ({ 0, 2 }));
    juce::MidiBuffer choose;
    choose.addEvent (juce::MidiMessage::noteOn (1, 45, (juce::uint8) 100), 0);
    f.blockAndPoll (choose);
    EXPECT_EQ (keys.displayState, 0);
    EXPECT_EQ (litButtons (page), only ({ 0, 2 }));

    // A click on the lit button toggles its look, but once the block has
    // run the buttons show what the control module reports again.
    click (*page.articulationButtons[0].get());
    // Slot 0 was lit as part of { 0, 2 }, so the click darkens it at once. The block then plays
    // key 24 alone, which gives 83, and the poll relights slot 0 and clears slot 2.
    EXPECT_FALSE (page.articulationButtons[0]->getToggleState());
    f.blockAndPoll();
    EXPECT_EQ (f.list().currentArticulation.load(), 83);
    EXPECT_EQ (litButtons (page), only ({ 0 }));

    // A value outside 83..90 lights nothing.
    f.list().currentArticulation.store (91);
    // Called directly, as the editor does when the articulation flag is raised, so that no audio
    // block runs between the store and the checks.
    page.checkKeyboardState();
    EXPECT_EQ (litButtons (page), only ({}));
    EXPECT_EQ (keys.displayState, 0);
}

TEST (MainPanelActions, DragsWriteThroughTheScreenEntryInsideAGesture)
{
    SKIP_WITHOUT_DISPLAY();
    MainPanelFixture f;
    auto& page = f.page();
    struct Case { const char* name; juce::Component* control; int id; float dy; };
    // dy is in pixels, negative meaning up. Each drag has to change the value, so a control
    // resting at one end of its range must be dragged away from that end.
    const Case cases[] {
        { "mic 1 fader", page.volumeSliders[0].get(), M_Mic_1_Vol, -30 },
        { "master box", page.volumeTextSliders[3].get(), M_Master_Vol, -30 },
        { "pan knob", page.panKnob.get(), M_Pan, -20 },
        { "pan box", page.panTextSlider.get(), M_Pan, 20 },
        { "buzz knob", page.buzzKnob.get(), M_Buzz_Freq, -40 },
        { "DI delay box", page.diDelayTextSlider.get(), M_DI_Delay, -20 },
        { "vibrato wheel", page.vibratoWheel.get(), M_Vibrato, -30 },
        { "gain 12 fader", page.gainSliders[1].get(), M_Fx_Gain, 30 },
        { "gain 15 box", page.gainTextSliders[3].get(), M_FR_Gain, 30 },
    };
    for (const auto& c : cases)
    {
        f.processor->log.clear();
        // Each row must hold a juce::Slider that is also a ZnAutomationControl: the first cast
        // supplies the value, the one below the expected sender.
        auto* slider = dynamic_cast<juce::Slider*> (c.control);
        const double before = slider->getValue();
        dragBy (*c.control, c.dy);
        const auto& log = f.processor->log;
        // The least a drag can leave is a begin, one write and an end; front() and back() also
        // need a log that is not empty.
        ASSERT_GE (log.size(), 3u) << c.name << ": " << f.processor->trace();
        EXPECT_EQ (log.front().kind, 'b') << c.name;
        EXPECT_EQ (log.back().kind, 'e') << c.name;
        for (const auto& e : log)
        {
            // Gesture entries are checked too: their id is looked up from the host's parameter
            // index, so the gesture must be on the very parameter that is written.
            EXPECT_EQ (e.id, c.id) << c.name;
            if (e.kind == 's')
            {
                // Gesture entries carry a null sender, so only writes can be compared with the
                // control.
                EXPECT_EQ (e.sender, dynamic_cast<ZnAutomationControl*> (c.control)) << c.name;
            }
        }
        EXPECT_NE (slider->getValue(), before) << c.name;
        EXPECT_FLOAT_EQ (f.list().getParameter (c.id), (float) slider->getValue()) << c.name;
    }
}

TEST (MainPanelActions, SwitchesAndSelectorsWriteTheirValue)
{
    SKIP_WITHOUT_DISPLAY();
    MainPanelFixture f;
    auto& page = f.page();
    struct Case { const char* name; juce::Button* button; int id; };
    const Case toggles[] {
        { "mic solo", page.soloButtons[0].get(), M_Mic_Solo },
        { "DI mute", page.muteButtons[1].get(), M_DI_Mute },
        { "buzz", page.buzzButton.get(), M_Buzz_Toggle },
        { "fret sound", page.fretSoundButton.get(), M_Fret_Sound },
        { "open string first", page.openStringFirstButton.get(), Open_Str_First },
        { "hold pedal", page.holdPedalButton.get(), Hold_Pedal_Tog },
    };
    for (const auto& c : toggles)
    {
        // Two rounds take each switch both ways, whatever state it starts in.
        for (int round = 0; round < 2; ++round)
        {
            f.processor->log.clear();
            const bool wasOn = c.button->getToggleState();
            click (*c.button);
            // Exactly one entry means one write and no gesture around it, since gesture begins and
            // ends are logged as well.
            ASSERT_EQ (f.processor->log.size(), 1u) << c.name;
            EXPECT_EQ (f.processor->log[0].id, c.id) << c.name;
            EXPECT_EQ (f.processor->log[0].value, wasOn ? 0.0f : 1.0f) << c.name;
        }
    }

    // Index buttons send their new index.
    for (auto* b : { page.autoLegatoButton.get(), page.capoLogicButton.get() })
    {
        f.processor->log.clear();
        click (*b);
        ASSERT_EQ (f.processor->log.size(), 1u);
        EXPECT_EQ (f.processor->log[0].id, b->paramId_);
        // currentIndex is read after the click, so it is already the new index.
        EXPECT_EQ (f.processor->log[0].value, (float) b->currentIndex);
    }

    // Combo boxes send the chosen item's index; an empty selection sends nothing.
    f.processor->log.clear();
    // Synchronous notification runs the page's handler before the call returns, so the log can be
    // read without pumping messages.
    page.playModeComboBox->setSelectedItemIndex (2, juce::sendNotificationSync);
    page.soundModeComboBox->setSelectedItemIndex (1, juce::sendNotificationSync);
    page.soundModeComboBox->setSelectedId (0, juce::sendNotificationSync);
    ASSERT_EQ (f.processor->log.size(), 2u) << f.processor->trace();
    EXPECT_EQ (f.processor->log[0].id, Play_Mode);
    EXPECT_EQ (f.processor->log[0].value, 2.0f);
    EXPECT_EQ (f.processor->log[1].id, M_Sound_Mode);
    EXPECT_EQ (f.processor->log[1].value, 1.0f);
}

TEST (MainPanelActions, CtrlClickRestoresTheDefault)
{
    SKIP_WITHOUT_DISPLAY();
    MainPanelFixture f;
    auto& page = f.page();
    auto& list = f.list();
    struct Case { const char* name; juce::Component* control; int id; float changed; bool isSwitch; };
    const Case cases[] {
        { "pan knob", page.panKnob.get(), M_Pan, 40.0f, false },
        { "pan box", page.panTextSlider.get(), M_Pan, -30.0f, false },
        { "mic solo", page.soloButtons[0].get(), M_Mic_Solo, 1.0f, true },
        { "play mode", page.playModeComboBox.get(), Play_Mode, 2.0f, false },
    };
    const auto sent = [&] (int id)
    {
        for (const auto& e : f.processor->log)
            if (e.kind == 's' && e.id == id)
                return true;
        return false;
    };
    for (const auto& c : cases)
    {
        // Moves the parameter, lets the poll bring the widget along, then clears the log, so that
        // this preparing write is not mistaken for the reset.
        f.processor->setParameterFromGUI (c.id, c.changed, nullptr);
        f.processor->controller.processGuiUpdate();
        f.processor->log.clear();
        click (*c.control, ctrl);
        // The reset may arrive only through the message loop. The result is not used here; the
        // assertion on sent() below reports a timeout.
        UiTest::pumpUntil ([&] { return sent (c.id); });
        juce::PopupMenu::dismissAllActiveMenus();
        const float def = list.getParam (c.id)->default_;
        ASSERT_TRUE (sent (c.id)) << c.name << ": " << f.processor->trace();
        EXPECT_EQ (f.processor->log.back().id, c.id) << c.name;
        float expected = def;
        // A switch writes only 0 or 1, so its default is rounded at one half: 0.5 gives 1, 0.4
        // gives 0.
        if (c.isSwitch)
            expected = def >= 0.5f ? 1.0f : 0.0f;
        // Takes the value of the last write, as the log's last entry may be a gesture end, whose
        // value is just 0.
        float last = 0.0f;
        for (const auto& e : f.processor->log)
            if (e.kind == 's')
                last = e.value;
        EXPECT_FLOAT_EQ (last, expected) << c.name;
    }
}

TEST (MainPanelActions, CapoControlsMoveTheFretboardCapo)
{
    SKIP_WITHOUT_DISPLAY();
    MainPanelFixture f;
    auto& page = f.page();
    page.capoKnob->setValue (5.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (f.list().getParameter (M_Capo), 5.0f);
    ASSERT_FALSE (f.editor->capos.empty());
    EXPECT_EQ (f.editor->capos.back(), 5);

    // A drag on the box writes 18 and moves the capo with it.
    f.processor->controller.processGuiUpdate();   // the box follows the knob
    // The drag must start from 5 for the later check that it moved the capo above 5.
    EXPECT_DOUBLE_EQ (page.capoTextSlider->getValue(), 5.0);
    f.editor->capos.clear();
    dragBy (*page.capoTextSlider.get(), -20);
    ASSERT_FALSE (f.editor->capos.empty());
    // The fretboard takes whole frets, so equality also shows that the box wrote no fraction.
    EXPECT_EQ ((float) f.editor->capos.back(), f.list().getParameter (M_Capo));
    EXPECT_GT (f.editor->capos.back(), 5);

    // Other sliders leave the fretboard alone.
    f.editor->capos.clear();
    page.panKnob->setValue (10.0, juce::sendNotificationSync);
    EXPECT_TRUE (f.editor->capos.empty());
}

TEST (MainPanelActions, TheBenderReturnsToTheCentreInsideItsGesture)
{
    SKIP_WITHOUT_DISPLAY();
    MainPanelFixture f;
    auto& bender = *f.page().bender.get();
    dragBy (bender, -25);
    const auto& log = f.processor->log;
    // The shortest valid log is begin, a write upwards, the write back to 0, end. With four
    // entries, log[1] is the bend and log[size - 2] = log[2] the return.
    ASSERT_GE (log.size(), 4u) << f.processor->trace();
    EXPECT_EQ (log.front().kind, 'b');
    EXPECT_EQ (log.back().kind, 'e');
    const auto& last = log[log.size() - 2];
    EXPECT_EQ (last.kind, 's');
    EXPECT_EQ (last.id, M_Pitch_Bend);
    EXPECT_EQ (last.value, 0.0f);
    EXPECT_GT (log[1].value, 0.0f);   // it was bent up first
    EXPECT_DOUBLE_EQ (bender.getValue(), 0.0);
    EXPECT_FLOAT_EQ (f.list().getParameter (M_Pitch_Bend), 0.0f);
}

TEST (MainPanelActions, KeyboardClicksBecomeNotes)
{
    SKIP_WITHOUT_DISPLAY();
    MainPanelFixture f;
    auto& keys = f.page().keyboard();
    // Near the bottom edge only white keys are under the pointer, and 45 is an A, so no black key
    // can take the press.
    const juce::Point<float> at (keys.getRectangleForKey (45).getCentreX(), (float) keys.getHeight() - 5.0f);
    keys.mouseDown (UiTest::mouseEvent (keys, at, left, at));
    // The mask 0xffff has one bit for each of the 16 MIDI channels, so the note counts on
    // whichever channel the keyboard uses.
    EXPECT_TRUE (f.processor->keyboardState.isNoteOnForChannels (0xffff, 45));

    juce::MidiBuffer midi;
    // The buffer goes in empty and is read back after the block, so a note-on found in it must
    // come from the key still held down.
    processor_test::renderBlock (*f.processor, midi);
    bool played = false;
    for (const auto m : midi)
        played = played || (m.getMessage().isNoteOn() && m.getMessage().getNoteNumber() == 45);
    EXPECT_TRUE (played) << "the note reaches the instrument (MIDI out)";

    keys.mouseUp (UiTest::mouseEvent (keys, at, left, at));
    EXPECT_FALSE (f.processor->keyboardState.isNoteOnForChannels (0xffff, 45));
}

TEST (MainPanelActions, AHostChangeMovesItsWidgetAtTheNextPoll)
{
    SKIP_WITHOUT_DISPLAY();
    MainPanelFixture f;
    auto& page = f.page();
    struct Case { const char* name; int id; float value; std::function<float()> shown; };
    // Each value must differ from what the widget shows beforehand, or the check before the poll
    // fails. The lambdas read the widget anew on each call.
    const Case cases[] {
        { "pan knob", M_Pan, 40.0f, [&] { return (float) page.panKnob->getValue(); } },
        { "pan box", M_Pan, -40.0f, [&] { return (float) page.panTextSlider->getValue(); } },
        { "mic mute", M_Mic_Mute, 1.0f, [&] { return page.muteButtons[0]->getToggleState() ? 1.0f : 0.0f; } },
        { "play mode", Play_Mode, 1.0f, [&] { return (float) page.playModeComboBox->getSelectedItemIndex(); } },
        { "capo logic", M_Capo_Logic_Switch, 0.0f, [&] { return (float) page.capoLogicButton->currentIndex; } },
        { "capo box", M_Capo, 7.0f, [&] { return (float) page.capoTextSlider->getValue(); } },
    };
    for (const auto& c : cases)
    {
        auto* host = dynamic_cast<juce::RangedAudioParameter*> (f.processor->hostParameter (c.id));
        // A published parameter is changed as a host would, with the value normalised to 0..1. For
        // an id without a host parameter the cast gives null, and the change enters from the audio
        // side instead.
        if (host != nullptr)
            host->setValueNotifyingHost (host->convertTo0to1 (c.value));
        else
            f.processor->setParameterFromAudio (c.id, c.value);
        // The change alone must not touch the widget; only processGuiUpdate carries it to the
        // screen.
        EXPECT_NE (c.shown(), c.value) << c.name << " moved before the poll";
        f.processor->controller.processGuiUpdate();
        EXPECT_FLOAT_EQ (c.shown(), c.value) << c.name;
    }
    // A widget that answered its refresh with a notification would show up here as an 's' entry.
    EXPECT_TRUE (f.processor->log.empty()) << "a refresh writes nothing back: " << f.processor->trace();
}
