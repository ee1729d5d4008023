// The riff editor page in the editor: layout, attribute row, page buttons,
// quantize question, play state, GUI flags, the bend editor and the boxes'
// pictures.
#include "RiffMapFixture.h"
#include "RiffPageFixture.h"

#include "../ui/ScriptedDialogService.h"
#include "editor/ZnRiffPanelV3.h"
#include "foundation/XRDParametersEnum.h"
#include "plugin/ZnPluginController.h"
#include "resources/BinaryDataCommon.h"
#include "riffbox/XRDRiffbox.h"
#include "ui/RestingOutline.h"

using namespace editor_test;

// Drives the riff page through its own controls and the map, then reads back widget state, the
// riff's notes and the riffbox history. Most tests fill riff() with add(), call reload() so that
// page and map take it over, select a note with clickMapCell and call checkMapStatus(), after
// which the attribute row must fit the selection. Edits run from a box or a map operation into
// riff(), and one finished edit is expected as one history entry. Handlers that work through
// posted messages or GUI flags need pumpMessages or poll() before their result is checked.
TEST_F (RiffPage, AfterConstruction)
{
    EXPECT_EQ (page->getWidth(), 1250);
    EXPECT_EQ (page->getHeight(), 290);
    EXPECT_TRUE (page->map().getSelection().empty());
    EXPECT_EQ (page->riffNameLabel.getText(), riff().name);
    EXPECT_TRUE (page->riffNameLabel.isVisible());
    for (juce::Component* c : { (juce::Component*) &page->pitchCombo, (juce::Component*) &page->velocityTextSlider,
                                (juce::Component*) &page->articulationCombo, (juce::Component*) &page->bendEditorButton })
        EXPECT_FALSE (c->isVisible());
    for (auto& b : page->measurePageButtons)
        EXPECT_FALSE (b->isVisible());
    // The host tempo label and the riff's own tempo box share one role, so exactly one of them may
    // show; R_Sync_Toggle above 0.5 selects the label.
    EXPECT_NE (page->hostBpmLabel.isVisible(), page->riffBpmTextSlider.isVisible());
    EXPECT_EQ (page->hostBpmLabel.isVisible(), p->parameterList.getParameter (R_Sync_Toggle) > 0.5f);

    juce::StringArray legato;
    for (int i = 0; i < page->legatoCombo.getNumItems(); ++i)
        legato.add (page->legatoCombo.getItemText (i));
    // Joining the items checks count, texts and order in one comparison, and a failure prints the
    // whole list.
    EXPECT_EQ (legato.joinIntoString ("|"), "No Legato|Legato Slide|HO/PO|Slide Out");

    // The lower controls keep their distance from the bottom edge: growing from 290 to 320 moves
    // the play button from 255 to 285. The attribute row is placed from the top and stays at 23.
    EXPECT_EQ (page->playButton.getY(), 290 - 35);
    page->setSize (1250, 320);
    EXPECT_EQ (page->playButton.getY(), 320 - 35);
    EXPECT_EQ (page->measuresTextSlider.getY(), 320 - 70);
    EXPECT_EQ (page->velocityTextSlider.getY(), 23);
    page->setSize (1250, 290);
}

TEST_F (RiffPage, TextsAndTempo)
{
    // The leading entry takes index 0, so a text's index equals its menu id: "Load" stands at 2,
    // the id that Ctrl+O sends in the KeysOfThePage test.
    const juce::StringArray file { "", "New (Ctrl + Shift + N)", "Load (Ctrl + O)", "Save (Ctrl + S)",
                                   "Save As (Ctrl + Shift + S)", "Import MIDI", "Export MIDI" };
    EXPECT_EQ (ZnRiffPanelV3::fileMenuItem_, file);
    // The fraction is cut towards zero, not rounded: 120.9 gives 120, and -3.5 gives -3 where
    // rounding down would give -4.
    const std::pair<double, const char*> tempi[] { { 120.9, "120" }, { -3.5, "-3" }, { 0.4, "0" }, { 999.99, "999" } };
    for (auto [bpm, text] : tempi)
        EXPECT_EQ (ZnRiffPanelV3::hostTempoText (bpm), juce::String (text)) << bpm;
}

TEST_F (RiffPage, AttributeRowFollowsTheSelectedNote)
{
    struct Case { int lane; const char* visible; };
    // A name followed by @ also fixes the control's x. In lane 5 the row is shorter before the
    // articulation box, so that box and the legato box both sit 97 pixels further left than in
    // lane 1 (510 to 413, 640 to 543).
    const Case cases[] {
        { 1, "pitch velocity offVelocity articulation@510 legato@640 duration bend" },
        { 4, "velocity fx" },
        { 5, "strumDir velocity strumTime articulation@413 legato@543" },
    };
    for (const auto& c : cases)
    {
        riff().clear();
        add (2, 3, c.lane, 3);
        reload();
        page->map().selectAll (0);
        page->checkMapStatus();
        juce::StringArray shown;
        // Names are added in the order of the calls below, not by position on the page, so the
        // expected strings must list them in this same order.
        auto mark = [&shown] (juce::Component& comp, const char* name, bool withX = false) {
            if (comp.isVisible())
                shown.add (withX ? juce::String (name) + "@" + juce::String (comp.getX()) : juce::String (name));
        };
        mark (page->pitchCombo, "pitch");
        mark (page->strumDirectionCombo, "strumDir");
        mark (page->velocityTextSlider, "velocity");
        mark (page->offVelocityTextSlider, "offVelocity");
        mark (page->strumTimeTextSlider, "strumTime");
        mark (page->articulationCombo, "articulation", true);
        mark (page->fxSoundCombo, "fx");
        mark (page->legatoCombo, "legato", true);
        mark (page->durationTextSlider, "duration");
        mark (page->bendEditorButton, "bend");
        EXPECT_EQ (shown.joinIntoString (" "), juce::String (c.visible)) << "lane " << c.lane;
        // The riff's name and the attribute row exclude each other: a selected note hides the
        // name, and the empty selection after the loop brings it back.
        EXPECT_FALSE (page->riffNameLabel.isVisible());
        EXPECT_EQ (page->velocityTextSlider.getValue(), 100.0);
    }
    // Without a selection the row has no note to show, so the next status check must hide its
    // boxes again.
    page->map().forgetNotes();
    page->checkMapStatus();
    EXPECT_TRUE (page->riffNameLabel.isVisible());
    EXPECT_FALSE (page->velocityTextSlider.isVisible());
}

TEST_F (RiffPage, PitchNamesFollowTheTuner)
{
    add (0, 0, 0, 0);
    reload();
    clickMapCell (page->map(), 0, 0);
    page->checkMapStatus();
    const auto before = page->pitchCombo.getItemText (0);
    // The tuner's value is changed in the parameter list directly; tuningChanged() is then the
    // call that must make the page refill its pitch names.
    p->parameterList.openStringNotes_[3].store (p->parameterList.openStringNotes_[3].load() - 2);
    // The expected name comes from the riffbox after the change, so the test holds for whatever
    // tuning the fixture starts with.
    const auto open = page->riffbox.getOpenStringNote (0);
    editor->tuningChanged();
    EXPECT_EQ (page->pitchCombo.getItemText (0), ZnRiffMapRules::pitchName (open));
    // Item 0 is the open string, which leaves 22 pitches above it.
    EXPECT_EQ (page->pitchCombo.getNumItems(), 23);
    (void) before;
}

TEST_F (RiffPage, MeasurePageButtons)
{
    struct Case { int measures; std::vector<int> xs; };
    // Buttons appear from five measures on, one for each started group of four: 5 measures give 2
    // buttons, 64 give 16. They share the map's visible width, so 16 buttons are 68 apart (1088 /
    // 16). The single measure after the 5 checks that buttons shown before are hidden again.
    const Case cases[] { { 4, {} }, { 5, { 87, 632 } }, { 1, {} },
                         { 64, { 87, 155, 223, 291, 359, 427, 495, 563, 631, 699, 767, 835, 903, 971, 1039, 1107 } } };
    for (const auto& c : cases)
    {
        riff().measures = c.measures;
        reload();
        std::vector<int> xs;
        for (auto& b : page->measurePageButtons)
            if (b->isVisible())
            {
                xs.push_back (b->getX());
                EXPECT_EQ (b->getY(), 290 - 70);
                EXPECT_FALSE (b->getToggleState());
            }
        EXPECT_EQ (xs, c.xs) << c.measures;
    }
    // Each button is labelled with the first measure of its group: index 15 gives 15 * 4 + 1 = 61.
    EXPECT_EQ (page->measurePageButtons[15]->getButtonText(), "61");

    riff().measures = 6;
    reload();
    clickChild (*editor, *page->measurePageButtons[1]);
    // The second button scrolls to measure 5, four sixths along the map, but a viewport cannot
    // scroll past the map's width less its own 1088. With 16 steps a measure and the width rule of
    // the undo test below, the map is 34 * 96 + 1 = 3265 wide and both terms come to 2177.
    EXPECT_EQ (page->riffViewer->getViewport().getViewPositionX(),
               juce::jmin (juce::roundToInt (4.0 * page->map().getWidth() / 6), page->map().getWidth() - 1088));
}

TEST_F (RiffPage, QuantizeChangeAsksAndRescalesOrKeeps)
{
    struct Case { int from, to; int answer; std::string notes; int entries; };
    // With Yes, a note covering steps b to e keeps its time: b is scaled, and the end becomes the
    // scaled (e + 1) less 1. From 1/16 to 1/8, 8-11 becomes 4-5, and 9-9 becomes 4-4, which still
    // fills one step. From 1/16 to 1/32 they become 16-23 and 18-19.
    const Case cases[] {
        { 2, 3, 1, "0:4-5 | 1:4-4", 1 },    // 1/16 -> 1/8, Yes
        { 2, 1, 1, "0:16-23 | 1:18-19", 1 }, // 1/16 -> 1/32, Yes
        { 2, 3, 0, "0:8-11 | 1:9-9", 0 },    // No: unchanged, no entry
    };
    for (const auto& c : cases)
    {
        riff().clear();
        riff().quantize = c.from;
        riff().measures = 2;
        add (8, 11, 0, 1);
        add (9, 9, 1, 1);
        reload();
        ScriptedDialogService dialogs;
        // The answer must be queued before the combo changes: with synchronous delivery the
        // question is asked and answered inside setSelectedId, so the checks can follow without
        // pumping messages.
        dialogs.answers.push_back (c.answer);
        dialogs.deliverSynchronously = true;
        ZnDialogService::ScopedOverride use (dialogs);
        const int history = page->riffbox.getHistorySize();
        // The combo's item ids are the quantize values plus one, so quantize 3 is chosen with id
        // 4.
        page->quantizeCombo.setSelectedId (c.to + 1, juce::sendNotificationSync);
        ASSERT_EQ (dialogs.requests.size(), 1u);
        EXPECT_EQ (dialogs.requests[0].box.message, "Do you want to preserve the note durations?");
        std::string notes;
        for (int lane = 0; lane < 2; ++lane)
        {
            // Writes the lanes as "lane:begin-end", the form of the expected strings. Two lanes
            // are enough, as the notes are added to lanes 0 and 1.
            notes += (lane ? " | " : "") + std::to_string (lane) + ":";
            for (auto& n : riff().stringNotes[lane])
                notes += std::to_string (n.begin) + "-" + std::to_string (n.end);
        }
        EXPECT_EQ (notes, c.notes) << c.from << "->" << c.to;
        EXPECT_EQ (page->riffbox.getHistorySize() - history, c.entries);
        // No still changes the grid. The step numbers stay at 8-11, so after 1/16 to 1/8 the note
        // lasts twice as long, and the history gets no entry for it.
        EXPECT_EQ (page->riffbox.getQuantize(), c.to) << "re-timed";
        EXPECT_EQ (riff().saved, false);
    }
    ScriptedDialogService none;
    ZnDialogService::ScopedOverride use (none);
    // Choosing the value that is already set must end before the question, so this service needs
    // no queued answer.
    page->quantizeCombo.setSelectedId (page->riffbox.getQuantize() + 1, juce::sendNotificationSync);
    EXPECT_TRUE (none.requests.empty()) << "the same quantize asks nothing";
}

TEST_F (RiffPage, PlayingDisablesTheNoteControls)
{
    add (0, 1, 1, 3);
    reload();
    clickMapCell (page->map(), 0, 1);
    page->checkMapStatus();
    // Passes the playing state in directly, so no audio has to run for this test.
    page->updateControlsStatus (true);
    EXPECT_FALSE (page->pitchCombo.isEnabled());
    // The value boxes carry their own active flag, so this one is checked through it while the
    // combo and the buttons are checked with isEnabled().
    EXPECT_FALSE (page->velocityTextSlider.active);
    EXPECT_FALSE (page->legatoButton.isEnabled());
    EXPECT_FALSE (page->bendEditorButton.isEnabled());
    const auto before = riff();
    // These calls go past the disabled buttons straight to the map, which must refuse the edits by
    // itself; otherwise another path to the same operation could change the riff during playback.
    page->map().editOperation (ZnRiffMapV2::legatoOp);
    page->map().editOperation (ZnRiffMapV2::clearAllOp);
    EXPECT_TRUE (riff() == before);
    page->updateControlsStatus (false);
    EXPECT_TRUE (page->pitchCombo.isEnabled());
    EXPECT_TRUE (page->map().isEditEnabled());
}

TEST_F (RiffPage, KeysOfThePage)
{
    // Overrides the file operation to note its id, so the key presses open no window and touch no
    // file.
    struct Recorder : ZnRiffPanelV3
    {
        using ZnRiffPanelV3::ZnRiffPanelV3;
        void fileOperation (int id) override { ids.push_back (id); }
        std::vector<int> ids;
    };
    Recorder r (page->riffbox, nullptr, &p->parameterList, nullptr);
    const auto ctrl = juce::ModifierKeys::ctrlModifier, shift = juce::ModifierKeys::shiftModifier;
    struct Case { int key; int mods; };
    // All six keys must be reported as handled, but Ctrl+N and Ctrl+Q send no file operation,
    // which leaves four ids for six presses. The Shift entries use capital letters.
    const Case cases[] { { 'o', ctrl }, { 's', ctrl }, { 'S', ctrl | shift }, { 'N', ctrl | shift }, { 'n', ctrl },
                         { 'q', ctrl } };
    for (const auto& c : cases)
        EXPECT_TRUE (r.keyPressed (juce::KeyPress (c.key, juce::ModifierKeys (c.mods), 0)));
    EXPECT_EQ (r.ids, (std::vector<int> { 2, 3, 4, 1 }));
}

TEST_F (RiffPage, FlagsServedAndReloadClearsNotePointers)
{
    add (0, 1, 1, 3);
    add (4, 5, 2, 7);
    reload();
    clickMapCell (page->map(), 0, 1);
    // triggerClick() posts the click as a message in JUCE, so the bend editor exists only after
    // messages have been pumped.
    page->bendEditorButton.triggerClick();
    UiTest::pumpMessages (20);
    ASSERT_NE (page->getBendEditor(), nullptr);

    // Another riff arrives (a state restore), flag 7 is raised and polled.
    ZnRiff other = riff();
    other.clear();
    other.name = "Other";
    ZnRiffNote n;
    n.begin = 2; n.end = 3; n.string = 3; n.fret = 9; n.velocity = 90;
    other.stringNotes[3].push_back (n);
    // The assignment replaces the notes under the open bend editor and the map's selection. Both
    // refer to notes of the old content, so they must be dropped when the flag is served and
    // before the page is painted again.
    riff() = other;
    p->controller.raiseGuiFlag (ZnPluginController::riffChanged);
    poll();
    EXPECT_EQ (page->getBendEditor(), nullptr);
    EXPECT_TRUE (page->map().getSelection().empty());
    EXPECT_EQ (page->riffNameLabel.getText(), "Other");
    (void) UiTest::render (*page);   // paints the new riff

    // These flags have no result to compare; the loop shows that each can be served while no bend
    // editor and no dice window is open.
    for (int flag : { (int) ZnPluginController::riffPositionChanged, (int) ZnPluginController::riffNoteDisplayChanged,
                      (int) ZnPluginController::dialogsOnTopChanged, 8 })
    {
        p->controller.raiseGuiFlag (flag);
        poll();
    }
}

TEST_F (RiffPage, BendEditorOpensForStringNotesFollowsAndRecordsOneEditPerDrag)
{
    add (0, 1, 1, 3);
    add (4, 5, 2, 7);
    // Lane 4 holds an FX note. It can be selected like the others but has no bend, so the button
    // must do nothing for it.
    add (8, 8, 4, -1);
    reload();
    page->bendEditorButton.triggerClick();
    UiTest::pumpMessages (20);
    EXPECT_EQ (page->getBendEditor(), nullptr) << "nothing selected";
    clickMapCell (page->map(), 8, 4);
    page->checkMapStatus();
    page->bendEditorButton.triggerClick();
    UiTest::pumpMessages (20);
    EXPECT_EQ (page->getBendEditor(), nullptr) << "an FX note";

    clickMapCell (page->map(), 0, 1);
    page->checkMapStatus();
    auto& note = riff().stringNotes[1].front();
    // The bend type is set before the editor opens because the drag below needs bend point 1 to
    // exist.
    note.setBendType (1);
    page->bendEditorButton.triggerClick();
    UiTest::pumpMessages (20);
    auto* bend = page->getBendEditor();
    ASSERT_NE (bend, nullptr);
    // Compares addresses: the editor must work on the riff's own note, since an edit made in a
    // copy would not reach the riff.
    EXPECT_EQ (&bend->note, &note);
    EXPECT_EQ (bend->getWidth(), 390);

    // A drag of point 1 across several levels: one history entry.
    const int history = page->riffbox.getHistorySize();
    // Builds the mouse events by hand. The press position stays at point 1 (x 0.5, level 4) in
    // each event, as in a real drag, while the current position moves.
    auto ev = [bend] (float x, float y, bool moved) {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, y },
                                 juce::ModifierKeys::leftButtonModifier, 1.0f, 0, 0, 0, 0, bend, bend, now,
                                 { ZnBendMap::xOf (0.5), (float) ZnBendMap::yOf (4) }, now, 1, moved);
    };
    bend->mouseDown (ev (ZnBendMap::xOf (0.5), (float) ZnBendMap::yOf (4), false));
    for (float y : { 84.0f, 110.0f, 136.0f })   // the level bands under 4: 3, 2, 1
        bend->mouseDrag (ev (ZnBendMap::xOf (0.5), y, true));
    bend->mouseUp (ev (ZnBendMap::xOf (0.5), 136.0f, true));
    EXPECT_EQ (note.bendPoints[1].value, 1);
    // The drag passes levels 3, 2 and 1, but the history grows by one: a single undo must take
    // back the whole gesture, not one level of it.
    EXPECT_EQ (page->riffbox.getHistorySize(), history + 1);

    // Selecting another string note moves the editor to it; an undo closes it.
    clickMapCell (page->map(), 4, 2);
    UiTest::pumpMessages (20);
    ASSERT_NE (page->getBendEditor(), nullptr);
    EXPECT_EQ (&page->getBendEditor()->note, &riff().stringNotes[2].front());
    // Undo puts earlier notes back into the riff, so the note the editor refers to may be gone.
    // The editor must therefore be closed when the call returns, without waiting for messages.
    page->map().editOperation (ZnRiffMapV2::undoOp);
    EXPECT_EQ (page->getBendEditor(), nullptr);
}

TEST_F (RiffPage, PictureWithAStringNoteSelected)
{
    // add() returns a reference to the new note, used at once here to set one more field.
    add (0, 1, 0, 3).articulation = 1;
    add (4, 7, 1, 5).legato = ZnRiffNote::slideOut;
    add (8, 8, 4, -1);
    riff().name = "Fixture Riff";
    reload();
    clickMapCell (page->map(), 4, 1);
    page->checkMapStatus();
    // The notes cover an articulation, a legato slide and an FX note besides the selected one, so
    // a change in how any of them is drawn shows up against the stored picture.
    EXPECT_TRUE (UiTest::matchesGolden (UiTest::render (*page), "riff-page-string-note"));
}

// Through the processor: the page's edits reach the player as snapshots and
// its play button starts it; the notes come out at their steps, the newest
// of many edits made between two blocks.
TEST_F (RiffPage, EditsThenPlaySoundTheEditedNotes)
{
    riff().clear();
    reload();
    auto& map = page->map();
    clickMapCell (map, 0, 1, juce::ModifierKeys::altModifier);   // draws fret 0 on the A string
    ASSERT_EQ (riff().stringNotes[1].size(), 1u);
    // No block is rendered in this loop, so nothing takes snapshots out of the queue. Fret i + 1
    // makes each edit different, and the last one leaves fret 20.
    for (int i = 0; i < 20; ++i)   // 20 edits without a block between them
    {
        map.selectAll (0);
        map.setAttribute (ZnRiffNote::fretAttr, i + 1, false);
        page->riffbox.riffModified();
    }
    // Fret 20 on lane 1. An older snapshot would sound lower, so the number alone tells whether
    // the newest edit arrived.
    const int expectedNote = page->riffbox.getOpenStringNote (1) + 20;
    // Fewer than 20 pending after 20 edits means some snapshots were turned away; the newest can
    // then reach the player through the page's later retry.
    EXPECT_LT (page->riffbox.getFifo().numPending(), 20) << "the queue refuses some";

    // The state is set silently and the handler called by hand, so it runs once and at once.
    page->playButton.setToggleState (true, juce::dontSendNotification);
    page->buttonClicked (&page->playButton);
    std::vector<int> played;
    // Ends at the first counted note and gives up after 30 blocks, so a silent player fails the
    // test instead of hanging it.
    for (int block = 0; block < 30 && played.empty(); ++block)
    {
        juce::MidiBuffer midi;
        processor_test::renderBlock (*p, midi);
        UiTest::pumpMessages (110);   // the page's retry of a refused snapshot
        for (const auto meta : midi)
            if (meta.getMessage().isNoteOn() && meta.getMessage().getNoteNumber() >= 28)
                played.push_back (meta.getMessage().getNoteNumber());
    }
    EXPECT_TRUE (page->riffbox.isPlaying());
    ASSERT_FALSE (played.empty()) << "no note came out";
    EXPECT_EQ (played.front(), expectedNote);

    page->playButton.setToggleState (false, juce::dontSendNotification);
    page->buttonClicked (&page->playButton);
    juce::MidiBuffer midi;
    processor_test::renderBlock (*p, midi);
    processor_test::renderBlock (*p, midi);
    EXPECT_FALSE (page->riffbox.isPlaying());
}

TEST_F (RiffPage, UndoAcrossAMeasuresChangeRetimesAndReloads)
{
    riff().measures = 1;
    reload();
    // Setting the value silently and then reporting the end of the drag leaves that one call to
    // make the edit.
    page->measuresTextSlider.setValue (3, juce::dontSendNotification);
    page->sliderDragEnded (&page->measuresTextSlider);
    EXPECT_EQ (riff().measures, 3);
    EXPECT_EQ (page->riffbox.getTotalSteps(), 48);
    // The map takes 34 pixels a step plus one for the closing line: 48 steps give 1633.
    EXPECT_EQ (page->map().getWidth(), 34 * 48 + 1);

    page->map().editOperation (ZnRiffMapV2::undoOp);
    EXPECT_EQ (riff().measures, 1);
    EXPECT_EQ (page->riffbox.getTotalSteps(), 16);
    EXPECT_EQ ((int) page->measuresTextSlider.getValue(), 1);
    // One measure would need just 34 * 16 + 1 = 545 pixels, but the map never gets narrower than
    // the 1088 visible in its viewport here.
    EXPECT_EQ (page->map().getWidth(), 1088);
}

// A drag on an attribute box of the selected note, through the window's
// mouse events, changes the note all along and makes one history entry at
// its end; undo gives the value back.
TEST_F (RiffPage, OneSliderDragMakesOneHistoryEntry)
{
    add (0, 3, 1, 5).velocity = 60;
    reload();
    clickMapCell (page->map(), 0, 1);
    page->checkMapStatus();
    // dy: the drag's direction, away from the value's limit.
    struct Case { const char* what; ZnTextSlider& slider; int dy; std::function<int (const ZnRiffNote&)> value; };
    const Case cases[] {
        { "velocity", page->velocityTextSlider, -4, [] (const ZnRiffNote& n) { return n.velocity; } },
        { "release velocity", page->offVelocityTextSlider, 4, [] (const ZnRiffNote& n) { return n.offVelocity; } },
        { "vibrato", page->vibratoTextSlider, -4, [] (const ZnRiffNote& n) { return n.vibratoRange; } },
        { "duration", page->durationTextSlider, 4, [] (const ZnRiffNote& n) { return n.duration; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (c.slider.isShowing());
        const auto& note = riff().stringNotes[1].front();
        const int before = c.value (note);
        const int index = page->riffbox.getHistoryIndex();
        const auto centre = c.slider.getLocalBounds().getCentre();
        const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
        // The pointer first moves onto the box without a button, then presses, drags in eight
        // steps of 4 pixels and releases. Without the move the press would not follow a real
        // pointer's path.
        sendMouse (c.slider, centre, {});
        sendMouse (c.slider, centre, left);
        for (int i = 1; i <= 8; ++i)
            sendMouse (c.slider, centre + juce::Point<int> (0, c.dy * i), left);
        sendMouse (c.slider, centre + juce::Point<int> (0, c.dy * 8), {});
        WidgetTest::parkPointer();
        EXPECT_NE (c.value (riff().stringNotes[1].front()), before);
        EXPECT_EQ (page->riffbox.getHistoryIndex(), index + 1);
        // The index counts from 0, so the size is one more than the new index. On the second pass
        // the undone entry still lies ahead: from index 0 and size 2 the drag must replace it and
        // end at size 2, not 3.
        EXPECT_EQ (page->riffbox.getHistorySize(), index + 2);
        EXPECT_FALSE (riff().saved);

        page->map().editOperation (ZnRiffMapV2::undoOp);
        EXPECT_EQ (c.value (riff().stringNotes[1].front()), before);
        // Selects the note again after the undo, because the next case needs its box showing for a
        // selected note.
        clickMapCell (page->map(), 0, 1);
        page->checkMapStatus();
    }
}

// The tool row's value and combo boxes show plain text at rest: the page
// background draws their resting outlines.
TEST_F (RiffPage, TheToolRowsBoxesHaveTheirRestingOutlineInThePageBackground)
{
    const auto background = juce::ImageCache::getFromMemory (BinaryDataCommon::temp_binary_data_490,
                                                             BinaryDataCommon::temp_binary_data_490Size);
    const std::pair<const char*, juce::Component*> boxes[] = {
        { "insert velocity", &page->insertVelocityTextSlider }, { "riff tempo", &page->riffBpmTextSlider },
        { "time signature", &page->timeSignatureCombo },        { "quantize", &page->quantizeCombo },
    };
    // getBounds() is relative to the page, so it can serve as an area of the background as long as
    // image pixels and page coordinates match. A box moved without its drawn outline fails here.
    for (const auto& [name, box] : boxes)
        EXPECT_TRUE (UiTest::showsRestingOutline (background, box->getBounds())) << name << " " << box->getBounds().toString();
}

// A box whose strip holds two frames of its own height draws the first at
// rest and the second under the mouse: each must be a whole box, not the
// upper or lower half of a taller one.
TEST_F (RiffPage, TwoFrameBoxesShowAWholeBoxAtRestAndUnderTheMouse)
{
    int boxes = 0;
    for (auto* child : page->getChildren())
    {
        auto* box = dynamic_cast<ZnTextSlider*> (child);
        // Skips other kinds of children, boxes without height and strips that are not exactly two
        // box heights tall.
        if (box == nullptr || box->getHeight() <= 0 || box->background.getHeight() != 2 * box->getHeight())
            continue;
        ++boxes;
        const int h = box->getHeight(), w = box->background.getWidth();
        SCOPED_TRACE (box->getName() + " " + box->getBounds().toString());
        EXPECT_EQ (UiTest::missingEdges (UiTest::render (*box), box->getLocalBounds()), "");
        // Frame 0 starts at y 0 and frame 1 at y h; each cut must have its own four edges.
        for (int frame : { 0, 1 })
            EXPECT_EQ (UiTest::missingEdges (box->background, { 0, frame * h, w, h }), "") << "frame " << frame;
    }
    // Without this count the test would pass if the filter above matched no box.
    EXPECT_GE (boxes, 1);   // the measures box
    EXPECT_EQ (page->measuresTextSlider.background.getHeight(), 2 * page->measuresTextSlider.getHeight());
}
