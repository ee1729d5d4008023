#pragma once

#include "HostEditorSteps.h"
#include "HostShot.h"
#include "HostXDisplay.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <functional>

#include <span>
#include <vector>

class HostEditorWindow;

/** How long a HostEditorSession waits, and for what. */
struct HostEditorWaits
{
    /** How long any one wait may last: the editor's window to show, a
        window to click in or grab, what a click brings about, and with
        notes playing a picture's sound, OpenGL frames and moving meters.
        A loaded machine takes longer but gets there; only a hung run
        reaches this, and it then fails naming what never came. */
    int limitMs;
    /** The editor draws its live views with OpenGL (its Display page's
        setting): with notes playing, a picture of one waits for new
        OpenGL frames of it. Off, there are none to wait for. */
    bool openGL;
};

/** Runs torvell-host's editor steps against a plug-in editor shown in its
    window: waits until the window shows, then per step clicks (XTest), waits
    for what the click brings about (a window shown or gone, the keyboard
    focus, a change around the click; a click for the focus made again every
    repeatMs until it comes), waits the step's time and grabs every top-level
    window of the plug-in into PNG files.

    Before each grab the windows are grabbed every settleIntervalMs until two
    grabs in a row are equal and drawn (no window's picture a single colour,
    as it is before its first paint); each picture records whether it
    settled and when. Without notes playing a picture is written only then.
    With notes, views drawn from the audio never come to rest: a picture
    that has not settled is written settleTimeoutMs after its step's effect
    came, once drawn. A step that grabs one window first waits for it to
    show, and settles from then.

    With notes playing, a picture also waits for the state it shows: the
    output sounding through the whole grab (grabs are made only while it
    sounds), the step's OpenGL view showing new frames, its meters moving,
    each between the end of the grab before and the end of this one inside
    one stretch of sound (see HostEditorStep). Every wait lasts as long as
    the machine takes, up to HostEditorWaits::limitMs; past it the run fails
    with a reason that names what never came.

    The display, the window and the folder outlive the session. Message
    thread only: run() runs the message loop until the steps end. */
class HostEditorSession : private juce::Timer
{
public:
    static constexpr int settleIntervalMs = 200;
    /** With notes playing, how long a picture waits to settle before it is
        written unsettled (the views drawn from the audio keep moving). */
    static constexpr int settleTimeoutMs = 3000;
    static constexpr int windowPollMs = 100;
    /** How often a picture that waits for the output to sound looks again
        (without grabbing while it is quiet). */
    static constexpr int soundPollMs = 10;
    /** The grab after the first one that ends in a stretch of sound comes
        this soon, so that what moved with the sound shows between two grabs
        within the short stretch of a plucked note with rests around it;
        later ones every settleIntervalMs. */
    static constexpr int soundGrabMs = 50;
    /** How often a click for the keyboard focus (and keys that need it) is
        repeated while the focus has not come: longer than any double-click
        time, so that two clicks never make a double click. */
    static constexpr int repeatMs = 2000;
    /** How far around a changing step's click the screen is compared. */
    static constexpr int changeRadius = 20;
    /** Grabs at which a step's OpenGL view must have shown a new frame
        while the output sounded, the written one among them. */
    static constexpr int liveFramesNeeded = 3;

    /** One PNG written. */
    struct Picture
    {
        juce::String name;     // file name without ".png"
        juce::File file;
        juce::String window;   // "editor", else the window's title
        juce::Rectangle<int> bounds;   // on the screen, as far as the screen shows the window
        bool settled = false;
        int settleMs = 0;      // from the first grab of the step to the one written
        bool sounding = false; // grabbed while the audio sounded (a run with notes)
        bool liveFrame = false; // its OpenGL view had shown new frames while the audio sounded
    };

    /** makeEditor gives the plug-in's next editor for a step's newEditor.
        soundingStretch, when given, tells which stretch of sound the output
        is in (a run with notes playing; see HostRender::getLoudStretch): 0
        while it is quiet, and the same number at two moments only when it
        sounded without a break between them. A picture is then written only
        from a grab that began and ended within one stretch. */
    HostEditorSession (HostXDisplay& display, HostEditorWindow& window, juce::File folder,
                       std::span<const HostEditorStep> steps,
                       std::function<std::unique_ptr<juce::AudioProcessorEditor>()> makeEditor,
                       std::function<juce::int64()> soundingStretch, HostEditorWaits waits);
    ~HostEditorSession() override;

    /** Runs the message loop until every step has run or one failed; false
        with a one-line reason on failure (the pictures written so far stay). */
    bool run (juce::String& error);

    const std::vector<Picture>& getPictures() const noexcept { return pictures; }

private:
    using Shot = HostShot;

    void timerCallback() override;
    void beginStep (size_t index);
    /** What the current step's click is still to bring about (one line), or
        empty once the focus, the window opened and the window closed it
        awaits are there. */
    juce::String awaitedEffect() const;
    /** A look whether the click has had its effect: then the step's wait;
        else, for the focus, every repeatMs the click again; up to the wait
        limit. */
    void awaitClick();
    /** The click (or the keys) is made: from now on the step looks for its effect. */
    void beginAwaiting();
    /** The current step's click has had its effect: its wait, then what follows it. */
    void beginWait();
    /** After the wait (and a closed window): the picture, else the next step. */
    void endStep();
    /** The topmost of the plug-in's windows (the editor's aside) titled so; 0 if none. */
    HostXDisplay::WindowId findWindow (const juce::String& title) const;
    /** The window a step clicks in: the editor's, or the one of its title; 0 if none. */
    HostXDisplay::WindowId clickTarget (const HostEditorStep& step) const;
    /** The current step looks again after windowPollMs, until the wait
        limit has passed since it first looked (seekingAgain: it has looked
        before); false once that time is up. */
    bool seekAgain (bool seekingAgain);
    void beginSettle();
    void settle();
    /** The grab of a picture made: written when it shows what the step
        needs, else the next grab is awaited (or, past the wait limit, the
        run fails). */
    void judgeGrab (std::vector<Shot> shots, juce::int64 stretchBefore, juce::int64 stretchAfter);
    /** What the current picture still lacks (one line), for the failure at
        the wait limit: what never came at any grab, else what its latest
        grab lacked (lit, liveNow, metersMove: what that grab had; when it
        had them all, it had not come to rest drawn). */
    juce::String missingState (bool lit, bool liveNow, bool metersMove) const;
    /** The reason of a picture that never came to rest drawn. */
    juce::String unsettledPicture() const;
    /** Whether the current step's picture waits for the output to sound. */
    bool needsSound() const;
    juce::int64 soundingNow() const { return soundingStretch != nullptr ? soundingStretch() : 0; }
    std::vector<Shot> grabAll (bool withOpenGL) const;
    /** The index in shots of the current step's window (the editor's, or
        the topmost one of its title); -1 when it is not there. */
    int stepWindowShot (const std::vector<Shot>& shots) const;
    /** The parts of the current step's live area that OpenGL windows cover
        in shot (of the step's window), in its image's pixels. */
    std::vector<juce::Rectangle<int>> liveParts (const Shot& shot) const;
    /** Whether the current step's live area, as far as OpenGL covers it,
        shows other pixels in b than in a (its window in the same place). */
    bool newLiveFrame (const std::vector<Shot>& a, const std::vector<Shot>& b) const;
    static bool isSingleColour (const juce::Image& image);
    /** Whether every window of shots on the screen has drawn (its picture
        not a single colour), the editor's among them. */
    static bool drawn (const std::vector<Shot>& shots);
    bool write (const std::vector<Shot>& shots, bool settled, int settleMs, bool sounding, bool liveFrame);
    /** "step N" with the picture's name, for a failure's reason. */
    juce::String stepName() const;
    void fail (const juce::String& reason);
    void finish();
    double elapsedMs (double since) const;

    enum class Phase { showing, seeking, awaiting, waiting, settling, done };

    HostXDisplay& display;
    HostEditorWindow& window;
    const std::function<std::unique_ptr<juce::AudioProcessorEditor>()> makeEditor;
    const std::function<juce::int64()> soundingStretch;
    const HostEditorWaits waits;
    /** The stretch of sound the step's grab before ended in (0: quiet). */
    juce::int64 previousEnd = 0;
    /** Grabs of the step at which its OpenGL view showed a new frame while
        the audio sounded. */
    int liveFrames = 0;
    bool liveFrameSeen = false;   // liveFramesNeeded such grabs came
    bool everLit = false;         // a grab of the step began and ended while the audio sounded
    bool liveAreaShown = false;   // an OpenGL window covered the step's live area at a grab
    const juce::File folder;
    const std::span<const HostEditorStep> steps;
    Phase phase = Phase::showing;
    size_t current = 0;
    double phaseStart = 0.0;
    double lastClick = 0.0;   // when the awaiting step last clicked
    /** What the screen showed around a changing step's click before it. */
    juce::Image beforeClick;
    juce::Rectangle<int> clickArea;
    bool awaitingWindow = false;   // settling waits for the step's window to show
    std::vector<Shot> previous;
    std::vector<Picture> pictures;
    juce::String failure;
};
