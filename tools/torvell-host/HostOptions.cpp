/*
 * Turns the command line into a HostOptions and supplies the help text. parseHostOptions walks the
 * arguments once, left to right, and hands each value to a small parser; those for notes,
 * parameter sets and timed items are built on the two number parsers. The parsers write into their
 * out arguments as they go, so a result counts only when the call returned true. Rules that tie
 * two options together are checked after the walk, since options may come in any order. Paths and
 * parameter IDs stay plain text: no file is opened and no plug-in is asked here.
 */
#include "HostOptions.h"

#include <cmath>

namespace
{
// Reads a whole text as a finite double; surrounding spaces are allowed, empty text is not. The
// range is left to the caller.
bool parseNumber (const juce::String& text, double& value)
{
    auto t = text.trim();
    // getDoubleValue gives 0 for text it cannot read instead of reporting it, so the characters
    // are checked first: "fast", "48k", "nan" and "inf" all stop here.
    if (t.isEmpty() || ! t.containsOnly ("0123456789.-+eE"))
        return false;
    value = t.getDoubleValue();
    // A text such as 1e999 passes the character test but overflows a double; refusing it here
    // means callers compare a finite value with their limits.
    return std::isfinite (value);
}

bool parseInteger (const juce::String& text, int& value)
{
    auto t = text.trim();
    // One leading minus is cut off before the digit test, so "-3" gets through to the caller's
    // range check, while "+3", "1.5" and "1e3" are refused.
    if (t.isEmpty() || ! t.substring (t.startsWithChar ('-') ? 1 : 0).containsOnly ("0123456789"))
        return false;
    value = t.getIntValue();
    return true;
}

// "0.5:60:100:1.5" becomes a start at 0.5 s, pitch 60, velocity 100 and a length of 1.5 s. The
// fields are filled from left to right, so a refused note may be half written and must be dropped.
bool parseNote (const juce::String& text, HostNote& note)
{
    auto parts = juce::StringArray::fromTokens (text, ":", "");
    // Empty fields count as parts: "0::100:1" has four and passes here, then fails in parseInteger
    // on the empty pitch.
    if (parts.size() != 4)
        return false;
    // Velocity starts at 1 because a MIDI note-on with velocity 0 means note-off. The length must
    // be above zero, while a start at exactly 0 is fine.
    return parseNumber (parts[0], note.startSeconds) && note.startSeconds >= 0.0
        && parseInteger (parts[1], note.pitch) && note.pitch >= 0 && note.pitch <= 127
        && parseInteger (parts[2], note.velocity) && note.velocity >= 1 && note.velocity <= 127
        && parseNumber (parts[3], note.lengthSeconds) && note.lengthSeconds > 0.0;
}

// Both --tempo and --tempo-at use these limits. The error text for --tempo-at spells them out as
// 1..999, so it has to change with them.
constexpr double minTempo = 1.0, maxTempo = 999.0;

bool parseTempo (const juce::String& text, double& bpm)
{
    return parseNumber (text, bpm) && bpm >= minTempo && bpm <= maxTempo;
}

/** ID=NORMALISED with a value in 0..1. */
bool parseParameterSet (const juce::String& text, HostParameterSet& set)
{
    // The first '=' divides the text, and spaces around the ID are dropped: "12 = 0.25" gives ID
    // "12" and value 0.25. A second '=' lands in the number part, where parseNumber refuses it.
    set.id = text.upToFirstOccurrenceOf ("=", false, false).trim();
    // The range is tested in double, before the narrowing to float: 1.00000000001 is refused,
    // although as a float it would round to 1.
    double number = 0.0;
    if (! text.contains ("=") || set.id.isEmpty()
        || ! parseNumber (text.fromFirstOccurrenceOf ("=", false, false), number) || number < 0.0 || number > 1.0)
        return false;
    set.value = (float) number;
    return true;
}

/** The time before the first ':' of SECONDS:REST, at least zero; rest is
    what follows it. */
bool parseTimed (const juce::String& text, double& seconds, juce::String& rest)
{
    if (! text.contains (":"))
        return false;
    // Only the first ':' divides, so a file name may contain more of them: "2.5:a:b" gives 2.5 and
    // "a:b". rest is set even when the time turns out bad, and it may be empty; the caller has to
    // refuse that itself or pass it to a parser that does.
    rest = text.fromFirstOccurrenceOf (":", false, false);
    return parseNumber (text.upToFirstOccurrenceOf (":", false, false), seconds) && seconds >= 0.0;
}
} // namespace

// The options, defaults and ranges in this text are written by hand, apart from the wait limit; a
// change to HostOptions or to the parser below needs the same change here.
juce::String hostUsage()
{
    // The text names this default twice, and both places take it from the constant.
    const juce::String waitLimit (HostOptions::defaultWaitLimitSeconds);
    return "usage: torvell-host PLUGIN.vst3 [--rate HZ=48000] [--block N=512] [--seconds S]\n"
           "                    [--tempo BPM=120] [--play] [--from-ppq Q]\n"
           "                    [--midi IN.mid] [--note START_S:PITCH:VEL:LEN_S]... [--set ID=NORMALISED]...\n"
           "                    [--state-in FILE] [--state-out FILE] [--out OUT.wav] [--midi-out OUT.mid]\n"
           "                    [--restore FILE] [--list-params] [--list-programs] [--data-root DIR]\n"
           "                    [--tab FILE] [--riff FILE.briff] [--realtime]\n"
           "                    [--set-at SECONDS:ID=NORMALISED]... [--tempo-at SECONDS:BPM]...\n"
           "                    [--restore-at SECONDS:FILE]\n"
           "                    [--editor-png DIR [--pictures NAME[,NAME]...] [--wait-limit S="
           + waitLimit + "]\n"
           "                                      [--opengl on|off]]\n"
           "Loads a VST3 plug-in, plays the MIDI file and notes through it and prints one JSON line last.\n"
           "--state-in is set before the --set values, --restore after them; --list-params then prints\n"
           "ID, name, default, value text and normalised value per parameter; --list-programs prints\n"
           "\"program\", list, index and name per program of the plug-in's program lists.\n"
           "--tab loads a Guitar Pro file into the state with host following on (use --play to start it);\n"
           "--riff reads a riff file (NAME.briff) as the plug-in reads one and puts the riff into the state\n"
           "with \"R-Play Toggle\" on; a restore before the first preparation does not start it: key\n"
           "switch 106 (velocity 64 or more) does.\n"
           "--set-at changes a host parameter as a host's automation does, on the audio thread before\n"
           "the block that holds the time; --tempo-at changes the tempo the transport reports from the\n"
           "block that holds the time. --realtime renders on an audio thread at real-time pace (one block\n"
           "every block duration) while the main thread runs the message loop, and tells the plug-in it\n"
           "renders in real time. The JSON's \"late_blocks\" counts blocks whose processing took longer\n"
           "than their duration (measured offline as well). \"first_sound_ms\" is the time from just\n"
           "before the plug-in's factory creates the instance to the end of the first block whose output\n"
           "is not silent (a sample magnitude above 1e-6), in milliseconds; -1 when no block sounded.\n"
           "--restore-at restores a state file on the message thread that many seconds into the render\n"
           "while the render's thread plays on, as a host loading a project's state into a playing\n"
           "instance; the JSON's \"restore_ms\" is how long the plug-in took to take it. Offline the render\n"
           "then runs on a thread of its own while the main thread runs the message loop, and waits before\n"
           "the block that holds the time until the plug-in has taken the state.\n"
           "--editor-png DIR (needs an X display) shows the plug-in's editor in a window, renders the MIDI\n"
           "and notes in real time over and over (no --out, no --midi-out) while it clicks through the\n"
           "editor with XTest and writes a PNG of every window of the plug-in per step into DIR (created\n"
           "when missing): main.png, settings.png and settings-window1.png, .... Each step waits for what\n"
           "its click brings about (a window opened or closed, the focus, a tab lit; a click whose focus\n"
           "has not come is made again every 2 s); then it grabs every 200 ms until two grabs agree and\n"
           "every window has drawn (with notes playing, whose views never rest, at most 3 s); with notes\n"
           "playing a picture waits for a grab that begins and ends while the output sounds without a\n"
           "break (nothing is grabbed in a rest), meters that moved and, for OpenGL views, three new\n"
           "frames of the view while it sounds (--opengl off: the editor draws without OpenGL, as its\n"
           "Display page may say, and there are none to wait for). Each wait lasts as long as the machine\n"
           "takes, up to --wait-limit seconds ("
           + waitLimit + " by default; only a hung run gets there): then the run\n"
           "fails, naming the step and what never came. The JSON's \"pictures\" lists each file with its\n"
           "window, bounds, \"settled\", \"settle_ms\", \"sounding\" and \"live_frame\"; its \"peak\" is over the\n"
           "whole run. --pictures grabs only the named steps' pictures (main, fx-eq, channel-eq, ...: the\n"
           "names before \"-window1\"); every step's click still runs, in order.\n";
}

// Stops at the first bad argument with error set; options then keeps whatever was read before it.
// Giving a single-valued option again replaces the earlier value, while --note, --set, --set-at,
// --tempo-at and --pictures add to their lists.
bool parseHostOptions (const juce::StringArray& args, HostOptions& options, juce::String& error)
{
    juce::String editorOnly;   // the last option given that only --editor-png takes
    for (int i = 0; i < args.size(); ++i)
    {
        // arg stays bound to the option's name when value() moves i on, so the branches can still
        // compare it and quote it in errors after fetching the value.
        const auto& arg = args[i];
        // Takes the next argument as it stands, even with a leading dash: "--from-ppq -1"
        // therefore ends in the negative position error and not as an unknown option. Advancing i
        // keeps the loop from reading the value again as an argument.
        auto value = [&] (juce::String& out) -> bool
        {
            if (i + 1 >= args.size())
            {
                error = "missing value after " + arg;
                return false;
            }
            out = args[++i];
            return true;
        };
        juce::String v;

        if (arg == "--help" || arg == "-h")
        {
            // The walk goes on after --help, so a bad argument behind it still makes the parse
            // fail.
            options.help = true;
        }
        else if (arg == "--play")
        {
            options.play = true;
        }
        else if (arg == "--list-params")
        {
            options.listParams = true;
        }
        else if (arg == "--list-programs")
        {
            options.listPrograms = true;
        }
        else if (arg == "--realtime")
        {
            options.realtime = true;
        }
        else if (arg == "--rate" || arg == "--seconds" || arg == "--tempo" || arg == "--from-ppq"
                 || arg == "--wait-limit")
        {
            double number = 0.0;
            if (! value (v))
                return false;
            if (! parseNumber (v, number))
            {
                error = "not a number for " + arg + ": " + v;
                return false;
            }
            if (arg == "--rate")
            {
                if (number < 8000.0 || number > 384000.0)
                {
                    error = "unsupported rate: " + v;
                    return false;
                }
                options.rate = number;
            }
            else if (arg == "--seconds")
            {
                // A negative length cannot be asked for, because HostOptions uses a value below
                // zero to mean that none was given.
                if (number < 0.0 || number > 3600.0)
                {
                    error = "seconds out of range: " + v;
                    return false;
                }
                options.seconds = number;
            }
            else if (arg == "--wait-limit")
            {
                // Zero is excluded here, unlike for --seconds: a wait needs some time to succeed
                // in.
                if (number <= 0.0 || number > 3600.0)
                {
                    error = "wait limit out of range (more than 0, at most 3600 seconds): " + v;
                    return false;
                }
                options.waitLimitSeconds = number;
                // Only noted for now, as --editor-png may still follow; the check after the loop
                // uses it.
                editorOnly = arg;
            }
            else if (arg == "--tempo")
            {
                if (number < minTempo || number > maxTempo)
                {
                    error = "tempo out of range: " + v;
                    return false;
                }
                options.tempo = number;
            }
            else
            {
                // This branch is --from-ppq. A name added to the outer condition without a branch
                // of its own would end up here too.
                if (number < 0.0)
                {
                    error = "negative position: " + v;
                    return false;
                }
                options.fromPpq = number;
            }
        }
        else if (arg == "--opengl")
        {
            if (! value (v))
                return false;
            // The match is exact, so "ON" or "1" is refused and the comparison below has just two
            // cases to tell apart.
            if (v != "on" && v != "off")
            {
                error = "--opengl takes on or off: " + v;
                return false;
            }
            options.openGL = v == "on";
            editorOnly = arg;
        }
        else if (arg == "--block")
        {
            if (! value (v))
                return false;
            // parseInteger writes straight into options.block and has to run first, so that the
            // range test sees the new number and not the default of 512.
            if (! parseInteger (v, options.block) || options.block < 1 || options.block > 65536)
            {
                error = "block size out of range: " + v;
                return false;
            }
        }
        else if (arg == "--note")
        {
            HostNote note;
            if (! value (v))
                return false;
            if (! parseNote (v, note))
            {
                error = "bad note (START_S:PITCH:VEL:LEN_S): " + v;
                return false;
            }
            options.notes.push_back (note);
        }
        else if (arg == "--set")
        {
            if (! value (v))
                return false;
            HostParameterSet set;
            if (! parseParameterSet (v, set))
            {
                error = "bad parameter set (ID=NORMALISED, 0..1): " + v;
                return false;
            }
            options.sets.push_back (set);
        }
        else if (arg == "--set-at")
        {
            if (! value (v))
                return false;
            HostTimedSet timed;
            juce::String rest;
            // For "1.5:7=0.25" parseTimed yields 1.5 and leaves "7=0.25", which parseParameterSet
            // splits into ID "7" and value 0.25.
            if (! parseTimed (v, timed.seconds, rest) || ! parseParameterSet (rest, timed.set))
            {
                error = "bad timed parameter set (SECONDS:ID=NORMALISED, seconds 0 or more, value 0..1): " + v;
                return false;
            }
            // Nothing is sorted by time here, whereas HostRender::renderBlock stops at the first
            // point beyond its block and so needs its schedule in time order.
            options.setsAt.push_back (timed);
        }
        else if (arg == "--restore-at")
        {
            if (! value (v))
                return false;
            juce::String rest;
            // "2:" satisfies parseTimed with an empty rest. An empty restoreAt means the option
            // was not given, so without this test the restore would silently be skipped.
            if (! parseTimed (v, options.restoreAtSeconds, rest) || rest.isEmpty())
            {
                error = "bad timed restore (SECONDS:FILE, seconds 0 or more): " + v;
                return false;
            }
            options.restoreAt = rest;
        }
        else if (arg == "--tempo-at")
        {
            if (! value (v))
                return false;
            HostTempoChange change;
            juce::String rest;
            if (! parseTimed (v, change.seconds, rest) || ! parseTempo (rest, change.bpm))
            {
                error = "bad tempo change (SECONDS:BPM, seconds 0 or more, 1..999 BPM): " + v;
                return false;
            }
            options.tempoChanges.push_back (change);
        }
        else if (arg == "--midi" || arg == "--state-in" || arg == "--state-out" || arg == "--out"
                 || arg == "--midi-out" || arg == "--data-root" || arg == "--tab" || arg == "--riff"
                 || arg == "--restore" || arg == "--editor-png" || arg == "--pictures")
        {
            if (! value (v))
                return false;
            // An empty editorPng reads as "not given" in the checks after the loop, so a blank
            // folder has to fail here. The trim serves the test only; the folder is stored as
            // typed.
            if (arg == "--editor-png" && v.trim().isEmpty())
            {
                error = "empty folder for --editor-png";
                return false;
            }
            if (arg == "--pictures")
            {
                // "main, fx-eq," gives the two names "main" and "fx-eq". They are not compared
                // with the editor's steps here.
                options.pictures.addTokens (v, ",", "");
                options.pictures.trim();
                options.pictures.removeEmptyStrings();
                // An empty list stands for every picture, so "--pictures ," must be an error or it
                // would select all of them.
                if (options.pictures.isEmpty())
                {
                    error = "no picture named after --pictures";
                    return false;
                }
            }
            else if (arg == "--midi") options.midiIn = v;
            else if (arg == "--state-in") options.stateIn = v;
            else if (arg == "--state-out") options.stateOut = v;
            else if (arg == "--out") options.out = v;
            else if (arg == "--midi-out") options.midiOut = v;
            else if (arg == "--tab") options.tab = v;
            else if (arg == "--riff") options.riff = v;
            else if (arg == "--restore") options.restore = v;
            else if (arg == "--editor-png") options.editorPng = v;
            else options.dataRoot = v;
        }
        else if (arg.startsWith ("-"))
        {
            // Reached after all known names, so a plug-in path that starts with a dash has to be
            // written another way, such as "./-name.vst3".
            error = "unknown option: " + arg;
            return false;
        }
        else if (options.pluginPath.isEmpty())
        {
            options.pluginPath = arg;
        }
        else
        {
            error = "unexpected argument: " + arg;
            return false;
        }
    }

    // --help lifts only the need for a plug-in path; the checks on pairs of options below apply
    // with it as well.
    if (! options.help && options.pluginPath.isEmpty())
    {
        error = "no plug-in given";
        return false;
    }
    if (options.editorPng.isNotEmpty() && (options.out.isNotEmpty() || options.midiOut.isNotEmpty()))
    {
        error = "--editor-png renders in a loop and writes no audio or MIDI: leave out --out and --midi-out";
        return false;
    }
    if (options.restoreAt.isNotEmpty() && options.editorPng.isNotEmpty())
    {
        error = "--restore-at restores into a render, not into the editor's loop: leave out --editor-png";
        return false;
    }
    // The default is an empty list, so a filled one proves that --pictures was given.
    if (! options.pictures.isEmpty() && options.editorPng.isEmpty())
    {
        error = "--pictures names pictures of --editor-png: give the folder too";
        return false;
    }
    // With "--wait-limit 60 --opengl off" and no folder, the second option has overwritten the
    // first, and the message names --opengl.
    if (editorOnly.isNotEmpty() && options.editorPng.isEmpty())
    {
        error = editorOnly + " is about the waits of --editor-png: give the folder too";
        return false;
    }
    return true;
}
