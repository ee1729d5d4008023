#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** One note given on the command line as START_S:PITCH:VEL:LEN_S. */
struct HostNote
{
    double startSeconds = 0.0;
    int pitch = 60;
    int velocity = 100;
    double lengthSeconds = 0.5;
};

/** One parameter set given as ID=NORMALISED. */
struct HostParameterSet
{
    juce::String id;
    float value = 0.0f;
};

/** One host automation point given as SECONDS:ID=NORMALISED: the parameter
    takes the value before the block that holds that time. */
struct HostTimedSet
{
    double seconds = 0.0;
    HostParameterSet set;
};

/** One tempo change given as SECONDS:BPM: the play head reports the tempo
    from the block that holds that time. */
struct HostTempoChange
{
    double seconds = 0.0;
    double bpm = 120.0;
};

/** Everything torvell-host was asked to do. */
struct HostOptions
{
    juce::String pluginPath;
    double rate = 48000.0;
    int block = 512;
    double seconds = -1.0;   // < 0: long enough for the MIDI and notes, at least one second
    double tempo = 120.0;
    bool play = false;
    double fromPpq = 0.0;
    juce::String midiIn;
    std::vector<HostNote> notes;
    std::vector<HostParameterSet> sets;
    std::vector<HostTimedSet> setsAt;          // in the order given
    std::vector<HostTempoChange> tempoChanges;   // in the order given
    bool realtime = false;   // render on an audio thread at real-time pace
    juce::String editorPng;  // show the editor and write its pictures into this folder
    juce::StringArray pictures;   // --pictures: the step names grabbed; empty: every one
    /** --wait-limit: how long any one wait of --editor-png may last before
        the run fails (see HostEditorWaits). */
    double waitLimitSeconds = defaultWaitLimitSeconds;
    static constexpr double defaultWaitLimitSeconds = 300.0;
    bool openGL = true;   // --opengl on|off: the editor draws its live views with OpenGL
    juce::String stateIn, stateOut, out, midiOut, dataRoot;
    juce::String restore;   // a state set after the --set values, as a host reopening a project does
    /** --restore-at SECONDS:FILE: a state set by the message thread that far into the render,
        while the render's thread plays on (a host loading a preset into a playing instance; offline
        the render waits at that time until the plug-in has taken the state); empty restoreAt when
        not given. */
    juce::String restoreAt;
    double restoreAtSeconds = 0.0;
    juce::String tab, riff;   // files loaded into the state before rendering
    bool listParams = false;
    bool listPrograms = false;
    bool help = false;
};

/** Parses the arguments after the program name. Returns false with a
    one-line reason on any bad argument. */
bool parseHostOptions (const juce::StringArray& args, HostOptions& options, juce::String& error);

/** The usage text printed by --help. */
juce::String hostUsage();
