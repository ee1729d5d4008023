// torvell-host: a headless VST3 host that renders MIDI through a plug-in.
#include "HostDescription.h"
#include "HostEditorSession.h"
#include "HostEditorWindow.h"
#include "HostOptions.h"
#include "HostRender.h"
#include "HostStateEdit.h"
#include "HostWavStream.h"
#include "HostXDisplay.h"
#include "engine/ZnMidiFileSave.h"
#include "tools/common/TorvellX11.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>

namespace
{
int fail (const juce::String& message)
{
    std::cerr << "torvell-host: error: " << message << std::endl;
    return 2;
}

bool isHiddenParameter (juce::AudioProcessorParameter& parameter)
{
    return parameter.getName (64).startsWith ("MIDI CC ");
}

juce::String parameterId (juce::AudioProcessorParameter& parameter)
{
    if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (&parameter))
        return hosted->getParameterID();
    return juce::String (parameter.getParameterIndex());
}

/** The host parameter that torvell-host names id (see parameterId), or null. */
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& id)
{
    juce::AudioProcessorParameter* found = nullptr;
    for (auto* parameter : plugin.getParameters())
        if (! isHiddenParameter (*parameter) && parameterId (*parameter) == id)
            found = parameter;
    return found;
}

/** One program list of a VST3 plug-in: its name and its programs' names
    (empty for a program whose name the plug-in refuses). */
struct ProgramList
{
    juce::String name;
    juce::StringArray names;
};

juce::String fromString128 (const Steinberg::Vst::String128 text)
{
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
}

/** The program lists as the plug-in's VST3 unit interface gives them to any
    VST3 host or validator (the framework's hosted instance lists programs
    only for plug-ins with a program-change parameter). None for other
    formats. */
std::vector<ProgramList> readProgramLists (juce::AudioPluginInstance& plugin)
{
    struct Reader : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override
        {
            auto* component = client.getIComponentPtr();
            Steinberg::Vst::IUnitInfo* units = nullptr;
            if (component == nullptr
                || component->queryInterface (Steinberg::Vst::IUnitInfo_iid, reinterpret_cast<void**> (&units)) != Steinberg::kResultOk
                || units == nullptr)
                return;
            for (Steinberg::int32 l = 0; l < units->getProgramListCount(); ++l)
            {
                Steinberg::Vst::ProgramListInfo info {};
                if (units->getProgramListInfo (l, info) != Steinberg::kResultOk)
                    continue;
                ProgramList list { fromString128 (info.name), {} };
                for (Steinberg::int32 p = 0; p < info.programCount; ++p)
                {
                    Steinberg::Vst::String128 name {};
                    list.names.add (units->getProgramName (info.id, p, name) == Steinberg::kResultOk ? fromString128 (name)
                                                                                                  : juce::String());
                }
                lists.push_back (list);
            }
            units->release();
        }
        std::vector<ProgramList> lists;
    };
    Reader reader;
    plugin.getExtensions (reader);
    return reader.lists;
}

bool readMidiFile (const juce::File& file, double rate, std::vector<TimedMessage>& events, juce::String& error)
{
    juce::FileInputStream stream (file);
    if (! stream.openedOk())
    {
        error = "cannot open MIDI file " + file.getFullPathName();
        return false;
    }
    juce::MidiFile midiFile;
    int format = 0;
    if (! midiFile.readFrom (stream, true, &format))
    {
        error = "not a MIDI file: " + file.getFullPathName();
        return false;
    }
    if (midiFile.getTimeFormat() <= 0)
    {
        error = "SMPTE-timed MIDI files are not supported: " + file.getFullPathName();
        return false;
    }
    midiFile.convertTimestampTicksToSeconds();
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
        for (auto* holder : *midiFile.getTrack (t))
        {
            const auto& m = holder->message;
            if (m.isMetaEvent() || m.isSysEx() || m.getRawDataSize() > 3)
                continue;
            events.push_back ({ juce::int64 (std::llround (m.getTimeStamp() * rate)), m });
        }
    return true;
}

bool writeMidiOut (const juce::File& file, const std::vector<TimedMessage>& events, double rate, double tempo)
{
    constexpr int ticksPerQuarter = 960;
    // The ticks follow the tempo the file states (whole microseconds per
    // quarter note), so that a reader finds each event at its sample.
    const int microsecondsPerQuarter = (int) std::lround (60000000.0 / tempo);
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::tempoMetaEvent (microsecondsPerQuarter), 0.0);
    track.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0.0);
    for (const auto& e : events)
    {
        const double ticks = double (e.sample) / rate * 1.0e6 / microsecondsPerQuarter * ticksPerQuarter;
        // The message's own time stamp is its position inside its block: the
        // event takes its tick from the render's sample alone (equal ticks
        // keep the order the plug-in sent them in).
        track.addEvent (e.message.withTimeStamp (std::round (ticks)));
    }
    track.updateMatchedPairs();
    return ZnMidiFileSave::write (track, ticksPerQuarter, file);
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate)
{
    HostWavStream wav (file, rate, audio.getNumChannels());
    wav.write (audio, audio.getNumSamples());
    return wav.finish();
}

/** Shows the plug-in's editor in a window of its own and runs the editor
    steps while render loops on its audio thread; an empty string, else a
    one-line reason. Message thread; the plug-in is prepared. */
juce::String showEditor (juce::AudioPluginInstance& plugin, HostXDisplay& display, const juce::File& folder,
                         std::span<const HostEditorStep> steps, HostRender& render, bool notesPlay,
                         HostEditorWaits waits, std::vector<HostEditorSession::Picture>& pictures)
{
    if (! plugin.hasEditor())
        return "the plug-in has no editor";
    // The audio runs before the editor opens, as in a host that plays.
    render.startLoop();
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    if (editor == nullptr)
    {
        render.stopLoop();
        return "the plug-in made no editor";
    }
    juce::String error;
    {
        HostEditorWindow window (std::move (editor));
        HostEditorSession session (display, window, folder, steps,
                                   [&plugin] { return std::unique_ptr<juce::AudioProcessorEditor> (plugin.createEditorIfNeeded()); },
                                   notesPlay ? std::function<juce::int64()> ([&render] { return render.getLoudStretch(); })
                                             : std::function<juce::int64()>(),
                                   waits);
        session.run (error);
        pictures = session.getPictures();
    }
    render.stopLoop();
    return error;
}

/** The JSON entry of a picture. */
juce::var pictureJson (const HostEditorSession::Picture& picture)
{
    auto* entry = new juce::DynamicObject();
    entry->setProperty ("name", picture.name);
    entry->setProperty ("file", picture.file.getFullPathName());
    entry->setProperty ("window", picture.window);
    entry->setProperty ("x", picture.bounds.getX());
    entry->setProperty ("y", picture.bounds.getY());
    entry->setProperty ("width", picture.bounds.getWidth());
    entry->setProperty ("height", picture.bounds.getHeight());
    entry->setProperty ("settled", picture.settled);
    entry->setProperty ("settle_ms", picture.settleMs);
    entry->setProperty ("sounding", picture.sounding);
    entry->setProperty ("live_frame", picture.liveFrame);
    return juce::var (entry);
}

int run (const HostOptions& options)
{
    if (options.dataRoot.isNotEmpty())
        // The plug-in keeps absolute paths (state files, instrument folder):
        // a relative root is taken from the current folder.
        setenv ("TORVELL_DATA_ROOT",
                juce::File::getCurrentWorkingDirectory().getChildFile (options.dataRoot).getFullPathName().toRawUTF8(), 1);

    const juce::File pluginFile = juce::File::getCurrentWorkingDirectory().getChildFile (options.pluginPath);
    if (! pluginFile.exists())
        return fail ("no such plug-in: " + options.pluginPath);

    // The editor's pictures need a display and a folder, both checked before
    // anything is loaded.
    const bool editorMode = options.editorPng.isNotEmpty();
    const auto pictureFolder = juce::File::getCurrentWorkingDirectory().getChildFile (options.editorPng);
    std::unique_ptr<HostXDisplay> display;
    juce::String error;
    // --pictures keeps every step's click and wait and drops the grabs of
    // the steps it does not name.
    std::vector<HostEditorStep> steps (std::begin (hostEditorSteps), std::end (hostEditorSteps));
    for (const auto& name : options.pictures)
        if (std::none_of (steps.begin(), steps.end(), [&name] (const HostEditorStep& s) {
                return s.grab != nullptr && name == s.grab;
            }))
            return fail ("--pictures: no picture named " + name);
    if (! options.pictures.isEmpty())
        for (auto& s : steps)
            if (s.grab != nullptr && ! options.pictures.contains (s.grab))
                s.grab = nullptr;

    if (editorMode)
    {
        if (pictureFolder.existsAsFile())
            return fail ("--editor-png: " + pictureFolder.getFullPathName() + " is a file, not a folder");
        display = HostXDisplay::open (error);
        if (display == nullptr)
            return fail (error);
        if (! pictureFolder.isDirectory())
        {
            const auto created = pictureFolder.createDirectory();
            if (created.failed())
                return fail ("--editor-png: cannot create " + pictureFolder.getFullPathName() + ": "
                             + created.getErrorMessage());
        }
    }

    // Everything to play, in samples from the start of the render.
    HostSchedule schedule;
    auto& events = schedule.events;
    if (options.midiIn.isNotEmpty()
        && ! readMidiFile (juce::File::getCurrentWorkingDirectory().getChildFile (options.midiIn), options.rate, events, error))
        return fail (error);
    for (const auto& n : options.notes)
    {
        const auto on = juce::int64 (std::llround (n.startSeconds * options.rate));
        const auto off = juce::int64 (std::llround ((n.startSeconds + n.lengthSeconds) * options.rate));
        events.push_back ({ on, juce::MidiMessage::noteOn (1, n.pitch, (juce::uint8) n.velocity) });
        events.push_back ({ off, juce::MidiMessage::noteOff (1, n.pitch, (juce::uint8) 64) });
    }
    std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.sample < b.sample; });

    double seconds = options.seconds;
    if (seconds < 0.0)
    {
        double last = events.empty() ? 0.0 : double (events.back().sample) / options.rate;
        for (const auto& timed : options.setsAt)
            last = std::max (last, timed.seconds);
        for (const auto& change : options.tempoChanges)
            last = std::max (last, change.seconds);
        seconds = std::max (1.0, last + 1.0);
    }
    const auto totalFrames = juce::int64 (std::llround (seconds * options.rate));
    for (const auto& change : options.tempoChanges)
    {
        const auto sample = juce::int64 (std::llround (change.seconds * options.rate));
        if (sample >= totalFrames)
            return fail ("--tempo-at " + juce::String (change.seconds) + " s is past the end of the render ("
                         + juce::String (seconds) + " s)");
        schedule.tempoChanges.push_back ({ sample, change.bpm });
    }
    std::stable_sort (schedule.tempoChanges.begin(), schedule.tempoChanges.end(),
                      [] (const auto& a, const auto& b) { return a.sample < b.sample; });

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    // The description from the factory's class list, as a host reads it from
    // its plug-in cache: the framework's scan would build, initialise and
    // destroy a whole instance first. The module stays open past the
    // instance's life.
    juce::DynamicLibrary module;
    if (auto described = describeVst3FromFactory (pluginFile, module))
        descriptions.add (new juce::PluginDescription (*described));
    else
        format.findAllTypesForFile (descriptions, pluginFile.getFullPathName());
    if (descriptions.isEmpty())
        return fail ("no VST3 plug-in found in " + pluginFile.getFullPathName());

    // The start-up time runs from here: the factory's createInstance.
    const auto instantiated = HostRender::Clock::now();
    auto plugin = format.createInstanceFromDescription (*descriptions[0], options.rate, options.block, error);
    if (plugin == nullptr)
        return fail ("could not load " + pluginFile.getFullPathName() + ": " + error);

    // The error line must stay the last line, after anything the plug-in
    // prints while it is destroyed.
    auto unloadAndFail = [&plugin] (const juce::String& message)
    {
        plugin.reset();
        return fail (message);
    };

    // A state chunk file set as a host restores one, once the project's
    // bounded reader has taken its text: the framework's hosting code parses
    // it again, recursing once per level and in time out of proportion to
    // some texts. A file the reader refuses is not handed on: as a host does
    // with a project's unreadable plug-in state, the instance keeps the state
    // it has and plays on, and the user is told in one line.
    auto restoreState = [&plugin] (const juce::String& path)
    {
        juce::MemoryBlock state;
        if (! juce::File::getCurrentWorkingDirectory().getChildFile (path).loadFileAsData (state))
            return false;
        if (HostStateEdit::chunkXml (state) == nullptr)
            std::cerr << "torvell-host: warning: state file " << path
                      << " not restored: not a state container, or its XML is damaged, malformed or nested too deeply"
                      << std::endl;
        else
            plugin->setStateInformation (state.getData(), (int) state.getSize());
        return true;
    };

    if (options.stateIn.isNotEmpty() && ! restoreState (options.stateIn))
        return unloadAndFail ("cannot read state file " + options.stateIn);

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    if (options.tab.isNotEmpty() && ! HostStateEdit::loadTab (*plugin, cwd.getChildFile (options.tab), error))
        return unloadAndFail (error);
    if (options.riff.isNotEmpty() && ! HostStateEdit::loadRiff (*plugin, cwd.getChildFile (options.riff), error))
        return unloadAndFail (error);

    for (const auto& set : options.sets)
    {
        auto* found = findParameter (*plugin, set.id);
        if (found == nullptr)
            return unloadAndFail ("no parameter with id " + set.id);
        found->setValueNotifyingHost (set.value);
    }

    // The automation, checked before anything is rendered.
    auto toSample = [&options] (double s) { return juce::int64 (std::llround (s * options.rate)); };
    for (const auto& timed : options.setsAt)
    {
        auto* found = findParameter (*plugin, timed.set.id);
        if (found == nullptr)
            return unloadAndFail ("no parameter with id " + timed.set.id);
        if (toSample (timed.seconds) >= totalFrames)
            return unloadAndFail ("--set-at " + juce::String (timed.seconds) + " s is past the end of the render ("
                                  + juce::String (seconds) + " s)");
        schedule.automation.push_back ({ toSample (timed.seconds), found, timed.set.value });
    }
    std::stable_sort (schedule.automation.begin(), schedule.automation.end(),
                      [] (const auto& a, const auto& b) { return a.sample < b.sample; });

    if (options.restore.isNotEmpty() && ! restoreState (options.restore))
        return unloadAndFail ("cannot read state file " + options.restore);

    // The values as the host holds them now, before any block is rendered.
    int hostParams = 0, midiCcParams = 0;
    for (auto* parameter : plugin->getParameters())
    {
        if (isHiddenParameter (*parameter))
        {
            ++midiCcParams;
            continue;
        }
        if (! parameter->isAutomatable())
            continue;
        ++hostParams;
        if (options.listParams)
            std::cout << parameterId (*parameter) << "\t" << parameter->getName (256) << "\t"
                      << parameter->getDefaultValue() << "\t" << parameter->getCurrentValueAsText() << "\t"
                      << parameter->getValue() << "\n";
    }

    int programs = 0;
    if (options.listPrograms)
        for (const auto& list : readProgramLists (*plugin))
            for (int i = 0; i < list.names.size(); ++i, ++programs)
                std::cout << "program\t" << list.name << "\t" << i << "\t" << list.names[i] << "\n";

    HostPlayHead playHead (options.rate, options.tempo, options.play, options.fromPpq);
    plugin->setPlayHead (&playHead);
    // Prepared as an offline render so that the plug-in ends a running load
    // first, as a project is loaded before a musician presses play; a real-time
    // render then tells the plug-in from its first block on.
    plugin->setNonRealtime (true);
    plugin->prepareToPlay (options.rate, options.block);
    if (options.realtime || editorMode)
        plugin->setNonRealtime (false);

    const int outChannels = plugin->getTotalNumOutputChannels();
    const auto outFile = juce::File::getCurrentWorkingDirectory().getChildFile (options.out);
    // Notes in the schedule: the editor's pictures wait for them to sound.
    const bool notesPlay = std::any_of (schedule.events.begin(), schedule.events.end(),
                                        [] (const auto& e) { return e.message.isNoteOn(); });
    HostRender render (*plugin, playHead, options.block, options.rate, totalFrames, std::move (schedule), instantiated);
    bool restoreOk = false;
    double restoreMs = -1.0;   // --restore-at: how long the restore took
    const std::function<void()> timedRestore = [&]
    {
        const auto start = HostRender::Clock::now();
        restoreOk = restoreState (options.restoreAt);
        restoreMs = std::chrono::duration<double, std::milli> (HostRender::Clock::now() - start).count();
    };
    std::vector<HostEditorSession::Picture> pictures;
    if (editorMode)
    {
        const HostEditorWaits waits { (int) std::lround (options.waitLimitSeconds * 1000.0), options.openGL };
        error = showEditor (*plugin, *display, pictureFolder, steps, render, notesPlay, waits, pictures);
        if (error.isNotEmpty())
        {
            plugin->releaseResources();
            return unloadAndFail (error);
        }
    }
    else if (options.restoreAt.isNotEmpty() && toSample (options.restoreAtSeconds) >= totalFrames)
    {
        plugin->releaseResources();
        return unloadAndFail ("--restore-at " + juce::String (options.restoreAtSeconds)
                              + " s is past the end of the render (" + juce::String (seconds) + " s)");
    }
    else if (options.realtime)
    {
        if (options.restoreAt.isNotEmpty())
        {
            // The message thread restores while the audio thread renders; the
            // render starts right after this is scheduled.
            juce::Timer::callAfterDelay ((int) std::lround (options.restoreAtSeconds * 1000.0), timedRestore);
        }
        render.renderRealtime();
    }
    else
    {
        // Offline, the file is written block by block as the render goes.
        std::unique_ptr<HostWavStream> wav;
        if (options.out.isNotEmpty())
        {
            wav = std::make_unique<HostWavStream> (outFile, options.rate, std::max (1, outChannels));
            if (! wav->isOpen())
            {
                plugin->releaseResources();
                return unloadAndFail ("cannot write " + options.out);
            }
        }
        const HostRender::BlockSink toFile = [&wav] (const juce::AudioBuffer<float>& block, int frames)
        {
            if (wav != nullptr)
                wav->write (block, frames);
        };
        // A restore comes from the message thread, as in a host's export:
        // the render then runs beside the message loop.
        if (options.restoreAt.isNotEmpty())
            render.renderOfflineWithMessageWork (toFile, toSample (options.restoreAtSeconds), timedRestore);
        else
            render.renderOffline (toFile);
        if (wav != nullptr && ! wav->finish())
        {
            plugin->releaseResources();
            return unloadAndFail ("cannot write " + options.out);
        }
    }
    if (options.restoreAt.isNotEmpty() && ! restoreOk)
    {
        plugin->releaseResources();
        return unloadAndFail ("cannot read state file " + options.restoreAt);
    }
    const auto& rendered = render.getRendered();
    const auto& midiOut = render.getMidiOut();

    plugin->releaseResources();

    if (options.stateOut.isNotEmpty())
    {
        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        if (! juce::File::getCurrentWorkingDirectory().getChildFile (options.stateOut).replaceWithData (state.getData(), state.getSize()))
            return unloadAndFail ("cannot write state file " + options.stateOut);
    }
    plugin.reset();
    if (render.getDroppedMidiOut() > 0)
        std::cerr << "torvell-host: warning: " << render.getDroppedMidiOut() << " MIDI out events had no room and were dropped"
                  << std::endl;

    const auto& levels = render.getLevels();

    // A real-time render's file is written once it has ended (never from
    // its audio thread).
    if (options.out.isNotEmpty() && (options.realtime || editorMode) && ! writeWav (outFile, rendered, options.rate))
        return fail ("cannot write " + options.out);
    if (options.midiOut.isNotEmpty()
        && ! writeMidiOut (juce::File::getCurrentWorkingDirectory().getChildFile (options.midiOut), midiOut, options.rate, options.tempo))
        return fail ("cannot write " + options.midiOut);

    auto* result = new juce::DynamicObject();
    result->setProperty ("loaded", true);
    result->setProperty ("plugin", descriptions[0]->name);
    result->setProperty ("params", hostParams);
    result->setProperty ("midi_cc_params", midiCcParams);
    result->setProperty ("out_channels", outChannels);
    result->setProperty ("rate", options.rate);
    result->setProperty ("block", options.block);
    if (editorMode)
    {
        // The render looped: its audio figure is the whole run's peak; the
        // pictures are what it is for.
        juce::Array<juce::var> written;
        for (const auto& picture : pictures)
            written.add (pictureJson (picture));
        result->setProperty ("loop_seconds", seconds);
        result->setProperty ("peak", render.getPeak());
        result->setProperty ("editor_png", pictureFolder.getFullPathName());
        result->setProperty ("settle_interval_ms", HostEditorSession::settleIntervalMs);
        result->setProperty ("settle_timeout_ms", HostEditorSession::settleTimeoutMs);
        result->setProperty ("pictures", written);
    }
    else
    {
        result->setProperty ("frames", (juce::int64) totalFrames);
        result->setProperty ("peak", levels.getPeak());
        result->setProperty ("rms", levels.getRms());
        result->setProperty ("nan_or_inf", levels.getNonFinite());
        result->setProperty ("midi_out_notes", render.getMidiOutNotes());
    }
    result->setProperty ("late_blocks", render.getLateBlocks());
    result->setProperty ("first_sound_ms", render.getFirstSoundMs());
    result->setProperty ("realtime", options.realtime || editorMode);
    if (options.restoreAt.isNotEmpty())
        result->setProperty ("restore_ms", restoreMs);
    if (options.listPrograms)
        result->setProperty ("programs", programs);
    if (options.out.isNotEmpty())
        result->setProperty ("out", outFile.getFullPathName());
    std::cout << juce::JSON::toString (juce::var (result), true) << std::endl;
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    torvellInitX11();

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    HostOptions options;
    juce::String error;
    if (! parseHostOptions (args, options, error))
    {
        std::cerr << "torvell-host: error: " << error << " (see --help)" << std::endl;
        return 2;
    }
    if (options.help)
    {
        std::cout << hostUsage();
        return 0;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    return run (options);
}
