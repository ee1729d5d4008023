#pragma once

#include "TestSupport.h"
#include "foundation/LocalAppInfo.h"
#include "foundation/ZnProperty.h"
#include "presets/ZnPresetManager.h"

#include <juce_events/juce_events.h>

namespace juce
{
// The framework's per-message dispatch on Linux.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

/** Records a library's messages; deliver() runs the pending ones. */
struct MessageRecorder : juce::ActionListener
{
    explicit MessageRecorder (juce::ActionBroadcaster& b) : broadcaster (b) { broadcaster.addActionListener (this); }
    ~MessageRecorder() override { broadcaster.removeActionListener (this); }

    void actionListenerCallback (const juce::String& message) override { got.add (message); }

    /** The messages delivered since the last call. */
    juce::StringArray deliver()
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
        auto result = got;
        got.clear();
        return result;
    }

    juce::ActionBroadcaster& broadcaster;
    juce::StringArray got;
};

/** A data root of its own with an info settings file, and helpers to put
    preset files into it. */
struct PresetTree
{
    PresetTree() : info (dir.path())
    {
        maker().createDirectory();
        TestDataRoot::writeSettings (maker(), "QEL", "info", { { "Language", "English" } });
    }

    juce::File maker() const { return dir.get().getChildFile ("Olvar Sound"); }
    juce::File folder (const juce::String& relative) const { return dir.get().getChildFile (relative); }

    /** Writes an effect-preset-like file with root attributes attributes. */
    static juce::File write (const juce::File& file, const juce::String& attributes = "Author=\"A\" Category=\"Rock\" Rating=\"0\"",
                             const juce::String& root = "Compressor")
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<" + root + " " + attributes + "/>\r\n");
        return file;
    }

    juce::String readSetting (const juce::String& key) const
    {
        return ZnProperty::readKeyIn (maker().getFullPathName(), "info", "QEL", key).toString();
    }

    void setSetting (const juce::String& key, const juce::String& value) const
    {
        ZnProperty::setKeyIn (maker().getFullPathName(), "info", "QEL", key, value);
    }

    ScopedTempDir dir;
    LocalAppInfo info;
};
