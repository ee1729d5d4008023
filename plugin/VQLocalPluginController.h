#pragma once

#include "parameters/XRDDispatchTargets.h"
#include "plugin/ZnPluginController.h"

#include <array>

class ZnInstrument;
class ZnPluginExtAPI;
class XRDParameterList;
class ZnTabPlayer;
class ZnFxModuleV1;
class ZnGuiUpdateTarget;

/** The product's plug-in controller: what the audio thread does with the
    editor's queues, and what the 100 ms timer does with the note queue, the
    GUI update flags, the controls and the host tempo.

    The links below are set by the owner before the timer starts and before
    audio runs, and stay valid for the controller's life; any may be null
    (its steps are then skipped). */
class VQLocalPluginController : public ZnPluginController, public XRDDispatchTargets
{
public:
    /** The order in which the timer serves raised flags. */
    static constexpr std::array<int, 17> guiFlagOrder { 0, 1, 14, 16, 15, 17, 18, 6, 7, 23, 8, 9, 10, 11, 19, 12, 13 };

    explicit VQLocalPluginController (juce::AudioProcessor* processor = nullptr);
    ~VQLocalPluginController() override;

    /** Audio thread: every queued MIDI event (with a fresh message through
        the control module, then MIDI out and the voices), then every queued
        command; of each kind the editor's before the audio side's, each in
        the order posted. No lock, no allocation. */
    void processProcUpdate() override;

    /** Message thread: keeps soundingNotes current from the note queue;
        with an editor, serves the raised flags in guiFlagOrder and refreshes
        the marked controls. Without one, flags stay raised. */
    void processGuiUpdate() override;

    /** Message thread: applies a pending host tempo, then processGuiUpdate. */
    void timerCallback() override;

    /** Audio thread: hands a new host tempo and time-signature denominator
        to the message thread (the effects rack re-times its delay there,
        which allocates). Lock-free. */
    void postHostTempo (double bpm, int denominator) noexcept;

    /** Message thread: gives a pending host tempo to the effects rack. While
        "FX-Delay-BPMSync" is off only a new denominator reaches the delay,
        which keeps its own tempo. Never while a host's thread re-rates or
        restores the rack (parameterList's runEffectsWorkExclusive). */
    void applyHostTempo();

    ZnInstrument* instrument = nullptr;
    ZnPluginExtAPI* extApi = nullptr;
    XRDParameterList* parameterList = nullptr;
    /** Tab transport commands (18..26) go to this player's
        processTransportMessage; while it is null they are dropped. */
    ZnTabPlayer* tabPlayer = nullptr;

    // XRDDispatchTargets: the parameter dispatch's road to the audio thread
    // (the control-message queues, the audio side's on a real-time thread)
    // and to the editor (the GUI flags).
    void queueCtrlMsg (const ZnCtrlMsg& message) override { postCtrlMsg (message); }
    void raiseGuiFlag (int index) override { ZnPluginController::raiseGuiFlag (index); }
    ZnFxModuleV1* fxModule = nullptr;

protected:
    /** The active editor's view side, or null when no editor is open. An
        open editor that serves no flags still counts as open. */
    virtual ZnGuiUpdateTarget* activeEditorTarget();

private:
    void runCommand (const ZnCtrlMsg& message);
    void applyUiNote (const ZnCtrlMsg& message);

    std::atomic<double> pendingBpm { 120.0 };
    std::atomic<int> pendingDenominator { 4 };
    std::atomic<bool> tempoPending { false };
};
