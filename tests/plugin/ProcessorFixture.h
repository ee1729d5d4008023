#pragma once

// A processor in the test process's data root, with the small demo
// instrument written once per process into the instrument folder.
#include "TestSupport.h"
#include "realtime/RealTimeDetector.h"
#include "engine/ZnSamplePool.h"
#include "foundation/LocalAppInfo.h"
#include "plugin/PluginProcessor.h"
#include "foundation/ZnProperty.h"
#include "plugin/ZnSettingValues.h"
#include "tools/demo-instrument/DemoInstrumentWriter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace processor_test
{
inline juce::String product() { return LocalAppInfo::getInstance().getAppName(); }

inline void setInfo (const juce::String& key, const juce::String& value) { ZnProperty::setKey ("info", product(), key, value); }

/** Writes the small demo instrument (main database and one complement)
    into the instrument folder of the process root, once, and sets the
    settings that match it. */
inline juce::File installSmallInstrument()
{
    static const juce::File folder = []
    {
        TestDataRoot::processRoot();
        const juce::File dir (ZnSettingValues::instDir());
        DemoInstrumentWriter::Options options;
        options.small = true;
        options.complements = 1;
        DemoInstrumentWriter writer (options);
        const auto error = writer.write (dir);
        EXPECT_TRUE (error.isEmpty()) << error;
        setInfo ("NumComs", "1");
        setInfo ("HasCmInst", "0");
        setInfo ("midiOut", "true");
        return dir;
    }();
    return folder;
}

/** Renders one block of `frames` frames with `midi`; returns the peak.
    The processBlock call runs in an audio span of the real-time detector;
    unless the processor renders offline (where a bounded wait is allowed)
    or the caller plants a violation on purpose (expectClean false), the
    block must not allocate, lock, sleep or do I/O. midi gets the room the
    VST3 wrapper reserves for the host's buffer. */
inline float renderBlock (Qel2AudioProcessor& p, juce::MidiBuffer& midi, int frames = 512, bool expectClean = true)
{
    juce::AudioBuffer<float> buffer (2, frames);
    buffer.clear();
    midi.ensureSize (2048);
    const int before = realtime_check::report().count;
    {
        const realtime_check::AudioSpan span;
        p.processBlock (buffer, midi);
    }
    if (expectClean && ! p.isNonRealtime() && realtime_check::report().count != before)
        ADD_FAILURE() << realtime_check::describe (realtime_check::report());
    float peak = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < frames; ++i)
        {
            const float s = buffer.getSample (c, i);
            peak = std::isfinite (s) ? std::max (peak, std::abs (s)) : 1.0e9f;
        }
    return peak;
}

/** Plays a note at the start of the next block and renders `blocks`
    blocks; returns the largest peak. */
inline float playNote (Qel2AudioProcessor& p, int note = 40, int blocks = 20)
{
    float peak = 0.0f;
    for (int b = 0; b < blocks; ++b)
    {
        juce::MidiBuffer midi;
        if (b == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        peak = std::max (peak, renderBlock (p, midi));
    }
    return peak;
}

/** A processor prepared at `rate` with its first load finished. It renders
    as offline: tests render faster than real time, and streamed voices then
    wait for the streaming thread instead of counting underruns. */
inline std::unique_ptr<Qel2AudioProcessor> makeReady (double rate = 44100.0)
{
    installSmallInstrument();
    auto p = std::make_unique<Qel2AudioProcessor>();
    p->waitForLoad();
    p->setNonRealtime (true);
    p->prepareToPlay (rate, 512);
    return p;
}
} // namespace processor_test

namespace processor_test
{
/** Restores settings changed by a test when it ends. */
class SettingsGuard
{
public:
    ~SettingsGuard()
    {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
            ZnProperty::setKey (it->section, product(), it->key, it->value);
    }
    void set (const juce::String& section, const juce::String& key, const juce::String& value)
    {
        saved.push_back ({ section, key, ZnProperty::readKey (section, product(), key).toString() });
        ZnProperty::setKey (section, product(), key, value);
    }

private:
    struct Saved { juce::String section, key, value; };
    std::vector<Saved> saved;
};

inline bool libraryHolds (const std::string& name)
{
    for (const auto& db : ZnSamplePool::getInstance().getLoadedDBs())
        if (db.name == name)
            return true;
    return false;
}

inline int libraryCount (const std::string& name)
{
    for (const auto& db : ZnSamplePool::getInstance().getLoadedDBs())
        if (db.name == name)
            return db.refCount;
    return 0;
}
} // namespace processor_test
