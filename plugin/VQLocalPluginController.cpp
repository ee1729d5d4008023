/*
 * Drains the queues between editor and audio thread and hands the host's tempo to the effects
 * rack. processProcUpdate plays queued MIDI events, then runs queued commands, which become
 * messages for the instrument, a parameter change or a tab transport step. The timer serves the
 * editor: it applies a waiting tempo, updates the list of sounding notes from the note queue and
 * passes raised flags on together with that list. The tempo crosses threads in atomics, its flag
 * written last and read first.
 */
#include "plugin/VQLocalPluginController.h"

#include "dsp/ZnFxModuleV1.h"
#include "engine/ZnInstrument.h"
#include "foundation/XRDParametersEnum.h"
#include "foundation/ZnParameterListV1.h"
#include "parameters/LocalParameters.h"
#include "engine/ZnControlModule.h"
#include "plugin/ZnGuiUpdateTarget.h"
#include "engine/ZnPluginExtAPI.h"
#include "tab/ZnTabPlayer.h"

#include <algorithm>

namespace
{
/** Stands for an open editor that serves no flags. */
class NoViews final : public ZnGuiUpdateTarget
{
public:
    void guiFlagRaised (int, const std::vector<ZnCtrlExt>&) override {}
};
} // namespace

VQLocalPluginController::VQLocalPluginController (juce::AudioProcessor* owner) : ZnPluginController (owner) {}

VQLocalPluginController::~VQLocalPluginController()
{
    // The timer calls back into this class's overrides, so it has to stop before the object's own
    // parts are destroyed.
    stopTimer();
}

void VQLocalPluginController::processProcUpdate()
{
    // Each editor queue before its audio-side twin: what the editor posted
    // before the block came first, and what this drain posts goes behind.
    auto playEvents = [this] (auto& queue)
    {
        ZnMidiEvent event;
        while (queue.pop (event))
        {
            // The event is already popped, so without an instrument the queue still empties and
            // old notes do not pile up.
            if (instrument == nullptr || instrument->controlModule == nullptr)
                continue;
            ZnCtrlMsg message;
            instrument->controlModule->processMidi (event, message);
            instrument->deliver (message);
        }
    };
    playEvents (midiEventQueue);
    playEvents (audioMidiEventQueue);

    auto runCommands = [this] (auto& queue)
    {
        ZnCtrlMsg message;
        while (queue.pop (message))
            runCommand (message);
    };
    runCommands (ctrlMsgQueue);
    runCommands (audioCtrlMsgQueue);
}

void VQLocalPluginController::runCommand (const ZnCtrlMsg& queued)
{
    switch (queued.type)
    {
        case ZnCtrlMsg::noteOn:
        case ZnCtrlMsg::noteOff:
        case ZnCtrlMsg::groupRelease:
        case ZnCtrlMsg::releaseAll:
        case ZnCtrlMsg::fastReleaseAll:
        {
            if (instrument == nullptr)
                return;
            auto message = queued;
            // A message marked preProcessed has been through the control module before; running it
            // again would apply that step twice. The work is done on a copy because queued is
            // const.
            if (! message.preProcessed && instrument->controlModule != nullptr)
                instrument->controlModule->processCtrlMsg (message);
            instrument->deliver (message);
            return;
        }
        case ZnCtrlMsg::riffPlayOn:
        case ZnCtrlMsg::riffPlayOff:
            if (extApi != nullptr)
                extApi->setParameterFromAudio (R_Play_Toggle, queued.type == ZnCtrlMsg::riffPlayOn ? 1.0f : 0.0f);
            return;
        default:
            if (queued.type >= ZnCtrlMsg::tabTransportFirst && queued.type <= ZnCtrlMsg::tabTransportLast
                && tabPlayer != nullptr)
                tabPlayer->processTransportMessage (queued);
            return;   // every other type is dropped
    }
}

void VQLocalPluginController::applyUiNote (const ZnCtrlMsg& message)
{
    switch (message.type)
    {
        case ZnCtrlMsg::noteOn:
            soundingNotes.push_back (message.ext);
            break;
        case ZnCtrlMsg::noteOff:
        case ZnCtrlMsg::endWithoutRelease:
        case ZnCtrlMsg::groupRelease:
        {
            const auto& m = message.ext;
            // Every entry with the same string, fret and pitch shift goes, so a note listed twice
            // is cleared by a single note-off.
            soundingNotes.erase (std::remove_if (soundingNotes.begin(), soundingNotes.end(),
                                                 [&m] (const ZnCtrlExt& n)
                                                 {
                                                     return n.playString == m.playString && n.playFret == m.playFret
                                                         && n.pitchShift == m.pitchShift;
                                                 }),
                                 soundingNotes.end());
            break;
        }
        case ZnCtrlMsg::releaseAll:
        case ZnCtrlMsg::fastReleaseAll:
            soundingNotes.clear();
            break;
        default:
            break;
    }
}

ZnGuiUpdateTarget* VQLocalPluginController::activeEditorTarget()
{
    if (processor == nullptr)
        return nullptr;
    auto* editor = processor->getActiveEditor();
    if (editor == nullptr)
        return nullptr;
    if (auto* target = dynamic_cast<ZnGuiUpdateTarget*> (editor))
        return target;
    static NoViews noViews;
    return &noViews;
}

void VQLocalPluginController::processGuiUpdate()
{
    ZnCtrlMsg message;
    // Drained before the editor is looked up, so the list is already right when an editor opens in
    // the middle of held notes.
    while (uiNoteQueue.pop (message))
        applyUiNote (message);

    auto* target = activeEditorTarget();
    if (target == nullptr)
        return;

    for (int flag : guiFlagOrder)
        if (takeGuiFlag (flag))
            target->guiFlagRaised (flag, soundingNotes);

    if (parameterList != nullptr)
        parameterList->checkControlUpdates();
}

void VQLocalPluginController::timerCallback()
{
    applyHostTempo();
    processGuiUpdate();
}

void VQLocalPluginController::postHostTempo (double bpm, int denominator) noexcept
{
    pendingBpm.store (bpm, std::memory_order_relaxed);
    pendingDenominator.store (denominator, std::memory_order_relaxed);
    // The release store comes last: a thread that sees the flag through an acquire also sees the
    // two values stored before it.
    tempoPending.store (true, std::memory_order_release);
}

void VQLocalPluginController::applyHostTempo()
{
    // Clearing the flag before reading the values means that a post arriving in between raises it
    // again and is applied on the next tick. Several posts between two ticks leave only the latest
    // tempo.
    if (! tempoPending.exchange (false, std::memory_order_acq_rel))
        return;
    const double bpm = pendingBpm.load (std::memory_order_relaxed);
    const int denominator = pendingDenominator.load (std::memory_order_relaxed);
    if (fxModule == nullptr)
        return;

    // The rack re-times the delay: with the host tempo while synced, with
    // its own tempo when only the denominator changed.
    const auto retime = [this, bpm, denominator] { fxModule->updateHostTempo (bpm, denominator); };
    if (parameterList != nullptr)
        parameterList->runEffectsWorkExclusive (retime);
    else
        retime();
}
