// Owners whose timers fire on the message thread, destroyed on a host's
// thread while a callback runs: the destruction waits for the callback, which
// never touches freed memory (ThreadSanitizer reports it otherwise).
#include "foundation/ZnOwnedTimer.h"
#include "parameters/XRDDeferredChanges.h"
#include "plugin/ZnMidiKeyboardState.h"
#include "plugin/ZnPluginController.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
/** A callback that takes a while: it says it has started, then keeps
    writing to memory its owner frees. */
struct Lingering
{
    std::atomic<bool> started { false };

    void run (std::vector<int>& memory)
    {
        started = true;
        for (int i = 0; i < 20; ++i)
        {
            memory.push_back (i);
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }
};

struct DeferredOwner
{
    explicit DeferredOwner (Lingering& l) : lingering (l) { changes.post (3, 1.0f); }
    Lingering& lingering;
    std::vector<int> memory;
    XRDDeferredChanges changes { [this] (int, float) { lingering.run (memory); } };
};

struct LingeringController : ZnPluginController
{
    explicit LingeringController (Lingering& l) : lingering (l) { startTimer (10); }
    ~LingeringController() override { stopTimer(); }
    void processProcUpdate() override {}
    void processGuiUpdate() override { lingering.run (memory); }
    Lingering& lingering;
    std::vector<int> memory;
};

/** Hears the keyboard's notes; the drain of a host note calls it. */
struct LingeringListener : juce::MidiKeyboardState::Listener
{
    explicit LingeringListener (Lingering& l) : lingering (l) {}
    void handleNoteOn (juce::MidiKeyboardState*, int, int, float) override { lingering.run (memory); }
    void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override {}
    Lingering& lingering;
    std::vector<int> memory;
};

/** Runs the message loop on this thread (the message thread) until done()
    or about ms. */
void runMessageLoopUntil (const std::function<bool()>& done, int ms)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    while (! done() && juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}
} // namespace

TEST (OwnerTimersConcurrent, AnOwnerDestroyedOnAHostThreadOutlivesItsRunningCallback)
{
    struct Case
    {
        const char* owner;
        /** Builds the owner with its timer running on callbacks that linger;
            returns what destroys it. */
        std::function<std::function<void()> (Lingering&, LingeringListener&)> make;
    };
    const Case cases[] {
        { "deferred parameter work",
          [] (Lingering& l, LingeringListener&) -> std::function<void()>
          {
              auto owner = std::make_shared<std::unique_ptr<DeferredOwner>> (std::make_unique<DeferredOwner> (l));
              return [owner] { owner->reset(); };
          } },
        { "plug-in controller",
          [] (Lingering& l, LingeringListener&) -> std::function<void()>
          {
              auto owner = std::make_shared<std::unique_ptr<LingeringController>> (std::make_unique<LingeringController> (l));
              return [owner] { owner->reset(); };
          } },
        { "keyboard state",
          [] (Lingering&, LingeringListener& listener) -> std::function<void()>
          {
              auto owner = std::make_shared<std::unique_ptr<ZnMidiKeyboardState>> (std::make_unique<ZnMidiKeyboardState>());
              (*owner)->addListener (&listener);
              // A host note the next drain shows on the keyboard.
              juce::MidiBuffer midi;
              midi.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100), 0);
              (*owner)->beginBlock (midi, 64);
              return [owner] { owner->reset(); };
          } },
    };
    for (const auto& c : cases)
    {
        Lingering lingering;
        LingeringListener listener (lingering);
        auto destroy = c.make (lingering, listener);
        std::atomic<bool> destroyed { false };
        std::thread host ([&]
        {
            while (! lingering.started.load())
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            destroy();
            destroyed = true;
        });
        runMessageLoopUntil ([&] { return destroyed.load(); }, 5000);
        const bool callbackRan = lingering.started.load();
        if (! callbackRan)
            lingering.started = true;   // lets the host thread go on
        host.join();
        EXPECT_TRUE (callbackRan) << c.owner << ": the timer never fired";
        runMessageLoopUntil ([] { return false; }, 50);   // any callback still due
    }
}

TEST (OwnerTimersConcurrent, AnOwnerDestroyedByItsOwnCallbackStopsWithoutWaiting)
{
    // The message thread destroys the timer inside its own callback (an
    // owner closed by what its callback does): the stop must not wait for
    // the call it is part of, and the call ends safely.
    std::unique_ptr<ZnOwnedTimer> timer;
    std::atomic<int> calls { 0 };
    timer = std::make_unique<ZnOwnedTimer> ([&]
    {
        ++calls;
        timer.reset();
    });
    timer->start (5);
    runMessageLoopUntil ([&] { return calls.load() > 0; }, 5000);
    runMessageLoopUntil ([] { return false; }, 50);
    EXPECT_EQ (calls.load(), 1);
    EXPECT_EQ (timer, nullptr);
}
