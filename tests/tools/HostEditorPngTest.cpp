// torvell-host --editor-png through the built bundle: the editor shown in a
// window on a virtual screen of the test's own, reached by XTest clicks and
// grabbed from the screen while the audio runs in real time.
#include "TestSupport.h"
#include "e2e/HostDataRoot.h"
#include "tools/ScopedXvfb.h"
#include "ui/UiTestSupport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

namespace
{
constexpr int editorWidth = 1250, editorHeight = 580;
/** The main page's peak meter in editor pixels: the page sits at y 290,
    the meter's two 12-pixel channels at x 1183 and 1201, 97 high. */
const juce::Rectangle<int> meterChannels[] = { { 1183, 325, 12, 97 }, { 1201, 325, 12, 97 } };

/** The picture of the JSON's "pictures" list with that name, void if none. */
juce::var picture (const juce::var& json, const juce::String& name)
{
    if (auto* list = json["pictures"].getArray())
        for (const auto& p : *list)
            if (p["name"].toString() == name)
                return p;
    return {};
}

/** Pixels of area where a and b differ by more than tolerance in a channel. */
int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area, int tolerance = 40)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            if (std::abs (p.getRed() - q.getRed()) > tolerance || std::abs (p.getGreen() - q.getGreen()) > tolerance
                || std::abs (p.getBlue() - q.getBlue()) > tolerance)
                ++count;
        }
    return count;
}

/** Writes track as a MIDI file of 960 ticks a quarter (at the default
    120 BPM, 1920 ticks a second). */
bool writeTrack (const juce::File& file, const juce::MidiMessageSequence& track)
{
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (960);
    midi.addTrack (track);
    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && midi.writeTo (stream);
}

/** A MIDI file of notes 40 to 42 (the small demo instrument's), one every
    0.2 s and each held 0.18 s, for seconds: a new pluck every 0.2 s, always
    loud. (Held into the next one, each note would be played legato on the
    same string, without an attack of its own, and the line would sound only
    at its first note.) */
bool writeBusyLine (const juce::File& file, double seconds)
{
    juce::MidiMessageSequence track;
    int n = 0;
    for (double t = 0.0; t + 0.18 <= seconds; t += 0.2, ++n)
    {
        track.addEvent (juce::MidiMessage::noteOn (1, 40 + n % 3, (juce::uint8) 110), t * 2.0 * 960.0);
        track.addEvent (juce::MidiMessage::noteOff (1, 40 + n % 3), (t + 0.18) * 2.0 * 960.0);
    }
    return writeTrack (file, track);
}

/** A MIDI file of one note 40 held 0.5 s at the start of every 2 s, for
    seconds: mostly rests. */
bool writeSparseLine (const juce::File& file, double seconds)
{
    juce::MidiMessageSequence track;
    for (double t = 0.0; t + 0.5 <= seconds; t += 2.0)
    {
        track.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 110), t * 2.0 * 960.0);
        track.addEvent (juce::MidiMessage::noteOff (1, 40), (t + 0.5) * 2.0 * 960.0);
    }
    return writeTrack (file, track);
}

/** Adds the factory presets to root as an installation has them, so that
    the plug-in starts from the "Default" preset, as make demo's does. */
bool addFactoryPresets (const HostDataRoot& root)
{
    return runCommand ({ TORVELL_FACTORY_PRESETS_PATH, root.dir.path() }).exitCode == 0;
}

/** Runs torvell-host on the built bundle in root with the extra arguments,
    on a screen of its own; the JSON of its last line (void when none). */
juce::var runOnOwnScreen (const ScopedXvfb& screen, const HostDataRoot& root, const juce::StringArray& extra,
                          CommandResult& result)
{
    auto args = screen.envPrefix();
    args.addArray ({ TORVELL_HOST_PATH, TORVELL_VST3_PATH, "--data-root", root.dir.path() });
    args.addArray (extra);
    result = runCommand (args, HostDataRoot::defaultTimeoutMs);
    return juce::JSON::parse (result.lastLine());
}

/** A root with the full demo instrument (notes 40 to 42), the factory
    presets and 2 s of busy MIDI in busy.mid. */
struct BusyRoot
{
    HostDataRoot root { DemoInstrument::full, HostDataRoot::defaultTimeoutMs, { 40, 41, 42 } };
    juce::File midi = root.file ("busy.mid");
    bool ok = root.ok && addFactoryPresets (root) && writeBusyLine (midi, 2.0);
};
} // namespace

// Without MIDI the editor opens on the main page: main.png is the whole
// editor, settled, as the golden image; the Settings button's click opens a
// second top-level window, grabbed beside the editor. The picture folder is
// created, parents included. Without notes playing nothing on the screen
// moves for long: every picture is written settled, however long a loaded
// machine takes to draw its page.
TEST (HostEditorPng, WritesTheMainPageAndTheSettingsWindow)
{
    REQUIRE_SCREEN (screen);
    HostDataRoot root;
    ASSERT_TRUE (root.ok);
    ASSERT_TRUE (addFactoryPresets (root));
    const auto folder = root.file ("pictures/editor");
    CommandResult result;
    const auto json = runOnOwnScreen (screen, root, { "--editor-png", folder.getFullPathName() }, result);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    ASSERT_TRUE (json.isObject()) << result.output;
    EXPECT_EQ ((int) json["settle_interval_ms"], 200);
    EXPECT_GT ((int) json["settle_timeout_ms"], 0);
    ASSERT_NE (json["pictures"].getArray(), nullptr) << result.output;
    for (const auto& p : *json["pictures"].getArray())
        EXPECT_TRUE ((bool) p["settled"]) << p["name"].toString();

    const auto main = picture (json, "main");
    ASSERT_TRUE (main.isObject()) << result.output;
    EXPECT_EQ (main["window"].toString(), "editor");
    // Settled: two grabs a settle interval apart were equal and drawn, and
    // only then was the picture written; how long that took is the JSON's
    // "settle_ms", a loaded machine's time rather than a property to bound.
    EXPECT_TRUE ((bool) main["settled"]) << "the editor without audio comes to rest";
    EXPECT_EQ (main["file"].toString(), folder.getChildFile ("main.png").getFullPathName());
    const auto image = juce::ImageFileFormat::loadFrom (folder.getChildFile ("main.png"));
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), editorWidth);
    EXPECT_EQ (image.getHeight(), editorHeight);
    EXPECT_TRUE (UiTest::matchesGolden (image, "host-editor-main"));

    // After the click: the editor again and one more window of the plug-in.
    const auto settingsEditor = picture (json, "settings");
    const auto settingsWindow = picture (json, "settings-window1");
    ASSERT_TRUE (settingsEditor.isObject()) << result.output;
    ASSERT_TRUE (settingsWindow.isObject()) << "the Settings click opened no window: " << result.output;
    EXPECT_FALSE (picture (json, "settings-window2").isObject()) << result.output;
    EXPECT_NE (settingsWindow["window"].toString(), "editor");
    const auto second = juce::ImageFileFormat::loadFrom (folder.getChildFile ("settings-window1.png"));
    ASSERT_TRUE (second.isValid());
    EXPECT_EQ (second.getWidth(), (int) settingsWindow["width"]);
    EXPECT_EQ (second.getHeight(), (int) settingsWindow["height"]);
    EXPECT_GT (second.getWidth() * second.getHeight(), 100 * 100);

    // A click on each tab of the settings window: the editor with the window
    // over it, and the window alone, which differs from page to page.
    juce::Array<juce::Image> pages;
    for (auto* name : { "settings-system", "settings-midi", "settings-sample", "settings-riffbox", "settings-display",
                        "settings-about" })
    {
        SCOPED_TRACE (name);
        EXPECT_TRUE (picture (json, name).isObject()) << result.output;
        const auto windowPicture = picture (json, juce::String (name) + "-window1");
        ASSERT_TRUE (windowPicture.isObject()) << result.output;
        EXPECT_EQ (windowPicture["window"].toString(), settingsWindow["window"].toString());
        const auto page = juce::ImageFileFormat::loadFrom (folder.getChildFile (juce::String (name) + "-window1.png"));
        ASSERT_TRUE (page.isValid());
        auto differs = [&page] (const juce::Image& other)
        {
            if (other.getBounds() != page.getBounds())
                return true;
            for (int y = 0; y < page.getHeight(); y += 2)
                for (int x = 0; x < page.getWidth(); x += 2)
                    if (page.getPixelAt (x, y) != other.getPixelAt (x, y))
                        return true;
            return false;
        };
        for (const auto& other : pages)
            EXPECT_TRUE (differs (other)) << "the tab click showed no other page";
        pages.add (page);
    }
}

// One run reaches every window the editor opens by a click:
// - the header's preset bar: its name opens the global preset browser with
//   the factory presets, the whole 1320-pixel body on the screen, its save
//   button the global save dialog; the equaliser's bar on the effects page
//   opens the effect browser and save dialog;
// - the riff page (the Riffbox button): the Draw tool, a click on an empty
//   cell of a string and the bend button open the bend editor as a window of
//   its own; riff-bend.png then shows the new note and the Draw tool lit
//   where riff.png shows the empty cell and the Select tool;
//   the dice button opens the dice window; after a click on the map, Ctrl+O
//   and Ctrl+Shift+S typed through XTest open the riff browser and the riff
//   save window (a shortcut never delivered fails the run);
// - the header's Editor button opens the sample editor's window.
// Each window the step names is saved alone.
TEST (HostEditorPng, WindowsOpenedByClicks)
{
    REQUIRE_SCREEN (screen);
    HostDataRoot root;
    ASSERT_TRUE (root.ok && addFactoryPresets (root));
    const auto folder = root.file ("pictures/editor");
    CommandResult result;
    const auto json = runOnOwnScreen (screen, root, { "--editor-png", folder.getFullPathName() }, result);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    auto load = [&folder] (const juce::String& name) { return juce::ImageFileFormat::loadFrom (folder.getChildFile (name + ".png")); };

    struct Case { const char* name; int width, height; };
    for (const auto& c : { Case { "preset-browser", 1320, 420 }, Case { "preset-save-global", 520, 342 },
                           Case { "preset-browser-fx", 1000, 420 }, Case { "preset-save-fx", 520, 316 },
                           Case { "riff-dice", 205, 307 }, Case { "riff-browser", 1220, 420 },
                           Case { "riff-save", 520, 406 } })
    {
        const auto shown = picture (json, c.name);
        ASSERT_TRUE (shown.isObject()) << c.name << ": " << result.output;
        EXPECT_FALSE (picture (json, juce::String (c.name) + "-window1").isObject());
        const auto image = load (c.name);
        ASSERT_TRUE (image.isValid()) << c.name;
        EXPECT_EQ (image.getWidth(), c.width) << c.name;
        EXPECT_EQ (image.getHeight(), c.height) << c.name;
    }

    EXPECT_TRUE (picture (json, "sample-editor").isObject()) << result.output;
    EXPECT_FALSE (picture (json, "sample-editor-window1").isObject());
    const auto sampleEditor = load ("sample-editor");
    ASSERT_TRUE (sampleEditor.isValid()) << result.output;
    EXPECT_GE (sampleEditor.getWidth(), 916);
    EXPECT_GE (sampleEditor.getHeight(), 792);

    ASSERT_TRUE (picture (json, "riff").isObject()) << result.output;
    const auto page = load ("riff");
    ASSERT_TRUE (page.isValid());
    EXPECT_EQ (page.getWidth(), editorWidth);
    const auto drawn = load ("riff-bend");
    ASSERT_TRUE (drawn.isValid()) << result.output;
    ASSERT_EQ (drawn.getBounds(), page.getBounds());
    // In editor pixels (page at y 290, map at (87, 339)): the Draw tool's
    // button, and the cell of step 9 on the lowest string's bars.
    const juce::Rectangle<int> drawButton (321, 290 + 255, 26, 26), cell (87 + 34 * 9, 339 + 99, 34, 12);
    EXPECT_GT (differingPixels (drawn, page, drawButton), 20) << "the Draw tool is not lit";
    EXPECT_GT (differingPixels (drawn, page, cell), 34 * 12 / 2) << "no note drawn in the empty cell";
    ASSERT_TRUE (picture (json, "riff-bend-window1").isObject()) << "the bend editor did not open: " << result.output;
    const auto bend = load ("riff-bend-window1");
    EXPECT_EQ (bend.getWidth(), 390);
    EXPECT_EQ (bend.getHeight(), 192);
}

// The tab page of a state restored with --tab ("Demo v5.gp5"): after Follow
// host is switched off and Next measure clicked three times, the view shows
// the restored song with the player's beat highlighted and scrolled into
// view. A view that shows no song, another song, or the first measure still
// highlighted differs from the golden view by far more than the tolerance.
TEST (HostEditorPng, TabPageShowsTheRestoredTabAndFollowsNextMeasure)
{
    const auto tab = guitarProFixtures().getChildFile ("Demo v5.gp5");
    if (! tab.existsAsFile())
        GTEST_SKIP() << "no tab at " << tab.getFullPathName();
    REQUIRE_SCREEN (screen);
    HostDataRoot root;
    ASSERT_TRUE (root.ok && addFactoryPresets (root));
    const auto folder = root.file ("pictures/editor");
    CommandResult result;
    const auto json = runOnOwnScreen (screen, root, { "--editor-png", folder.getFullPathName(), "--tab",
                                                      tab.getFullPathName() }, result);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    ASSERT_TRUE (picture (json, "tab").isObject()) << result.output;
    const auto image = juce::ImageFileFormat::loadFrom (folder.getChildFile ("tab.png"));
    ASSERT_TRUE (image.isValid());
    ASSERT_EQ (image.getWidth(), editorWidth);
    // The viewer in editor pixels: page at y 290, viewer at (97, 63) of it.
    const juce::Rectangle<int> viewer (97, 290 + 63, 1050, 171);
    EXPECT_TRUE (UiTest::matchesGolden (image.getClippedImage (viewer), "host-editor-tab-view"));
}

// With MIDI playing in a loop the grabbed meter shows a level where the
// silent editor's (the golden image's) shows its unlit track: the audio
// really ran through the plug-in while the editor was on the screen.
TEST (HostEditorPng, MeterShowsTheLevelOfTheMidiPlaying)
{
    REQUIRE_SCREEN (screen);
    BusyRoot busy;
    ASSERT_TRUE (busy.ok);
    auto& root = busy.root;
    const auto& midi = busy.midi;
    const auto folder = root.file ("pictures");
    CommandResult result;
    const auto json = runOnOwnScreen (screen, root,
                                      { "--editor-png", folder.getFullPathName(), "--midi", midi.getFullPathName(),
                                        "--seconds", "2", "--pictures", "main" },
                                      result);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    ASSERT_TRUE (json.isObject()) << result.output;
    EXPECT_GT ((double) json["peak"], 0.01);

    const auto image = juce::ImageFileFormat::loadFrom (folder.getChildFile ("main.png"));
    const auto silent = juce::ImageFileFormat::loadFrom (
        juce::File (TORVELL_SOURCE_DIR).getChildFile ("tests/ui/golden/host-editor-main.png"));
    ASSERT_TRUE (image.isValid());
    ASSERT_TRUE (silent.isValid());
    ASSERT_EQ (image.getBounds(), silent.getBounds());
    for (const auto& channel : meterChannels)
        EXPECT_GE (differingPixels (image, silent, channel), channel.getWidth() * 3)
            << "no level in the meter channel at x " << channel.getX();
}

// A line that rests three quarters of the time: every picture is still
// grabbed while the note sounds (the JSON says so for each), so the main
// page's meter shows its level rather than the rest. The run grabs only
// the pictures --pictures names.
TEST (HostEditorPng, PicturesOfALineWithRestsAreGrabbedWhileItSounds)
{
    REQUIRE_SCREEN (screen);
    HostDataRoot root { DemoInstrument::full, HostDataRoot::defaultTimeoutMs, { 40, 41, 42 } };
    const auto midi = root.file ("sparse.mid");
    ASSERT_TRUE (root.ok && addFactoryPresets (root) && writeSparseLine (midi, 2.0));
    const auto folder = root.file ("pictures");
    CommandResult result;
    const auto json = runOnOwnScreen (
        screen, root, { "--editor-png", folder.getFullPathName(), "--midi", midi.getFullPathName(), "--seconds", "2",
                          "--pictures", "main,fx-eq,channel-eq" }, result);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    auto* pictures = json["pictures"].getArray();
    ASSERT_NE (pictures, nullptr) << result.output;
    juce::StringArray names;
    for (const auto& p : *pictures)
    {
        names.add (p["name"].toString());
        EXPECT_TRUE ((bool) p["sounding"]) << p["name"].toString();
    }
    EXPECT_EQ (names, juce::StringArray ({ "main", "fx-eq", "channel-eq", "channel-eq-window1" }))
        << "only the named steps' pictures";

    const auto image = juce::ImageFileFormat::loadFrom (folder.getChildFile ("main.png"));
    const auto silent = juce::ImageFileFormat::loadFrom (
        juce::File (TORVELL_SOURCE_DIR).getChildFile ("tests/ui/golden/host-editor-main.png"));
    ASSERT_TRUE (image.isValid() && silent.isValid());
    ASSERT_EQ (image.getBounds(), silent.getBounds());
    for (const auto& channel : meterChannels)
        EXPECT_GE (differingPixels (image, silent, channel), channel.getWidth() * 3)
            << "no level in the meter channel at x " << channel.getX();
}

// While the MIDI plays, the effects page's equaliser draws its spectrum with
// OpenGL: the spectrum area of fx-eq.png differs from the same page grabbed
// with "GLEnabled" off, and the channel equaliser's window gets its frame.
// torvell-host writes each of these pictures once the spectrum's area has
// shown new OpenGL frames while the audio sounds, however slow the renderer
// (told --opengl off, for the run without OpenGL, it waits for none): one
// run with OpenGL must show the spectrum.
// Each run also grabs fx-eq-nogl.png from a new editor with OpenGL switched
// off on the Display page, and leaves the setting as it found it.
TEST (HostEditorPng, TheEqualiserSpectrumIsDrawnWithOpenGL)
{
    REQUIRE_SCREEN (screen);
    BusyRoot busy;
    ASSERT_TRUE (busy.ok);
    auto& root = busy.root;
    const auto& midi = busy.midi;
    auto grab = [&] (int gl)
    {
        SCOPED_TRACE (gl ? "GL on" : "GL off");
        root.set ("GLEnabled", gl ? "true" : "false");
        const auto folder = root.file (gl ? "gl" : "nogl");
        CommandResult result;
        const auto json = runOnOwnScreen (
            screen, root, { "--editor-png", folder.getFullPathName(), "--midi", midi.getFullPathName(), "--seconds", "2",
                          "--pictures", "fx-eq,channel-eq,fx-eq-nogl", "--opengl", gl ? "on" : "off" }, result);
        EXPECT_EQ (result.exitCode, 0) << result.output;
        EXPECT_TRUE (picture (json, "fx-eq").isObject()) << result.output;
        // With OpenGL the pictures come from a new frame of its views; without
        // it there is none to wait for.
        for (const char* name : { "fx-eq", "channel-eq-window1" })
            EXPECT_EQ ((bool) picture (json, name)["live_frame"], gl == 1) << name << ": " << result.output;
        // The Display page switches OpenGL off for a new editor's effects
        // page, and back to what it was after the picture.
        const auto withoutGL = picture (json, "fx-eq-nogl");
        EXPECT_TRUE (withoutGL.isObject()) << result.output;
        EXPECT_EQ ((int) withoutGL["width"], editorWidth);
        EXPECT_EQ (ZnProperty::readKeyIn (root.maker().getFullPathName(), "info", "QEL", "GLEnabled").toString(),
                   gl ? "true" : "false");
        const auto window = picture (json, "channel-eq-window1");
        EXPECT_TRUE (window.isObject()) << "the MS button opened no window: " << result.output;
        if (window.isObject())
        {
            EXPECT_EQ ((int) window["width"], gl ? 1089 : 1087);
        }
        return juce::ImageFileFormat::loadFrom (folder.getChildFile ("fx-eq.png"));
    };
    // The spectrum area in editor pixels: page at (0, 290), view at (1, 1).
    // The low notes fill only its left part; a spectrum that does not show
    // leaves the two pictures alike there.
    const juce::Rectangle<int> spectrum (130, 339, 1002, 187);
    const auto withoutGL = grab (0);
    ASSERT_TRUE (withoutGL.isValid());
    const auto withGL = grab (1);
    ASSERT_TRUE (withGL.isValid());
    EXPECT_GT (differingPixels (withGL, withoutGL, spectrum, 8), 100) << "OpenGL drew no spectrum";
}

// The compressor's histories and the delay's echo fans are drawn with
// OpenGL while the bass line plays: their areas in fx-comp.png and
// fx-delay.png differ from the same pages grabbed with "GLEnabled" off
// (where only the backgrounds show); the reverb page is grabbed too. As
// above, one run with OpenGL must show them: the pictures wait for new
// frames in the history's area and in the left fan's part that fills last.
TEST (HostEditorPng, TheCompressorHistoryAndDelayEchoesAreDrawnWithOpenGL)
{
    REQUIRE_SCREEN (screen);
    BusyRoot busy;
    ASSERT_TRUE (busy.ok);
    auto& root = busy.root;
    const auto& midi = busy.midi;
    struct Pictures { juce::Image comp, delay; };
    auto grab = [&] (int gl)
    {
        SCOPED_TRACE (gl ? "GL on" : "GL off");
        root.set ("GLEnabled", gl ? "true" : "false");
        const auto folder = root.file (gl ? "gl" : "nogl");
        CommandResult result;
        const auto json = runOnOwnScreen (
            screen, root, { "--editor-png", folder.getFullPathName(), "--midi", midi.getFullPathName(), "--seconds", "2",
                          "--pictures", "fx-comp,fx-delay,fx-reverb,fx-comp-nogl,fx-delay-nogl", "--opengl",
                          gl ? "on" : "off" }, result);
        EXPECT_EQ (result.exitCode, 0) << result.output;
        for (const char* name : { "fx-comp", "fx-delay", "fx-reverb" })
            EXPECT_TRUE (picture (json, name).isObject()) << name << ": " << result.output;
        // A run that starts with OpenGL on also grabs both views of a new editor without it.
        if (gl)
        {
            for (const char* name : { "fx-comp-nogl", "fx-delay-nogl" })
                EXPECT_TRUE (picture (json, name).isObject()) << name << ": " << result.output;
        }
        return Pictures { juce::ImageFileFormat::loadFrom (folder.getChildFile ("fx-comp.png")),
                          juce::ImageFileFormat::loadFrom (folder.getChildFile ("fx-delay.png")) };
    };
    // In editor pixels (view at (1, 291)): the history area, and the part of
    // the left echo fan left of the instance editor, below its centre.
    const juce::Rectangle<int> history (317, 339, 662, 187);
    const juce::Rectangle<int> leftFan (328 - 200, 291 + 26 + 10, 200 - 48, 150);
    const auto withoutGL = grab (0);
    ASSERT_TRUE (withoutGL.comp.isValid() && withoutGL.delay.isValid());
    const auto withGL = grab (1);
    ASSERT_TRUE (withGL.comp.isValid() && withGL.delay.isValid());
    EXPECT_GT (differingPixels (withGL.comp, withoutGL.comp, history, 8), 100) << "OpenGL drew no compressor history";
    EXPECT_GT (differingPixels (withGL.delay, withoutGL.delay, leftFan, 8), 100) << "OpenGL drew no echo fan";
}

// A picture waits for the state it shows as long as the machine takes, up
// to --wait-limit; a state that never comes then fails the run with a line
// that names the picture and what it lacked, and the picture is not
// written. A note the instrument has no sound for never sounds; an editor
// that draws without OpenGL, while the host waits for OpenGL frames, never
// shows one.
TEST (HostEditorPng, AStateThatNeverComesFailsTheRunNamingIt)
{
    REQUIRE_SCREEN (screen);
    BusyRoot busy;
    ASSERT_TRUE (busy.ok);
    struct Case
    {
        const char* name;
        const char* glEnabled;
        juce::StringArray extra;
        const char* picture;
        const char* missing;
    };
    const Case cases[] = {
        { "a note without a sound", "true", { "--note", "0:100:110:0.5", "--seconds", "1" }, "main",
          "the output did not sound" },
        { "an editor without OpenGL", "false", { "--midi", busy.midi.getFullPathName(), "--seconds", "2" }, "fx-eq",
          "no OpenGL window showed the view" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        busy.root.set ("GLEnabled", c.glEnabled);
        const auto folder = busy.root.file (juce::String ("pictures-") + c.picture);
        auto extra = c.extra;
        extra.addArray ({ "--editor-png", folder.getFullPathName(), "--pictures", c.picture, "--wait-limit", "20" });
        CommandResult result;
        runOnOwnScreen (screen, busy.root, extra, result);
        EXPECT_NE (result.exitCode, 0) << result.output;
        const auto line = result.lastLine();
        EXPECT_TRUE (line.startsWith ("torvell-host: error: ")) << result.output;
        EXPECT_TRUE (line.contains ("(" + juce::String (c.picture) + "): within 20 s")) << result.output;
        EXPECT_TRUE (line.contains (c.missing)) << result.output;
        EXPECT_FALSE (folder.getChildFile (juce::String (c.picture) + ".png").exists());
    }
}

// Bad input stops the host before it loads anything, with one line that
// says why: a file where the folder should be, no display, a picture that
// no step takes, no time to wait, OpenGL neither on nor off.
TEST (HostEditorPng, RefusesAFileAsFolderAndAMissingDisplay)
{
    ScopedTempDir dir;
    const auto file = dir.get().getChildFile ("taken");
    ASSERT_TRUE (file.replaceWithText ("not a folder"));
    const auto fresh = dir.get().getChildFile ("fresh");

    struct Case
    {
        const char* name;
        juce::StringArray prefix;   // before the host
        juce::File folder;
        const char* error;
        juce::StringArray extra {};   // after the folder
    };
    const Case cases[] = {
        { "a file as folder", {}, file, "is a file, not a folder" },
        { "no display", { "env", "-u", "DISPLAY" }, fresh, "no X display" },
        { "an empty display", { "env", "DISPLAY=" }, fresh, "no X display" },
        { "an unknown picture", {}, fresh, "no picture named fx-eq-window1", { "--pictures", "main,fx-eq-window1" } },
        { "no time to wait", {}, fresh, "wait limit out of range", { "--wait-limit", "0" } },
        { "OpenGL neither on nor off", {}, fresh, "--opengl takes on or off", { "--opengl", "yes" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto args = c.prefix;
        args.addArray ({ TORVELL_HOST_PATH, TORVELL_VST3_PATH, "--data-root", dir.path(), "--editor-png",
                         c.folder.getFullPathName() });
        args.addArray (c.extra);
        const auto result = runCommand (args, 60000);
        EXPECT_NE (result.exitCode, 0);
        EXPECT_TRUE (result.lastLine().startsWith ("torvell-host: error:")) << result.output;
        EXPECT_TRUE (result.lastLine().contains (c.error)) << result.output;
    }
    EXPECT_TRUE (file.existsAsFile()) << "the file is left as it was";
    EXPECT_EQ (file.loadFileAsString(), "not a folder");
    EXPECT_FALSE (fresh.exists()) << "no folder is made for a run that cannot show the editor";
}
