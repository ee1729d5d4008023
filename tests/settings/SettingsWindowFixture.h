#pragma once

// The settings window as the user reaches it: a recording processor with the
// small demo instrument, its editor on the desktop, and the window opened by
// a click on the header's Settings button. Clicks and drags go through the
// windows as the desktop sends them. The process's "info" settings file is
// put back as it was when a test ends.
#include "editor/EditorFixture.h"
#include "editor/MainPanelFixture.h"
#include "foundation/LocalAppInfo.h"
#include "foundation/ZnProperty.h"
#include "settings/ZnSettingsPanelV1.h"

#include <map>

namespace settings_test
{
using editor_test::clickChild;
using editor_test::sendMouse;
using main_panel_test::SpyProcessor;

inline juce::String product() { return LocalAppInfo::getInstance().getAppName(); }

/** The stored text of an "info" key of the process's settings. */
inline juce::String stored (const juce::String& key) { return ZnProperty::readKey ("info", product(), key).toString(); }

/** Keeps a settings file's bytes and writes them back (or removes the file
    when it did not exist) at the end of the scope. */
struct SettingsFileGuard
{
    explicit SettingsFileGuard (const juce::String& section)
        : file (ZnProperty::settingsFile (LocalAppInfo::getInstance().getZnPath(), section, product())),
          existed (file.existsAsFile())
    {
        if (existed)
            file.loadFileAsData (bytes);
    }
    ~SettingsFileGuard()
    {
        if (existed)
            file.replaceWithData (bytes.getData(), bytes.getSize());
        else
            file.deleteFile();
    }
    juce::File file;
    bool existed;
    juce::MemoryBlock bytes;
};

/** The "info" settings file moved aside for the scope: the store then has
    no file to write to. */
struct MissingInfoFile
{
    MissingInfoFile() : file (ZnProperty::settingsFile (LocalAppInfo::getInstance().getZnPath(), "info", product()))
    {
        moved = file.moveFileTo (aside());
    }
    ~MissingInfoFile()
    {
        if (moved)
            aside().moveFileTo (file);
    }
    juce::File aside() const { return file.getSiblingFile (file.getFileName() + ".aside"); }
    juce::File file;
    bool moved = false;
};

/** Settings read from a settings file of a temporary maker folder holding
    exactly the given keys ("KeyNotFound" for any other key); with
    withFile false there is no file ("FileNotFound"). */
struct TemporarySettings
{
    explicit TemporarySettings (const std::vector<std::pair<juce::String, juce::String>>& entries, bool withFile = true)
    {
        if (withFile)
            TestDataRoot::writeSettings (maker.get(), product(), "info", entries);
    }
    XRDParameterList::SettingsReader reader() const
    {
        const auto folder = maker.path();
        return [folder] (const juce::String& key) { return ZnProperty::readKeyIn (folder, "info", product(), key).toString(); };
    }
    ScopedTempDir maker;
};

/** A mouse press at from, a drag in steps to to, and the release, through
    the window of c (points in c's coordinates when the press comes). The
    pointer moves on the screen, so a drag that moves the window itself
    behaves as a real one. */
inline void dragThroughWindow (juce::Component& c, juce::Point<int> from, juce::Point<int> to)
{
    const auto down = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const auto screenFrom = c.localPointToGlobal (from);
    const auto screenTo = c.localPointToGlobal (to);
    auto at = [&c] (juce::Point<int> screen) { return c.getLocalPoint (nullptr, screen); };
    sendMouse (c, from, {});
    sendMouse (c, from, down);
    for (int step = 1; step <= 4; ++step)
        sendMouse (c, at (screenFrom + (screenTo - screenFrom) * step / 4), down);
    sendMouse (c, at (screenTo), {});
    juce::Thread::sleep (1);
}

/** A click with the control key held, through the window of c. */
inline void controlClick (juce::Component& c, juce::Point<int> local)
{
    // The mouse source takes the keys from the process's modifier state.
    const auto before = juce::ModifierKeys::currentModifiers;
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    editor_test::clickAt (c, local, juce::ModifierKeys::ctrlModifier);
    juce::ModifierKeys::currentModifiers = before;
}

struct SettingsWindowTest : ::testing::Test
{
    void SetUp() override
    {
        SKIP_WITHOUT_DISPLAY();
        processor_test::installSmallInstrument();
        infoGuard = std::make_unique<SettingsFileGuard> ("info");
        instGuard = std::make_unique<SettingsFileGuard> ("inst");
        p = std::make_unique<SpyProcessor>();
        p->waitForLoad();
        p->setNonRealtime (true);
        p->prepareToPlay (44100.0, 512);
        p->parameterList.animationDisabled_ = true;
    }

    void TearDown() override
    {
        editor.reset();
        editor_test::waitForAnimations();   // a fade-out's proxy window must not outlive the display
        UiTest::pumpMessages (20);   // windows are destroyed later
        if (p != nullptr)
            p->waitForLoad();
        p.reset();
        instGuard.reset();
        infoGuard.reset();
    }

    /** The list re-reads its settings, as a list built on these settings would. */
    void readSettings (const TemporarySettings& settings) { list().readSettings (settings.reader()); }

    /** Opens the editor and, by a click on its Settings button, the window. */
    void openWindow()
    {
        if (editor == nullptr)
        {
            editor = editor_test::openEditor (*p);
            ASSERT_NE (editor, nullptr);
            editor_test::showOnDesktop (*editor);
        }
        clickChild (*editor, *editor->settingsButton_);
        ASSERT_NE (window(), nullptr);
        p->log.clear();
    }

    /** Clicks tab i of the open window. */
    void showTab (int i) { clickChild (*window(), *window()->tabs[(size_t) i]); }

    /** A click on a control of the window. */
    void click (juce::Component& c) { clickChild (*window(), c); }

    /** The controller's timer work, as its 100 ms tick runs it. */
    void poll() { p->controller.processGuiUpdate(); }

    ZnSettingsPanelV1* window() const { return editor != nullptr ? editor->settingsPanel_.get() : nullptr; }
    XRDParameterList& list() { return p->parameterList; }

    /** The values sent for id through setParameterFromGUI, in order. */
    std::vector<float> sent (int id) const
    {
        std::vector<float> values;
        for (const auto& e : p->log)
            if (e.kind == 's' && e.id == id)
                values.push_back (e.value);
        return values;
    }
    /** The host gestures (begin, end) seen for id. */
    std::pair<int, int> gestures (int id) const
    {
        std::pair<int, int> n { 0, 0 };
        for (const auto& e : p->log)
        {
            if (e.id == id && e.kind == 'b')
                ++n.first;
            if (e.id == id && e.kind == 'e')
                ++n.second;
        }
        return n;
    }

    editor_test::ScopedEditorRegistration registration;
    std::unique_ptr<SettingsFileGuard> infoGuard, instGuard;
    std::unique_ptr<SpyProcessor> p;
    std::unique_ptr<Qel2AudioProcessorEditor> editor;
};
} // namespace settings_test
