#pragma once

#include "HostEditorSteps.h"
#include "HostXDisplay.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <functional>

#include <span>
#include <vector>

class HostEditorWindow;

/** Runs torvell-host's editor steps against a plug-in editor shown in its
    window: waits until the window shows, then per step clicks (XTest), waits
    for what the click brings about (a window shown or gone, the keyboard
    focus, a change around the click; at most windowTimeoutMs, a click for
    the focus made again every repeatMs until it comes), waits the step's time and grabs every top-level window
    of the plug-in into PNG files.

    Before each grab the windows are grabbed every settleIntervalMs until two
    grabs in a row are equal (the editor's own picture not a single colour,
    as it is before its first paint) or settleTimeoutMs has passed; each
    picture records whether it settled and when. A step that grabs one
    window first waits up to windowTimeoutMs for it to show, and settles
    from then.

    The display, the window and the folder outlive the session. Message
    thread only: run() runs the message loop until the steps end. */
class HostEditorSession : private juce::Timer
{
public:
    static constexpr int settleIntervalMs = 200;
    static constexpr int settleTimeoutMs = 3000;
    /** How long the editor's window may take to show. */
    static constexpr int showTimeoutMs = 10000;
    /** How long a step looks for the window it clicks in or grabs (one the
        previous click opened may take a while to map on a loaded machine),
        and how long a step that types waits for the editor to hold the
        keyboard focus. */
    static constexpr int windowTimeoutMs = 20000;
    static constexpr int windowPollMs = 100;
    /** How often a click for the keyboard focus (and keys that need it) is
        repeated while the focus has not come: longer than any double-click
        time, so that two clicks never make a double click. */
    static constexpr int repeatMs = 2000;
    /** How far around a changing step's click the screen is compared. */
    static constexpr int changeRadius = 20;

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
        bool liveFrame = false; // its OpenGL views had shown new frames while the audio sounded
    };

    /** makeEditor gives the plug-in's next editor for a step's newEditor.
        sounding, when given, tells whether the audio sounds at the moment
        (a run with notes playing): a picture is then written only from a
        grab taken while it has sounded since the grab before (its meters and
        spectra lit), waiting up to windowTimeoutMs for one, and otherwise
        from the last grab. */
    HostEditorSession (HostXDisplay& display, HostEditorWindow& window, juce::File folder,
                       std::span<const HostEditorStep> steps,
                       std::function<std::unique_ptr<juce::AudioProcessorEditor>()> makeEditor,
                       std::function<bool()> sounding = nullptr);
    ~HostEditorSession() override;

    /** Runs the message loop until every step has run or one failed; false
        with a one-line reason on failure (the pictures written so far stay). */
    bool run (juce::String& error);

    const std::vector<Picture>& getPictures() const noexcept { return pictures; }

private:
    /** What one window showed at one grab. */
    struct Shot
    {
        juce::String window;
        juce::Rectangle<int> bounds;   // what the screen shows of it
        juce::Image image;
        std::vector<juce::Rectangle<int>> openGLAreas;   // in the image's pixels (grabbed for a live step only)
    };

    void timerCallback() override;
    void beginStep (size_t index);
    /** What the current step's click is still to bring about (one line), or
        empty once the focus, the window opened and the window closed it
        awaits are there. */
    juce::String awaitedEffect() const;
    /** A look whether the click has had its effect: then the step's wait;
        else, for the focus, every repeatMs the click again; up to
        windowTimeoutMs. */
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
    /** The current step looks again after windowPollMs, until windowTimeoutMs
        has passed since it first looked (seekingAgain: it has looked before);
        false once that time is up. */
    bool seekAgain (bool seekingAgain);
    void beginSettle();
    void settle();
    std::vector<Shot> grabAll (bool withOpenGL) const;
    static bool sameShots (const std::vector<Shot>& a, const std::vector<Shot>& b);
    /** Both images invalid, or both valid with the same size, format and pixels. */
    static bool sameImage (const juce::Image& a, const juce::Image& b);
    /** Whether an OpenGL area of b shows other pixels than the same window in a. */
    static bool newOpenGLFrame (const std::vector<Shot>& a, const std::vector<Shot>& b);
    static bool differsIn (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area);
    static bool isSingleColour (const juce::Image& image);
    bool write (const std::vector<Shot>& shots, bool settled, int settleMs, bool sounding, bool liveFrame);
    void fail (const juce::String& reason);
    void finish();
    double elapsedMs (double since) const;

    enum class Phase { showing, seeking, awaiting, waiting, settling, done };

    HostXDisplay& display;
    HostEditorWindow& window;
    const std::function<std::unique_ptr<juce::AudioProcessorEditor>()> makeEditor;
    const std::function<bool()> sounding;
    bool soundedBefore = false;   // the audio sounded at the step's grab before
    /** Grabs of the step at which its OpenGL windows showed a new frame
        while the audio sounded, and how many a picture waits for. */
    int liveFrames = 0;
    static constexpr int liveFramesNeeded = 3;
    bool liveFrameSeen = false;   // liveFramesNeeded such grabs came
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
