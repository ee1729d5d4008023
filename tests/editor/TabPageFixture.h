#pragma once

#include "EditorFixture.h"
#include "tab/TabTestSupport.h"
#include "ui/ScriptedDialogService.h"

#include "editor/ZnTabPanelV1.h"
#include "foundation/XRDParametersEnum.h"
#include "tab/ZnTabPlayer.h"

#include <map>
#include <memory>
#include <vector>

namespace tabpage
{
/** What a hand-made Guitar Pro 3 song holds. Every track has the same
    measures; a measure of 0 beats is an empty one. */
struct SongSpec
{
    /** Strings per track: 4 is a playable bass track, anything else not. */
    std::vector<int> strings { 4 };
    std::vector<int> beatsPerMeasure { 4, 4, 4, 4 };
    /** Marker names by measure; missing or empty: no marker. */
    std::vector<std::string> markers;
    std::string title = "Song";
};

/** The bytes of a Guitar Pro 3 file: quarter notes on the highest string,
    fret = the beat's index. */
inline std::vector<uint8_t> gp3Bytes (const SongSpec& spec)
{
    tabtest::ByteWriter w;
    w.header ("FICHIER GUITAR PRO v3.00");
    for (int i = 0; i < 8; ++i)
        w.text (i == 0 ? spec.title : "");
    w.i32 (0);                              // notice lines
    w.u8 (0).i32 (120).i32 (0);             // triplet feel, tempo, key
    for (int c = 0; c < 64; ++c)
        w.i32 (33).u8 (100).u8 (64).zeros (4).zeros (2);
    w.i32 ((int) spec.beatsPerMeasure.size()).i32 ((int) spec.strings.size());
    for (size_t m = 0; m < spec.beatsPerMeasure.size(); ++m)
    {
        const bool marker = m < spec.markers.size() && ! spec.markers[m].empty();
        w.u8 ((m == 0 ? 0x03 : 0) | (marker ? 0x20 : 0));
        if (m == 0)
            w.u8 (4).u8 (4);
        if (marker)
            w.text (spec.markers[m]).u8 (255).u8 (0).u8 (0).u8 (0);
    }
    for (const int strings : spec.strings)
    {
        w.u8 (0).fixed ("Bass", 41).i32 (strings);
        for (int s = 0; s < 7; ++s)
            w.i32 (s < strings ? 43 - 5 * s : 0);
        w.i32 (1).i32 (1).i32 (2).i32 (24).i32 (0).u8 (255).u8 (0).u8 (0).u8 (0);
    }
    for (const int beats : spec.beatsPerMeasure)
        for (size_t t = 0; t < spec.strings.size(); ++t)
        {
            w.i32 (beats);
            for (int b = 0; b < beats; ++b)
                w.u8 (0).u8 (0).u8 (0x40).u8 (0x20).u8 (0).u8 (b);
        }
    return w.bytes;
}

/** Writes the song as dir/name (the extension picks the reader). */
inline juce::File writeSong (const juce::File& dir, const juce::String& name, const SongSpec& spec)
{
    const auto bytes = gp3Bytes (spec);
    auto file = dir.getChildFile (name);
    file.replaceWithData (bytes.data(), bytes.size());
    return file;
}

/** Counts the gestures the processor reports to the host, by parameter index. */
struct GestureCounter : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++begins[index]; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ++ends[index]; }
    std::map<int, int> begins, ends;
};

/** An editor shown on its tab page, dialogs answered by a script, the
    "TabPath" setting restored when the test ends. */
struct TabPage : editor_test::EditorTest
{
    void SetUp() override
    {
        EditorTest::SetUp();
        if (IsSkipped())
            return;
        settings.set ("info", ZnTabPanelV1::tabPathKey, tabPathSetting());
        open();
        editor->showPage (Qel2AudioProcessorEditor::Page::tab);
        editor_test::waitForAnimations();
        page = editor->tabPanel_.get();
        ASSERT_NE (page, nullptr);
        ASSERT_TRUE (page->isVisible());
    }

    void TearDown() override
    {
        page = nullptr;
        EditorTest::TearDown();
    }

    ZnTabPlayer& player() { return *p->parameterList.tabPlayer_; }
    float param (int id) { return p->parameterList.getParameter (id); }

    /** Renders blocks as the host does (the queue is drained at each end). */
    void render (int blocks = 1)
    {
        for (int b = 0; b < blocks; ++b)
        {
            juce::MidiBuffer midi;
            processor_test::renderBlock (*p, midi);
        }
    }

    /** The controller's poll, then the change messages it sent. */
    void pollAndPump()
    {
        poll();
        UiTest::pumpMessages (30);
    }

    /** A left click on a control of the page, through the editor's window. */
    void click (juce::Component& control) { editor_test::clickChild (*editor, control); }

    /** Loads file through the Load button and the scripted chooser. */
    void loadThroughButton (const juce::File& file)
    {
        dialogs.files.push_back (file);
        click (page->loadButton);
        UiTest::pumpUntil ([this] { return dialogs.files.empty(); });
        UiTest::pumpMessages (30);
    }

    /** Writes and loads a song, then lets the page and the player settle. */
    void loadSong (const SongSpec& spec, const juce::String& name = "song.gp3")
    {
        const auto file = writeSong (dir.get(), name, spec);
        loadThroughButton (file);
        render();
        pollAndPump();
    }

    /** Restores a state of this processor that names file as its tab. */
    void restoreStateWith (const juce::File& file)
    {
        const auto kept = p->parameterList.tabPath();
        p->parameterList.setTabPath (file.getFullPathName());
        juce::MemoryBlock state;
        p->getStateInformation (state);
        p->parameterList.setTabPath (kept);
        p->setStateInformation (state.getData(), (int) state.getSize());
    }

    /** Loads a global preset file that names file as its tab. */
    void loadPresetWith (const juce::File& file)
    {
        const auto kept = p->parameterList.tabPath();
        p->parameterList.setTabPath (file.getFullPathName());
        const auto preset = dir.get().getChildFile ("preset.qelstate");
        p->saveStateToFile (preset.getFullPathName());
        p->parameterList.setTabPath (kept);
        ASSERT_TRUE (p->loadStateFromFile (preset.getFullPathName()));
    }

    static juce::String tabPathSetting()
    {
        return ZnProperty::readKey ("info", processor_test::product(), ZnTabPanelV1::tabPathKey).toString();
    }

    int cursorMeasure() { return player().getCursor().measure; }

    ScriptedDialogService dialogs;
    ZnDialogService::ScopedOverride dialogScope { dialogs };
    processor_test::SettingsGuard settings;
    ScopedTempDir dir;
    ZnTabPanelV1* page = nullptr;
};
} // namespace tabpage
