/*
 * Turns clicks, combo choices, slider moves, keys and change messages into edits of the riff, and
 * brings the widgets back in line with it. Input handlers take the riff lock, change the selected
 * notes through the map or the riff's own fields, and then report the change to the riffbox.
 * Changes to the grid or the length go through retimeRiff and drop the map's note pointers. In the
 * other direction riffChanged reloads the page, checkMapStatus follows the selection and
 * updateControlsStatus follows playback; they set widgets without notification so that no edit is
 * triggered by a refresh. bendMap and bendNote are set and cleared together.
 */
#include "editor/ZnRiffPanelV3.h"

#include "editor/ZnRiffMapRules.h"
#include "engine/ZnInstrument.h"
#include "engine/ZnPluginExtAPI.h"
#include "foundation/XRDParametersEnum.h"
#include "foundation/ZnDialogService.h"
#include "foundation/ZnVocabulary.h"
#include "parameters/LocalParameters.h"
#include "plugin/ZnPluginController.h"
#include "resources/BinaryDataCommon.h"
#include "riffbox/ZnRiffTiming.h"
#include "ui/ZnAlertWindowComponentWhite.h"

// What the riff page does with its controls, keys and change messages.

bool ZnRiffPanelV3::feedbackOn() const
{
    // The parameter is a float, so a value above one half counts as on. Without a list feedback is
    // off.
    return parameterList != nullptr && parameterList->getParameter (R_Feedback) > 0.5f;
}

// Without an api the change is dropped: the widget keeps its new look, but no parameter is set.
void ZnRiffPanelV3::setParameter (int id, float value, ZnAutomationControl* sender)
{
    if (api != nullptr)
        api->setParameterFromGUI (id, value, sender);
}

// Playback does not start or stop here; the request is posted to the controller. Without a
// controller the click has no further effect.
void ZnRiffPanelV3::queuePlay (bool on)
{
    if (controller == nullptr)
        return;
    ZnCtrlMsg message;
    message.type = on ? ZnCtrlMsg::riffPlayOn : ZnCtrlMsg::riffPlayOff;
    controller->postCtrlMsg (message);
}

// The command is built from what the riff holds at this moment, so callers store the new
// signature, quantize, tempo or length first and call this afterwards. With an instrument the
// command runs through its clock gate; without one the riffbox is re-timed directly. A missing
// list counts as a host tempo of 120.
void ZnRiffPanelV3::retimeRiff()
{
    const bool sync = syncButton.getToggleState();
    const double tempo = parameterList != nullptr ? parameterList->hostBpm_.load() : 120.0;
    if (parameterList != nullptr && parameterList->instrument_ != nullptr)
        parameterList->instrument_->clockGate.run (riffbox.retimeCommand (sync, tempo));
    else
        riffbox.retime (sync, tempo);
}

// Pointers to notes are dropped before the viewer refits, so the new layout starts with no
// selection left over from the old one.
void ZnRiffPanelV3::refitMap()
{
    map().forgetNotes();
    riffViewer->refitMap();
}

void ZnRiffPanelV3::buttonClicked (juce::Button* b)
{
    const auto riffGuard = map().lockRiff();   // input reads the selected notes
    if (b == &bendEditorButton)
        toggleBendEditor();
    else if (b == &fileButton)
    {
        // JUCE returns 0 when a menu is dismissed without a choice, so only ids above 0 are acted
        // on.
        if (fileButton.chosenItemId > 0)
            fileOperation (fileButton.chosenItemId);
    }
    else if (b == &editButton)
    {
        // Paste is split off from the other edit operations because it needs a target, the step
        // where playback starts.
        if (editButton.chosenItemId == ZnRiffMapV2::pasteOp)
            map().pasteAt (riffbox.playStartStep.load());
        else if (editButton.chosenItemId > 0)
            map().editOperation (editButton.chosenItemId);
    }
    else if (b == &fixVelocityButton)
    {
        // The new velocity is written to the selected notes and then copied to the attribute
        // slider. The slider is set without notification, since otherwise sliderValueChanged would
        // write the same attribute a second time. The riffbox is told last, when the edit is
        // complete.
        const int v = (int) insertVelocityTextSlider.getValue();
        map().setAttribute (ZnRiffNote::velocityAttr, v, true);
        map().repaint();
        velocityTextSlider.setValue (v, juce::dontSendNotification);
        riffbox.riffModified();
    }
    else if (b == &syncButton || b == &feedbackButton || b == &metronomeButton)
    {
        // The cast holds because the three buttons tested above are declared as FXStateButton. The
        // parameter id is the one given to each of them in the constructor.
        auto* s = static_cast<FXStateButton*> (b);
        setParameter (s->paramId_, s->getToggleState() ? 1.0f : 0.0f, s);
        if (b == &syncButton)
        {
            // Swaps the tempo fields right away. changeListenerCallback does the same on the
            // button's change message, and running it twice gives the same result.
            syncChanged();
            riffViewer->repaint();
        }
    }
    else if (b == &diceButton)
        showDiceWindow();
    else if (b == &legatoButton)
        map().editOperation (ZnRiffMapV2::legatoOp);
    else if (b == &restrictButton)
        map().editOperation (ZnRiffMapV2::restrictOp);
    else if (b == &playButton)
        queuePlay (playButton.getToggleState());
    else
    {
        // The remaining buttons are told apart by address. Button index and tool number differ, as
        // index 4 stands for tool 6, so the number is taken from buttonTools_.
        for (size_t i = 0; i < editToolButtons.size(); ++i)
            if (editToolButtons[i] && b == &*editToolButtons[i])
            {
                map().setChosenTool (buttonTools_[i]);
                return;
            }
        // In a JUCE radio group the button being released can send a click as well. Testing the
        // toggle state keeps it from scrolling back to its own page.
        for (int i = 0; i < maxPageButtons; ++i)
            if (measurePageButtons[(size_t) i] && b == &*measurePageButtons[(size_t) i] && b->getToggleState())
            {
                const auto* riff = riffbox.getEditedRiff();
                // Scrolls to the first measure of the page. With 8 measures on a map 1600 wide,
                // button 1 goes to 4 * 1 * 1600 / 8 = 800. The check on measures also keeps a zero
                // out of the division.
                if (riff != nullptr && riff->measures >= 2)
                    riffViewer->getViewport().setViewPosition (
                        juce::roundToInt (4.0 * i * map().getWidth() / riff->measures), 0);
            }
    }
}

void ZnRiffPanelV3::comboBoxChanged (juce::ComboBox* c)
{
    const auto riffGuard = map().lockRiff();   // input reads the selected notes
    auto* riff = riffbox.getEditedRiff();
    if (riff == nullptr)
        return;
    // Ids are one above the stored values. A combo without a selection has id 0 and gives -1,
    // which the branches below reject.
    const int index = c->getSelectedId() - 1;
    if (c == &timeSignatureCombo)
    {
        // Choosing the current signature again ends here, so the selection stays and the riff is
        // not marked as changed.
        if (index < 0 || index >= numTimeSignatures || index == riff->timeSignature)
            return;
        // Notes keep their steps; no history entry, but the riff is changed.
        riff->timeSignature = index;
        riff->setSaveState (false);
        // The order counts: the new signature is already in the riff when the player is re-timed,
        // then the map is refitted to the new grid, and the page buttons follow.
        retimeRiff();
        refitMap();
        onNumMeasuresChanged();
        riffbox.notifyRiffChanged();
        riffViewer->repaint();
        return;
    }
    if (c == &quantizeCombo)
    {
        if (index < 0 || index >= numQuantizes)
            return;
        // The quantize did not change, so there is nothing to rescale and no question to ask.
        if (index == riffbox.getQuantize())
        {
            applyQuantize (index, false);
            return;
        }
        // The answer can come after the page has been deleted. The SafePointer is null by then and
        // the callback does nothing. Only the index is captured, and applyQuantize fetches the
        // riff again, since another one may be edited by that time.
        juce::Component::SafePointer<ZnRiffPanelV3> self (this);
        ZnDialogService::MessageBox box;
        box.message = "Do you want to preserve the note durations?";
        box.button1 = "Yes";
        box.button2 = "No";
        box.associatedComponent = &ZnAlertWindowComponentWhite::getDefault();
        // Result 1 rescales the steps so that the notes keep their length in time. Any other
        // result still changes the quantize but leaves the step numbers as they are, so the notes
        // sound longer or shorter.
        ZnDialogService::get().showMessageBox (box, [self, index] (int result) {
            if (self != nullptr)
                self->applyQuantize (index, result == 1);
        });
        return;
    }

    struct Binding { juce::ComboBox* combo; ZnRiffNote::AttributeEnum attribute; };
    // Two combos write articulationAttr, one with the articulation names and one with the fx
    // names; checkMapStatus shows the one that fits the note's kind. For pitchCombo the index is
    // the fret itself, as its items are filled from fret 0 upwards.
    const Binding bindings[] { { &pitchCombo, ZnRiffNote::fretAttr }, { &strumDirectionCombo, ZnRiffNote::strumDirectionAttr },
                               { &articulationCombo, ZnRiffNote::articulationAttr }, { &fxSoundCombo, ZnRiffNote::articulationAttr },
                               { &legatoCombo, ZnRiffNote::legatoAttr }, { &bendTypeCombo, ZnRiffNote::bendTypeAttr } };
    for (const auto& binding : bindings)
        if (c == binding.combo && index >= 0)
        {
            map().setAttribute (binding.attribute, index, false);
            if (c == &bendTypeCombo && bendMap)
                bendMap->repaint();
        }
    riffbox.riffModified();
    riffViewer->repaint();
}

// Changes the riff's grid. With rescale the notes are converted to the new step size, otherwise
// their step numbers stay. It is also called with an unchanged quantize, and then it drops the
// map's note pointers, re-times the player and repaints.
void ZnRiffPanelV3::applyQuantize (int q2, bool rescale)
{
    auto* riff = riffbox.getEditedRiff();
    if (riff == nullptr)
        return;
    const int q = riffbox.getQuantize();
    if (rescale && q != q2)
    {
        // Neighbouring quantize indices differ by a factor of two in step length, and the lower
        // index is the finer grid. Going from 3 to 1 gives f = 1 << 2 = 4.
        const int f = 1 << std::abs (q - q2);
        for (int lane = 0; lane <= 5; ++lane)
        {
            auto& list = *riff->listForLane (lane);
            for (auto& note : list)
            {
                // end is the last step the note covers, not the one after it, so a note from 2 to
                // 3 has length 2.
                const int length = note.end - note.begin + 1;
                if (q > q2)
                {
                    // To a finer grid with f = 4: the note from 2 to 3 begins at 8 and gets length
                    // 8, so it ends at 15.
                    note.begin *= f;
                    note.end = note.begin + juce::jmax (length * f, 1) - 1;
                }
                else
                {
                    // To a coarser grid with f = 4: a note from 9 to 10 begins at 9 / 4 = 2. Its
                    // length 2 / 4 would be 0, so it is raised to one step and the note also ends
                    // at 2.
                    note.begin /= f;
                    note.end = note.begin + juce::jmax (length / f, 1) - 1;
                }
            }
            // A coarser grid can bring two notes onto one step: the one that
            // began first keeps it, the other goes; ends are cut back to the
            // next begin so that no two notes share a step.
            for (auto it = list.begin(); it != list.end();)
            {
                // Compares neighbours only, so the lane has to be sorted by begin.
                auto next = std::next (it);
                if (next != list.end() && next->begin <= it->begin)
                {
                    list.erase (next);
                    // The iterator stays where it is, so the same note is checked against the one
                    // that now follows. With f = 4, notes beginning at 8, 9 and 11 all land on
                    // step 2, and the first of them removes the other two.
                    continue;
                }
                // At this point the next note begins at least one step later, so cutting the end
                // leaves the note one step or more.
                if (next != list.end() && it->end >= next->begin)
                    it->end = next->begin - 1;
                ++it;
            }
        }
    }
    riff->quantize = q2;
    // Notes may have been erased above, so the map has to let go of its pointers before anything
    // draws or reads the selection.
    map().forgetNotes();
    retimeRiff();
    // Moved notes are reported as a modification of the riff. If only the grid changed, the riff
    // is marked unsaved and listeners are told, as for a new time signature. An unchanged quantize
    // does neither.
    if (rescale && q != q2)
        riffbox.riffModified();
    else if (q != q2)
    {
        riff->setSaveState (false);
        riffbox.notifyRiffChanged();
    }
    // Set without notification, because a message would lead back into comboBoxChanged and from
    // there into this method.
    quantizeCombo.setSelectedId (q2 + 1, juce::dontSendNotification);
    riffViewer->repaint();
}

// Runs for each value a drag passes through and writes it into the selected notes. riffModified is
// left to sliderDragEnded, so one drag counts as one modification however many values it crossed.
// A measures value that arrives outside a drag is handed to sliderDragEnded directly, as no
// release will follow.
void ZnRiffPanelV3::sliderValueChanged (juce::Slider* s)
{
    const auto riffGuard = map().lockRiff();   // input reads the selected notes
    // Cuts the fraction off: 63.9 becomes 63.
    const int v = (int) s->getValue();
    if (s == &insertVelocityTextSlider)
        setParameter (R_Insert_Vel, (float) v, &insertVelocityTextSlider);
    else if (s == &riffBpmTextSlider)
    {
        // The tempo is limited and stored first, because retimeRiff reads it from the riff.
        if (auto* riff = riffbox.getEditedRiff())
            riff->tempo = juce::jlimit (ZnRiff::minTempo, ZnRiff::maxTempo, v);
        retimeRiff();
    }
    else if (s == &velocityTextSlider)
    {
        map().setAttribute (ZnRiffNote::velocityAttr, v, false);
        map().repaint();
    }
    else if (s == &offVelocityTextSlider)
        map().setAttribute (ZnRiffNote::offVelocityAttr, v, false);
    else if (s == &strumTimeTextSlider)
        map().setAttribute (ZnRiffNote::strumTimeAttr, v, false);
    else if (s == &vibratoTextSlider)
        map().setAttribute (ZnRiffNote::vibratoRangeAttr, v, false);
    else if (s == &durationTextSlider)
        map().setAttribute (ZnRiffNote::durationAttr, v, false);
    else if (s == &expressionTextSlider)
        map().setAttribute (ZnRiffNote::expressionPosAttr, v, false);
    else if (s == &measuresTextSlider && ! measuresTextSlider.dragging)
        sliderDragEnded (s);
}

// Opens the gesture that brackets the parameter changes of one drag. Insert velocity is the one
// slider here that drives a parameter; each begin needs the matching end in sliderDragEnded.
void ZnRiffPanelV3::sliderDragStarted (juce::Slider* s)
{
    if (s == &insertVelocityTextSlider && parameterList != nullptr)
        parameterList->beginParameterChangeGesture (R_Insert_Vel);
}

void ZnRiffPanelV3::sliderDragEnded (juce::Slider* s)
{
    // sliderValueChanged calls this method with its own guard still held, so lockRiff has to allow
    // the same thread to lock again.
    const auto riffGuard = map().lockRiff();   // input reads the selected notes
    if (s == &insertVelocityTextSlider)
    {
        if (parameterList != nullptr)
            parameterList->endParameterChangeGesture (R_Insert_Vel);
        // Insert velocity is a setting and not part of the riff, so the riff is not reported as
        // modified.
        return;
    }
    auto* riff = riffbox.getEditedRiff();
    if (riff == nullptr)
        return;
    if (s == &measuresTextSlider)
    {
        const int m = juce::jlimit (ZnRiff::minMeasures, ZnRiff::maxMeasures, juce::roundToInt (s->getValue()));
        // A drag that ends on the old length leaves the riff untouched and unreported.
        if (m == riff->measures)
            return;
        riff->measures = m;
        // The same order as for a new signature: re-time with the stored length, refit the map,
        // then lay out the pages.
        retimeRiff();
        refitMap();
        onNumMeasuresChanged();
    }
    // Reached by the note sliders and the riff tempo as well; this closes the edit that
    // sliderValueChanged carried out step by step.
    riffbox.riffModified();
}

bool ZnRiffPanelV3::keyPressed (const juce::KeyPress& key)
{
    const auto riffGuard = map().lockRiff();   // input reads the selected notes
    const auto mods = key.getModifiers();
    const bool ctrl = mods.isCtrlDown() || mods.isCommandDown();
    // Brings letters to upper case, so the comparisons below work whichever case the key code
    // comes in.
    const auto c = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.getKeyCode());
    // With Ctrl and S, Shift chooses between Save As (4) and Save (3). New needs Shift too, so
    // Ctrl + N alone does nothing here.
    if (ctrl && c == 'O')
        fileOperation (2);
    else if (ctrl && c == 'S')
        fileOperation (mods.isShiftDown() ? 4 : 3);
    else if (ctrl && mods.isShiftDown() && c == 'N')
        fileOperation (1);
    else if (key.getKeyCode() == juce::KeyPress::spaceKey)
        playButton.triggerClick();
    else if (mods.isShiftDown() && c == 'V')
        fixVelocityButton.triggerClick();
    return true;
}

// A JUCE change message carries only its source and arrives after the event. The branches
// therefore tell senders apart by address and read the current state again. A message from the
// bend editor closes it.
void ZnRiffPanelV3::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (riffViewer && source == &map())
        checkMapStatus();
    else if (source == &syncButton)
    {
        syncChanged();
        riffViewer->repaint();
    }
    else if (bendMap && source == &*bendMap)
        closeBendEditor();
    else if (source == &playButton)
        updateControlsStatus (playButton.getToggleState());
}

void ZnRiffPanelV3::riffChanged()
{
    const auto riffGuard = map().lockRiff();
    // The editor refers to a note of the riff being left, so it closes before anything is
    // reloaded, even if there is no riff to load.
    closeBendEditor();
    auto* riff = riffbox.getEditedRiff();
    if (riff == nullptr)
        return;
    // The values are set without notification. Otherwise the handlers would take them for user
    // input, re-time the player and mark the freshly loaded riff as modified.
    riffNameLabel.setText (riff->name, juce::dontSendNotification);
    measuresTextSlider.setValue (riff->measures, juce::dontSendNotification);
    riffBpmTextSlider.setValue (riff->tempo, juce::dontSendNotification);
    timeSignatureCombo.setSelectedId (riff->timeSignature + 1, juce::dontSendNotification);
    quantizeCombo.setSelectedId (riff->quantize + 1, juce::dontSendNotification);
    // Re-times only if the riffbox disagrees with the riff. If a measure has 16 steps, a riff of 4
    // measures expects a total of 64; any other total leads to a retime.
    if (riffbox.getTimeSignature() != riff->timeSignature || riffbox.getQuantize() != riff->quantize
        || riffbox.getTotalSteps() != ZnRiffTiming::stepsPerMeasure (riff->timeSignature) * riff->measures)
        retimeRiff();
    refitMap();
    riffViewer->repaint();
    onNumMeasuresChanged();
    // The page's own surface lets clicks through, while its child components still receive them.
    setInterceptsMouseClicks (false, true);
}

void ZnRiffPanelV3::riffPositionChanged()
{
    if (! riffViewer)
        return;
    map().repaint();
}

// Shows the controls that fit the kind of the first selected note and loads them with its values.
// With nothing selected the kind flags are false without reading the null pointer, and the riff's
// name takes the place of the row.
void ZnRiffPanelV3::checkMapStatus()
{
    const auto riffGuard = map().lockRiff();
    auto* n = map().firstSelected();
    const bool any = n != nullptr;
    const bool isString = any && n->kind == ZnRiffNote::stringNote;
    const bool isFx = any && n->kind == ZnRiffNote::fxNote;
    const bool isStrum = any && n->kind == ZnRiffNote::strumNote;

    riffNameLabel.setVisible (! any);
    pitchIcon.setVisible (isString || isStrum);
    pitchCombo.setVisible (isString);
    strumDirectionCombo.setVisible (isStrum);
    velocityIcon.setVisible (any);
    velocityTextSlider.setVisible (any);
    offVelocityIcon.setVisible (isString);
    offVelocityTextSlider.setVisible (isString);
    strumTimeIcon.setVisible (isStrum);
    strumTimeTextSlider.setVisible (isStrum);
    articulationCombo.setVisible (isString || isStrum);
    // A strum has no duration control, so articulation moves into that place at 413. It ends at
    // 533, and legato follows ten pixels later at 543.
    articulationCombo.setBounds (isStrum ? 413 : 510, 23, 120, 26);
    fxSoundCombo.setVisible (isFx);
    legatoCombo.setVisible (isString || isStrum);
    legatoCombo.setBounds (isStrum ? 543 : 640, 23, 120, 26);
    for (juce::Component* c : std::initializer_list<juce::Component*> { &expressionIcon, &expressionTextSlider, &vibratoIcon,
                                                                        &vibratoTextSlider, &bendIcon, &bendTypeCombo,
                                                                        &bendEditorButton, &durationIcon, &durationTextSlider })
        c->setVisible (isString);

    if (isString)
    {
        // The names depend on the open note of the string, so the list is rebuilt for each string
        // note. The item id is the fret plus 1: fret 3 is id 4 and shows the name of open + 3.
        pitchCombo.clear (juce::dontSendNotification);
        const int open = riffbox.getOpenStringNote (n->string);
        for (int f = 0; f <= ZnRiffbox::highestFret; ++f)
            pitchCombo.addItem (ZnRiffMapRules::pitchName (open + f), f + 1);
        pitchCombo.setSelectedId (n->fret + 1, juce::dontSendNotification);
    }
    const bool playing = playButton.getToggleState();
    // The expression position applies to a slide out only, so the slider is inactive for the other
    // legato types and while the map may not be edited.
    expressionTextSlider.active = isString && n->legato == ZnRiffNote::slideOut && map().isEditEnabled();
    for (auto* b : { &fixVelocityButton, &legatoButton, &restrictButton })
        b->setEnabled (any && ! playing);

    // Finds the button that stands for the tool in effect: tool 6 lights index 4. A tool without a
    // button leaves lit at 0, the first button.
    const int tool = map().getEffectiveTool();
    size_t lit = 0;
    for (size_t i = 0; i < buttonTools_.size(); ++i)
        if (buttonTools_[i] == tool)
            lit = i;
    // The radio group switches the others off. Without notification buttonClicked does not run, so
    // showing the tool does not choose it again.
    editToolButtons[lit]->setToggleState (true, juce::dontSendNotification);

    if (auto* riff = riffbox.getEditedRiff())
        riffNameLabel.setText (riff->name, juce::dontSendNotification);

    if (any)
    {
        // The stored values are loaded without notification, since a message would write the first
        // note's value into the whole selection.
        velocityTextSlider.setValue (n->velocity, juce::dontSendNotification);
        if (isString)
        {
            offVelocityTextSlider.setValue (n->offVelocity, juce::dontSendNotification);
            articulationCombo.setSelectedId (n->articulation + 1, juce::dontSendNotification);
            legatoCombo.setSelectedId (n->legato + 1, juce::dontSendNotification);
            bendTypeCombo.setSelectedId (n->bendType + 1, juce::dontSendNotification);
            vibratoTextSlider.setValue (n->vibratoRange, juce::dontSendNotification);
            expressionTextSlider.setValue (n->expressionPos, juce::dontSendNotification);
            durationTextSlider.setValue (n->duration, juce::dontSendNotification);
        }
        else
            fxSoundCombo.setSelectedId (n->articulation + 1, juce::dontSendNotification);
        if (isStrum)
        {
            strumDirectionCombo.setSelectedId (n->downStrum ? 1 : 2, juce::dontSendNotification);
            strumTimeTextSlider.setValue (n->strumTime, juce::dontSendNotification);
            articulationCombo.setSelectedId (n->articulation + 1, juce::dontSendNotification);
            legatoCombo.setSelectedId (n->legato + 1, juce::dontSendNotification);
        }
    }
    // The bend editor follows the selection: another string note takes it
    // over, anything else closes it.
    if (bendMap && n != bendNote)
    {
        // The old editor has to close first, because toggleBendEditor closes an open one instead
        // of opening. Once it is gone the call opens an editor for the first selected note, which
        // is n. If the note is still the same, this block is skipped and the editor stays.
        closeBendEditor();
        if (isString)
            toggleBendEditor();
    }
    repaint();
}

// Locks the note controls during playback. The combos are disabled through JUCE, while the text
// sliders have their own active flag and need a repaint to show it.
void ZnRiffPanelV3::updateControlsStatus (bool playing)
{
    for (auto* c : { &pitchCombo, &strumDirectionCombo, &articulationCombo, &fxSoundCombo, &legatoCombo, &bendTypeCombo })
        c->setEnabled (! playing);
    for (auto* s : { &velocityTextSlider, &offVelocityTextSlider, &strumTimeTextSlider, &vibratoTextSlider, &durationTextSlider })
    {
        s->active = ! playing;
        s->repaint();
    }
    auto* n = map().firstSelected();
    // This slider has a condition beyond playback, a slide out on a string note, so it is handled
    // apart from the loop above.
    expressionTextSlider.active = ! playing && n != nullptr && n->kind == ZnRiffNote::stringNote
                                  && n->legato == ZnRiffNote::slideOut;
    expressionTextSlider.repaint();
    bendEditorButton.setEnabled (! playing);
    // These buttons act on the selected notes, so they need a selection as well as a stopped
    // player.
    for (auto* b : { &fixVelocityButton, &legatoButton, &restrictButton })
        b->setEnabled (n != nullptr && ! playing);
    map().setEditEnabled (! playing);
    if (playing)
        closeBendEditor();
}

// Both tempo fields have the same bounds, so exactly one of them is made visible: the host's with
// sync on, the riff's own with sync off.
void ZnRiffPanelV3::syncChanged()
{
    const bool sync = syncButton.getToggleState();
    hostBpmLabel.setVisible (sync);
    riffBpmTextSlider.setVisible (! sync);
}

void ZnRiffPanelV3::onNumMeasuresChanged()
{
    const auto* riff = riffbox.getEditedRiff();
    const int m = riff != nullptr ? riff->measures : 1;
    // Leaves no page chosen. The group's value and the toggle states of the buttons are reset
    // together, so that they agree.
    auto resetGroup = [this] {
        measurePageGroup.currentValue = -1;
        for (auto& b : measurePageButtons)
            if (b)
                b->setToggleState (false, juce::dontSendNotification);
    };
    if (m <= 4)
    {
        for (auto& b : measurePageButtons)
            if (b)
                b->setVisible (false);
        resetGroup();
        // Forgets the old layout, so that a riff growing beyond 4 measures again does not stop at
        // the comparison below.
        lastPageCount = 0;
        return;
    }
    // Rounds up to whole pages: 5 and 8 measures give 2 buttons, 9 measures give 3.
    const int n = juce::jmin (maxPageButtons, (m + 3) / 4);
    // With the same number of pages the buttons keep their places and the chosen one stays lit.
    if (n == lastPageCount)
        return;
    lastPageCount = n;
    // Spreads the buttons over 1090 pixels: two pages are 545 apart, at x 87 and 632.
    const int spacing = n < 2 ? 0 : 1090 / n;
    for (int i = 0; i < maxPageButtons; ++i)
    {
        auto& b = *measurePageButtons[(size_t) i];
        b.setTopLeftPosition (87 + i * spacing, getHeight() - 70);
        b.setVisible (i < n);
    }
    resetGroup();
}

// Closes an open editor; otherwise opens one if the first selected note is a string note. The
// editor works directly on that note and is a window of its own on the desktop, not a child of the
// page.
void ZnRiffPanelV3::toggleBendEditor()
{
    if (bendMap)
    {
        closeBendEditor();
        return;
    }
    auto* n = map().firstSelected();
    if (n == nullptr || n->kind != ZnRiffNote::stringNote)
        return;
    // Kept beside the editor so that checkMapStatus and onNotesRemoved can tell which note it is
    // editing.
    bendNote = n;
    auto& editor = bendMap.emplace (juce::ImageCache::getFromMemory (BinaryDataCommon::temp_binary_data_479,
                                                                     BinaryDataCommon::temp_binary_data_479Size),
                                    *n);
    // While editing, the map is only redrawn; the riffbox hears of the modification when the edit
    // has ended.
    editor.onChange = [this] { map().repaint(); };
    editor.onEditEnded = [this] { riffbox.riffModified(); };
    // A riff replaced on another thread (a state restore) takes the note
    // away: the editor stops reading it, and the page closes it at the
    // reload that follows.
    const std::lock_guard<std::recursive_mutex> guard (ZnRiffReplacement::lock());
    // The editor calls this before it reads the note. The replacement count is remembered at
    // opening, under the guard above so that riff and count belong together. If it was 4 then and
    // is 5 now, the riff has been replaced and the lock comes back released, so the caller has to
    // check that it owns the lock before touching the note.
    editor.lockNote = [riff = riffbox.getEditedRiff(), seen = ZnRiffReplacement::count (riffbox.getEditedRiff())]
    {
        std::unique_lock<std::recursive_mutex> lock (ZnRiffReplacement::lock());
        if (ZnRiffReplacement::count (riff) != seen)
            lock.unlock();
        return lock;
    };
    editor.setSize (390, 192);
    editor.addChangeListener (this);
    editor.setVisible (true);
    editor.addToDesktop (juce::ComponentPeer::windowHasCloseButton);
    // Without a parameter list the editor stays on top, as it does with dialogsOnTop_ set.
    if (parameterList == nullptr || parameterList->dialogsOnTop_)
        editor.setAlwaysOnTop (true);
    editor.toFront (false);
    // Placed from the page's position on the screen. For a page at (100, 300) the editor goes to
    // (600, 123); being 192 high it ends at 315 and covers the page's top 15 pixels.
    editor.setTopLeftPosition (getScreenPosition() + juce::Point<int> (500, -177));
}

// Does nothing when no editor is open, so callers need not ask first. The page stops listening
// before the editor is destroyed, and bendNote is cleared so that it does not outlast the editor.
void ZnRiffPanelV3::closeBendEditor()
{
    if (! bendMap)
        return;
    bendMap->removeChangeListener (this);
    bendMap.reset();
    bendNote = nullptr;
}
