#pragma once

// A parameter list with its riff library in a temporary data root, the
// instrument's riffbox editing the list's riff, and helpers that write riff
// and MIDI files and answer the dialog service.
#include "../riffbox/RiffTestEngine.h"
#include "../ui/PresetUiFixture.h"
#include "riffbox/XRDRiffbox.h"
#include "riffbox/ZnRiffFile.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace riff_files
{
struct RiffFixture : preset_ui::Fixture
{
    RiffFixture()
    {
        list->riffPlayer_ = &box;
        box.setEditedRiff (&list->editedRiff_);
        list->setParameter (R_Sync_Toggle, 0.0f);
        dialogs.deliverSynchronously = true;
    }

    ZnRiff& riff() { return list->editedRiff_; }
    juce::File riffFolder() { return tree.folder ("riff"); }

    /** A riff with two string notes and an FX note, in folder under name. */
    static ZnRiff sampleRiff (const juce::File& folder, const juce::String& name)
    {
        ZnRiff r;
        r.path = folder.getFullPathName();
        r.name = name;
        r.author = "Ana";
        r.category = 5;
        r.measures = 2;
        r.timeSignature = 3;
        r.quantize = 2;
        r.tempo = 97;
        r.key = 4;
        r.type = 1;
        r.chord = "Em7";
        r.rating = 3;
        ZnRiffNote a;
        a.velocity = 100;
        a.offVelocity = 65;
        a.begin = 0;
        a.end = 3;
        a.fret = 5;
        a.string = 0;
        r.stringNotes[0].push_back (a);
        ZnRiffNote b = a;
        b.begin = 6;
        b.end = 7;
        b.fret = 2;
        b.string = 2;
        b.articulation = 2;
        r.stringNotes[2].push_back (b);
        ZnRiffNote fx;
        fx.kind = 1;
        fx.velocity = 90;
        fx.begin = 4;
        fx.end = 4;
        fx.offVelocity = 0;
        fx.articulation = 7;
        fx.string = ZnRiff::fxLane;
        r.fxNotes.push_back (fx);
        return r;
    }

    /** Writes sampleRiff as folder/name.briff; returns its file. */
    juce::File writeRiff (const juce::File& folder, const juce::String& name)
    {
        folder.createDirectory();
        auto r = sampleRiff (folder, name);
        EXPECT_TRUE (ZnRiffFile::saveRiff (r));
        return folder.getChildFile (name + ".briff");
    }

    /** A one-track MIDI file with the given note numbers, one quarter note
        each, one after the other. */
    static juce::File writeMidi (const juce::File& file, std::initializer_list<int> notes)
    {
        juce::MidiMessageSequence track;
        double t = 0;
        for (int n : notes)
        {
            track.addEvent (juce::MidiMessage::noteOn (1, n, (juce::uint8) 100), t);
            track.addEvent (juce::MidiMessage::noteOff (1, n), t + 400);
            t += 480;
        }
        track.updateMatchedPairs();
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (480);
        midi.addTrack (track);
        file.deleteFile();
        juce::FileOutputStream out (file);
        EXPECT_TRUE (midi.writeTo (out));
        return file;
    }

    /** The message texts the dialog service showed, in order. */
    juce::StringArray messages() const
    {
        juce::StringArray out;
        for (const auto& box : preset_ui::boxes (dialogs))
            out.add (box.message);
        return out;
    }

    RiffTestEngine engine;
    int openStrings[ZnRiffbox::numStrings] { 40, 45, 50, 55 };
    XRDRiffbox box { engine, openStrings };
    ScriptedDialogService dialogs;
    ZnDialogService::ScopedOverride scripted { dialogs };
};
} // namespace riff_files
