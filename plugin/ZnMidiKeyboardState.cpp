/*
 * Carries notes both ways between the audio callback and the keyboard display through two bounded
 * queues. Host notes are pushed in beginBlock and applied to the display by drainHostNotes;
 * on-screen notes enter through the listener callbacks and leave in the next beginBlock that has
 * samples, which gives them positions. The applyingHostNotes flag keeps the two paths apart, so a
 * host note shown on the display is not queued back as an on-screen one. When space runs short,
 * note-ons are given up before note-offs.
 */
#include "plugin/ZnMidiKeyboardState.h"

#include <algorithm>

namespace
{
constexpr juce::uint8 noteOffStatus = 0x80;
constexpr juce::uint8 noteOnStatus = 0x90;
constexpr juce::uint8 controllerStatus = 0xB0;
constexpr juce::uint8 allNotesOffController = 123;
} // namespace

ZnMidiKeyboardState::ZnMidiKeyboardState()
{
    // The object listens to itself: a noteOn or noteOff made on the display state comes back
    // through handleNoteOn or handleNoteOff.
    addListener (this);
    // Without a message manager no timer runs, and the queue empties only when drainHostNotes is
    // called directly.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        drainTimer.start (drainIntervalMs);
}

ZnMidiKeyboardState::~ZnMidiKeyboardState()
{
    drainTimer.stop();
    removeListener (this);
}

//==============================================================================
void ZnMidiKeyboardState::pushHostNote (const HostNote& note, bool urgent) noexcept
{
    if (hostQueue.push (note, urgent, hostReserve))
        return;
    hostDrops.fetch_add (1, std::memory_order_relaxed);
    // The release store pairs with the acquire exchange in drainHostNotes.
    if (urgent)
        hostReleaseLost.store (true, std::memory_order_release);
}

void ZnMidiKeyboardState::beginBlock (const juce::MidiBuffer& hostMidi, int numSamples) noexcept
{
    for (const auto metadata : hostMidi)
    {
        // HostNote holds exactly three bytes, so shorter and longer messages are passed over.
        if (metadata.numBytes != 3)
            continue;
        const HostNote note { metadata.data[0], metadata.data[1], metadata.data[2] };
        const auto kind = (juce::uint8) (note.status & 0xF0);
        // A note-on with velocity 0 means note-off in MIDI, so it falls to the urgent branch.
        if (kind == noteOnStatus && note.data2 > 0)
            pushHostNote (note, false);
        else if (kind == noteOffStatus || kind == noteOnStatus
                 || (kind == controllerStatus && note.data1 == allNotesOffController))
            pushHostNote (note, true);
    }

    // Cleared before the early return, otherwise forEachBlockEvent would replay the previous
    // block's events.
    blockCount = 0;
    if (numSamples <= 0)
        return;
    while (blockCount < blockEvents.size() && screenQueue.pop (blockEvents[blockCount]))
        ++blockCount;
    if (blockCount == 0)
        return;
    // Queue times never go backwards, so the last event is the newest. Clicks
    // made long before it waited through stopped or suspended blocks: they
    // are forgotten, as the framework's keyboard state forgets them.
    const auto last = blockEvents[blockCount - 1].timeMs;
    size_t stale = 0;
    // Stops at the newest event at the latest, where the difference is 0, so at least one event
    // stays. With times 1000, 1400 and 1600 only the first is stale: 600 is over 500, 200 is not.
    while ((juce::int32) (last - blockEvents[stale].timeMs) > staleAfterMs)
        ++stale;
    if (stale > 0)
    {
        std::copy (blockEvents.begin() + (std::ptrdiff_t) stale, blockEvents.begin() + (std::ptrdiff_t) blockCount,
                   blockEvents.begin());
        blockCount -= stale;
        screenDrops.fetch_add ((juce::uint32) stale, std::memory_order_relaxed);
    }
    const auto first = blockEvents[0].timeMs;
    for (size_t i = 0; i < blockCount; ++i)
        blockEvents[i].position = spreadPosition (blockEvents[i].timeMs, first, last, numSamples);
}

int ZnMidiKeyboardState::spreadPosition (juce::uint32 time, juce::uint32 firstTime, juce::uint32 lastTime,
                                         int blockLength) noexcept
{
    if (blockLength <= 0)
        return 0;
    // Signed differences: the millisecond counter may wrap between two events.
    const auto offset = (double) (juce::int32) (time - firstTime);
    // The added 1 avoids a division by zero for a single event, which lands on sample 0. Times
    // 100, 104 and 109 in 512 samples give span 10 and positions 0, 205 and 461.
    const auto span = (double) (juce::int32) (lastTime - firstTime) + 1.0;
    const double scale = blockLength / span;
    // Rounding can reach the block's length: offset 500 of span 501 in 64 samples gives 63.87,
    // rounded to 64 and clamped to 63.
    return juce::jlimit (0, blockLength - 1, juce::roundToInt (offset * scale));
}

void ZnMidiKeyboardState::prepare() noexcept
{
    ScreenEvent dropped;
    // This takes the consumer's end of the queue, which is allowed only because no block runs
    // meanwhile.
    while (screenQueue.pop (dropped)) {}
    blockCount = 0;
    pushHostNote (HostNote {}, true);
}

//==============================================================================
void ZnMidiKeyboardState::drainHostNotes()
{
    const juce::ScopedValueSetter<bool> applying (applyingHostNotes, true);
    HostNote note;
    while (hostQueue.pop (note))
    {
        if (note.status == 0)
            resetDisplay();
        else
            processNextMidiEvent (juce::MidiMessage (note.status, note.data1, note.data2));
    }
    // Checked after the queue is empty, so the reset also clears notes that were lit by this same
    // drain.
    if (hostReleaseLost.exchange (false, std::memory_order_acquire))
        resetDisplay();
}

void ZnMidiKeyboardState::resetDisplay()
{
    // Called from drainHostNotes, this restores the flag to true, not false, so the rest of the
    // drain stays covered.
    const juce::ScopedValueSetter<bool> applying (applyingHostNotes, true);
    // The note-offs must go first: reset() clears the state without telling the listeners.
    for (int channel = 1; channel <= 16; ++channel)
        processNextMidiEvent (juce::MidiMessage::allNotesOff (channel));
    reset();
    droppedNoteOns.reset();
}

bool ZnMidiKeyboardState::queueScreenEvent (const juce::MidiMessage& message, juce::uint32 timeMs)
{
    const bool on = message.isNoteOn();
    if (! on && ! message.isNoteOff())
        return false;
    // Channels count from 1: channel 2, note 60 gives 188, and the largest key is 2047, the last
    // bit of the set.
    const auto key = (size_t) ((message.getChannel() - 1) * 128 + message.getNoteNumber());

    if (! on && droppedNoteOns.test (key))
    {
        // Its note-on never reached the audio thread.
        droppedNoteOns.reset (key);
        screenDrops.fetch_add (1, std::memory_order_relaxed);
        return false;
    }

    // Keeps queue times from going backwards, which the stale test and the spreading in beginBlock
    // rely on.
    if (anyScreenEvent && (juce::int32) (timeMs - lastScreenTime) < 0)
        timeMs = lastScreenTime;
    lastScreenTime = timeMs;
    anyScreenEvent = true;

    ScreenEvent event;
    const auto* raw = message.getRawData();
    event.bytes = { raw[0], raw[1], raw[2] };
    event.timeMs = timeMs;
    const bool queued = screenQueue.push (event, ! on, screenReserve);
    // Written for every note-on, so one that gets through also clears the mark of an earlier
    // dropped one.
    if (on)
        droppedNoteOns.set (key, ! queued);
    if (! queued)
        screenDrops.fetch_add (1, std::memory_order_relaxed);
    return queued;
}

void ZnMidiKeyboardState::handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity)
{
    if (! applyingHostNotes)
        queueScreenEvent (juce::MidiMessage::noteOn (channel, note, velocity), juce::Time::getMillisecondCounter());
}

void ZnMidiKeyboardState::handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float)
{
    if (! applyingHostNotes)
        queueScreenEvent (juce::MidiMessage::noteOff (channel, note), juce::Time::getMillisecondCounter());
}
