#pragma once

#include "engine/ZnCtrlMsgDelay.h"
#include "engine/ZnSlideSmoother.h"
#include "engine/ZnStateToggle.h"
#include "engine/ZnControlModule.h"
#include "foundation/ZnBassTables.h"
#include "parameters/XRDCtrlModuleLink.h"
#include "plugin/ZnCtrlMsgDelayPool.h"
#include "plugin/ZnNoteList.h"

#include <atomic>
#include <memory>
#include <cstdint>

class ZnInstrument;
class ZnPluginExtAPI;
class ZnPluginController;
class ZnRiffbox;
class XRDCtrlModuleParams;
class XRDCtrlModulePlayers;
class ZnParameterList;

/** The instrument's articulation control module: turns every MIDI event and
    every engine message into articulated note messages (string, fret,
    articulation group, legato, natural harmonics, companion noises, effect
    sounds) and keeps the record of what sounds on which string.

    Built and destroyed on the message thread with the processor; every other
    operation runs on the host's audio thread, except
    setArticulationFromOtherThread. Nothing on the audio thread allocates:
    note lists have inline storage and one-shot delays come from a pool. */
class XRDLocalCtrlModule : public ZnControlModule, public XRDCtrlModuleLink
{
public:
    /** Parameter ids read by the module. */
    enum ParamId
    {
        pAccFreq = 7, pAccToggle = 8, pBuzzFreq = 9, pBuzzToggle = 10, pFretSound = 16, pCapo = 18,
        pDiceKey = 36, pTuner0 = 308, pOpenStrFirst = 312, pHoldPedal = 313, pPlayMode = 314,
        pAutoLegato = 315, pPolyBender = 317, pCyclePlus = 323, pCapoLogic = 325, pStartTime = 326,
        pRiffPlay = 336, pTabPlay = 337, pAutoOffVelocity = 344, pOpenString0 = 345
    };

    XRDLocalCtrlModule (ZnPluginExtAPI* extApi, ZnInstrument* instrument, XRDCtrlModuleParams* parameterList,
                        ZnPluginController* controller, bool has22Frets);
    ~XRDLocalCtrlModule() override;

    void processMidi (ZnMidiEvent& event, ZnCtrlMsg& message) override;
    void processCtrlMsg (ZnCtrlMsg& message) override;
    void checkAndUpdateRiff() override;
    void checkAndUpdatePattern() override {}

    /** Audio thread: articulation 83..90 with its chord-window, forced-string
        and position side effects; values below 83 do nothing. */
    void setArticulation (int articulation);

    /** Any thread but the audio thread (state restore): stores the
        articulation at once and queues its list work to the audio thread,
        where the next module call applies it. */
    void setArticulationFromOtherThread (int articulation) override;

    /** The parameter list's layout of the playing window (position moves). Any thread. */
    void setPlayingWindow (int lowNote, int topFret, int highNote) noexcept override
    {
        windowLowNote = lowNote;
        windowTopFret = topFret;
        windowHighNote = highNote;
    }

    /** The riff player whose dice record capture and snapshots the module
        serves; may be null. */
    void attachRiffPlayer (ZnRiffbox* player) noexcept { riffbox = player; }

    /** Message thread, once, before audio runs: builds the module's own riff
        player and tab player (playing through this module, the instrument,
        the processor and the controller) and attaches the riff player.
        They live until the module is destroyed. */
    XRDCtrlModulePlayers& buildPlayers (ZnParameterList& parameters);
    /** The players built by buildPlayers, or null. */
    XRDCtrlModulePlayers* getPlayers() const noexcept { return players.get(); }

    /** Audio thread, holding the instrument's clocks (a block): every note
        leaves the lists as a release of all takes it out (its note-off goes
        to MIDI out), and no message or noise delayed before plays later. The
        voices themselves are the caller's to stop. */
    void forgetSoundingNotes();

    void releaseNote (const ZnCtrlExt& note, bool groupRelease);
    void checkRelease (const ZnCtrlExt& note, int onVelocity);

    // String and fret choice and the push.
    bool midiCapoNoteOn (ZnCtrlExt& note);
    bool midiStrManNoteOn (ZnCtrlExt& note);
    bool standardNoteOn (ZnCtrlExt& note);
    void standardArticulationProcess (ZnCtrlExt& note);
    bool standardPushNote (ZnCtrlExt& note, bool fromMidi);
    void nhPushNote (ZnCtrlExt& note);
    void legatoCheckPos (const ZnCtrlExt& note, const ZnCtrlExt& previous);

    static constexpr auto& openNotes = ZnBassTables::openStringNotes;

    // State (audio thread), public for the editor's snapshot and for tests.
    const bool has22Frets;
    // The playing window: also laid out by the parameter list on the thread a
    // capo, tuning or position change comes on (a host's, a restore's).
    std::atomic<int32_t> windowLowNote { 40 };
    std::atomic<int32_t> windowHighNote { 64 };
    std::atomic<int32_t> windowTopFret { 9 };
    int32_t positionAtNote = 0;
    bool followPosition = false;
    int32_t chordFretMin = 22, chordFretMax = -1, chordPitchMin = 127, chordPitchMax = -1;
    bool chordWindowOpen = false;
    int32_t savedArticulation = 83;
    int32_t heldArticulationKey = -1;
    int32_t swallowedKey = -1;
    bool forceBuzz = false;
    ZnCtrlExt lastNote;
    ZnCtrlExt lastReleased;
    ZnNoteList soundingNotes, lowNotes, harmonicNotes, chordNotes, restruckNotes;
    ZnNoteList stringNotes[4];
    int32_t cyclePlusState[9][4][23] {};

private:
    // Helpers of the note-off road and key switches.
    void handleNoteOn (ZnMidiEvent& event, ZnCtrlMsg& message);
    void handleNoteOff (const ZnMidiEvent& event, ZnCtrlMsg& message);
    void playedNoteOn (ZnMidiEvent& event, ZnCtrlMsg& message);
    void noteSearch (int key, const ZnMidiEvent& event);
    void keyboardHarmonic (ZnCtrlMsg& message, int note);
    void lowNote (ZnCtrlMsg& message, int note, int velocity);
    bool chordCollect (ZnCtrlExt& note);
    void chordMove (int key, int note, int velocity);
    void replayLastNote (int key, int velocity, ZnCtrlMsg& message);
    void restrike (int key, int velocity);
    void slideOut (int velocity);
    void buzzOn();
    void buzzOff();
    void applyControllerMap (const ZnMidiEvent& event, int key);
    void effectSound (ZnCtrlMsg& message, int group, int velocity);
    void fastReleaseAll();
    void editorNoteOn (ZnCtrlMsg& message);
    void editorNoteOff (ZnCtrlMsg& message);
    void releaseAll (ZnCtrlMsg& message);
    void riffRecordCapture();
    void detune (ZnCtrlExt& note);
    void cyclePlus (ZnCtrlExt& note);
    void replaceOnString (ZnCtrlExt& note, bool& newPitch);

    // Small shared steps.
    float param (int id) const;
    int iparam (int id) const { return (int) param (id); }
    bool isOn (int id) const { return param (id) > 0.5f; }
    int capo() const { return iparam (pCapo); }
    int tuner (int s) const { return s >= 0 && s < 4 ? iparam (pTuner0 + s) : 0; }
    int releaseVelocity (int offVelocity, const ZnCtrlExt& note) const;
    void setPosition (int position);
    void changeArticulation (int articulation);
    void restoreArticulationAfterLastNote();
    void applyArticulationWork (int articulation, int previous);
    void applyPendingArticulation();
    void resetChordBounds();
    void recomputeChordBounds();
    void raise (int flag);
    void notify (const ZnCtrlMsg& message);
    void deliver (ZnCtrlMsg& message);
    void deliverCompanion (const ZnCtrlExt& note, int group, int type);
    void deliverLater (const ZnCtrlMsg& message, double ms);
    void armMember (ZnClock& clock, double interval, bool fireAtStart);
    void cancel (ZnClock& clock);
    /** Calls f on each of the module's own clocks that play or end a note
        later: the noise delays, the slides and the pool's delayed messages. */
    template <typename F>
    void forEachLaterSoundClock (F&& f)
    {
        for (auto& delay : releaseNoiseDelays)
            f (delay);
        f (fretNoiseDelay);
        f (keySlide);
        for (auto& slide : stringSlides)
            f (slide);
        delayPool.forEachClock (f);
    }
    double clockStart() const;
    int firstSoundingOnString (int s) const;
    bool matchesKey (const ZnCtrlExt& note, int pitch) const;
    void loadFretReleaseNoise (const ZnCtrlExt& note, int velocity);
    /** Re-arms clock to play noise, a pre-processed note-on hidden from the
        fretboard, after ms milliseconds. Audio thread. */
    void armNoiseNote (ZnCtrlMsgDelay& clock, const ZnCtrlExt& noise, double ms);

    ZnInstrument* instrument;
    ZnPluginExtAPI* extApi;
    XRDCtrlModuleParams* parameterList;
    ZnPluginController* controller;
    ZnRiffbox* riffbox = nullptr;
    std::unique_ptr<XRDCtrlModulePlayers> players;

    ZnCtrlMsgDelay releaseNoiseDelays[4];
    ZnCtrlMsgDelay fretNoiseDelay;
    ZnStateToggle chordWindowToggle;
    ZnSlideSmoother keySlide;
    ZnSlideSmoother stringSlides[4];
    ZnCtrlMsgDelayPool delayPool;

    /** Articulation work queued by setArticulationFromOtherThread:
        (previous << 8) | articulation, or -1. */
    std::atomic<int32_t> pendingArticulation { -1 };

public:
    /** Read-only access for the editor and tests. */
    const ZnSlideSmoother& getKeySlide() const noexcept { return keySlide; }
    const ZnSlideSmoother& getStringSlide (int s) const noexcept { return stringSlides[s]; }
    const ZnCtrlMsgDelay& getFretNoiseDelay() const noexcept { return fretNoiseDelay; }
    const ZnCtrlMsgDelay& getReleaseNoiseDelay (int s) const noexcept { return releaseNoiseDelays[s]; }
    int delayPoolExhausted() const noexcept { return delayPool.exhausted; }
};
