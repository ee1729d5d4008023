#pragma once

// A host's audio thread for the editor tests: renders real-time blocks
// (the real-time detector checks each one) with a note now and then.
#include "../plugin/ProcessorFixture.h"

#include <atomic>
#include <thread>

namespace editor_test
{
/** Renders blocks on a thread of its own, as a host's audio thread does,
    until destroyed. */
class RenderingThread
{
public:
    explicit RenderingThread (Qel2AudioProcessor& p)
        : thread ([this, &p]
                  {
                      while (! stop.load())
                      {
                          juce::MidiBuffer midi;
                          if (blocks % 40 == 0)
                              midi.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100), 0);
                          processor_test::renderBlock (p, midi, 256);
                          ++blocks;
                          std::this_thread::sleep_for (std::chrono::milliseconds (2));
                      }
                  })
    {
    }
    ~RenderingThread()
    {
        stop.store (true);
        thread.join();
    }
    std::atomic<int> blocks { 0 };

private:
    std::atomic<bool> stop { false };
    std::thread thread;
};
} // namespace editor_test
