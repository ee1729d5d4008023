// Several processors in one process, as a host runs them: made together,
// each rendering on an audio thread of its own at real-time pace, one
// restoring a state and reloaded by the host while the others play, and
// destroyed in every order while the survivors keep playing.
#include "tests/plugin/ProcessorFixture.h"
#include "engine/ZnDSHelper.h"
#include "foundation/XRDParametersEnum.h"
#include "foundation/ZnUtility.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <numeric>
#include <thread>

using namespace processor_test;

namespace
{
constexpr double hostRate = 44100.0;
constexpr int blockFrames = 512;
constexpr int numInstances = 4;

/** An audio thread of one processor: renders a block, then sleeps a block's
    duration, until stopped. A note starts every eighth block and ends six
    blocks later. Each processBlock call runs in an audio span of the
    real-time detector. */
class InstanceAudio
{
public:
    explicit InstanceAudio (Qel2AudioProcessor& p) : processor (p) { thread = std::thread ([this] { run(); }); }
    ~InstanceAudio() { stop(); }

    void stop()
    {
        stopRequested = true;
        if (thread.joinable())
            thread.join();
    }

    /** Test thread: true once `more` further blocks were rendered (false
        after a minute without them). */
    bool waitForBlocks (int more)
    {
        const int target = rendered.load() + more;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes (1);
        while (rendered.load() < target)
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        return true;
    }

    /** The largest sample magnitude since the last call (1e9 when one was
        not finite). */
    float takeLoudest() { return loudest.exchange (0.0f); }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockFrames);
        juce::MidiBuffer midi;
        midi.ensureSize (2048);
        const auto blockDuration = std::chrono::microseconds ((int64_t) (1.0e6 * blockFrames / hostRate));
        for (int block = 0; ! stopRequested.load(); ++block)
        {
            midi.clear();
            if (block % 8 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100), 0);
            else if (block % 8 == 6)
                midi.addEvent (juce::MidiMessage::noteOff (1, 40), 0);
            buffer.clear();
            {
                const realtime_check::AudioSpan span;
                processor.processBlock (buffer, midi);
            }
            float peak = 0.0f;
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < blockFrames; ++i)
                {
                    const float s = buffer.getSample (c, i);
                    peak = std::isfinite (s) ? std::max (peak, std::abs (s)) : 1.0e9f;
                }
            float seen = loudest.load();
            while (peak > seen && ! loudest.compare_exchange_weak (seen, peak)) {}
            ++rendered;
            std::this_thread::sleep_for (blockDuration);
        }
    }

    Qel2AudioProcessor& processor;
    std::atomic<float> loudest { 0.0f };
    std::atomic<int> rendered { 0 };
    std::atomic<bool> stopRequested { false };
    std::thread thread;
};

/** Four processors made one after another without waiting for any load,
    then each prepared for real-time rendering once its load ended. */
std::array<std::unique_ptr<Qel2AudioProcessor>, numInstances> makeFour()
{
    installSmallInstrument();
    std::array<std::unique_ptr<Qel2AudioProcessor>, numInstances> made;
    for (auto& p : made)
        p = std::make_unique<Qel2AudioProcessor>();
    for (auto& p : made)
    {
        p->waitForLoad();
        p->prepareToPlay (hostRate, blockFrames);
    }
    return made;
}

/** The velocity boundary between the sustain layers ("Layer" ID 2) in a state. */
void setMiddleLayerBoundary (juce::MemoryBlock& chunk, int value)
{
    auto state = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (state, nullptr);
    for (auto* layer : state->getChildWithTagNameIterator ("Layer"))
        if (layer->getStringAttribute ("ID") == "2")
            layer->setAttribute ("Value", value);
    juce::AudioProcessor::copyXmlToBinary (*state, chunk);
}
} // namespace

TEST (ManyInstancesConcurrent, OneRestoresAndReloadsWhileTheOthersPlayEachKeepingItsOwnState)
{
    auto instances = makeFour();
    const std::array<float, numInstances> volumes { 0.3f, 0.6f, 0.9f, 1.2f };
    for (int i = 0; i < numInstances; ++i)
    {
        ASSERT_EQ (instances[(size_t) i]->loadStatus, "Success") << "instance " << i;
        instances[(size_t) i]->setParameterFromGUI (M_Master_Vol, volumes[(size_t) i], nullptr);
    }
    EXPECT_EQ (libraryCount ("QELFg"), numInstances);

    // The state instance 0 comes back to: its own volume, the middle
    // boundary at 15. Until the restore it plays louder.
    auto* restorer = instances[0].get();
    juce::MemoryBlock saved;
    restorer->getStateInformation (saved);
    setMiddleLayerBoundary (saved, 15);
    restorer->setParameterFromGUI (M_Master_Vol, 1.5f, nullptr);

    realtime_check::reset();
    std::vector<std::unique_ptr<InstanceAudio>> audio;
    for (auto& p : instances)
        audio.push_back (std::make_unique<InstanceAudio> (*p));
    for (auto& a : audio)
        ASSERT_TRUE (a->waitForBlocks (16));

    std::array<float, numInstances> before {};
    for (int i = 0; i < numInstances; ++i)
        before[(size_t) i] = audio[(size_t) i]->takeLoudest();

    restorer->setStateInformation (saved.getData(), (int) saved.getSize());
    restorer->waitForLoad();
    EXPECT_FLOAT_EQ (restorer->parameterList.getParameter (M_Master_Vol), volumes[0]) << "the restore while it plays";
    EXPECT_EQ (restorer->instrument.getLayerThreshold (1), 15) << "the restore while it plays";

    // The host reloads it: its blocks stop, it goes, and a new instance
    // takes the state back and plays. (The settings' instrument page cannot
    // reload one of several instances: setInstDir refuses while more than
    // one runs.)
    audio[0]->stop();
    instances[0].reset();
    EXPECT_EQ (libraryCount ("QELFg"), numInstances - 1) << "the others keep the library";
    instances[0] = std::make_unique<Qel2AudioProcessor>();
    restorer = instances[0].get();
    restorer->setStateInformation (saved.getData(), (int) saved.getSize());
    restorer->waitForLoad();
    restorer->prepareToPlay (hostRate, blockFrames);
    EXPECT_EQ (restorer->getLoadStatus(), "Success");
    EXPECT_EQ (libraryCount ("QELFg"), numInstances);
    audio[0] = std::make_unique<InstanceAudio> (*restorer);

    // Blocks the restore and the reload overlapped are left out of what
    // is compared: only the restorer's gate may silence those.
    for (auto& a : audio)
        a->takeLoudest();
    std::array<float, numInstances> after {};
    for (int i = 0; i < numInstances; ++i)
    {
        ASSERT_TRUE (audio[(size_t) i]->waitForBlocks (16));
        after[(size_t) i] = audio[(size_t) i]->takeLoudest();
    }
    for (auto& a : audio)
        a->stop();
    EXPECT_TRUE (realtime_check::noViolation()) << realtime_check::describe (realtime_check::report());

    for (int i = 0; i < numInstances; ++i)
    {
        EXPECT_GT (after[(size_t) i], 0.001f) << "instance " << i << " sounds after the restore";
        EXPECT_LT (after[(size_t) i], 4.0f) << "instance " << i << ": a bounded signal";
        EXPECT_LT (before[(size_t) i], 4.0f) << "instance " << i << ": a bounded signal";
    }
    // The others kept their own volumes and boundaries: the one set twice
    // as loud as another is heard louder.
    for (int i = 1; i < numInstances; ++i)
    {
        EXPECT_FLOAT_EQ (instances[(size_t) i]->parameterList.getParameter (M_Master_Vol), volumes[(size_t) i]) << "instance " << i;
        EXPECT_EQ (instances[(size_t) i]->instrument.getLayerThreshold (1), 63) << "instance " << i;
    }
    EXPECT_GT (after[3], after[1]);
    EXPECT_FLOAT_EQ (restorer->parameterList.getParameter (M_Master_Vol), volumes[0]) << "the saved volume came back";
    EXPECT_EQ (restorer->instrument.getLayerThreshold (1), 15) << "the restored boundary is the restorer's alone";
    EXPECT_EQ (ZnUtility::instanceCount.load(), numInstances);
}

// Each of the 24 orders: after every destruction the survivors still play
// and hold the library; after the last nothing of ours is left running.
TEST (ManyInstancesConcurrent, DestroyedInEveryOrderWhileTheSurvivorsPlay)
{
    std::array<int, numInstances> order;
    std::iota (order.begin(), order.end(), 0);
    do
    {
        const auto orderText = juce::String (order[0]) + juce::String (order[1]) + juce::String (order[2]) + juce::String (order[3]);
        auto instances = makeFour();
        realtime_check::reset();
        std::array<std::unique_ptr<InstanceAudio>, numInstances> audio;
        for (int i = 0; i < numInstances; ++i)
            audio[(size_t) i] = std::make_unique<InstanceAudio> (*instances[(size_t) i]);

        int alive = numInstances;
        for (const int gone : order)
        {
            audio[(size_t) gone].reset();
            instances[(size_t) gone].reset();
            --alive;
            EXPECT_EQ (libraryCount ("QELFg"), alive) << "order " << orderText;
            for (int i = 0; i < numInstances; ++i)
                if (audio[(size_t) i] != nullptr)
                {
                    audio[(size_t) i]->takeLoudest();
                    ASSERT_TRUE (audio[(size_t) i]->waitForBlocks (9)) << "order " << orderText;
                    const float peak = audio[(size_t) i]->takeLoudest();
                    EXPECT_GT (peak, 0.001f) << "order " << orderText << ": instance " << i << " after " << gone << " went";
                    EXPECT_LT (peak, 4.0f) << "order " << orderText;
                }
        }
        EXPECT_TRUE (realtime_check::noViolation()) << "order " << orderText << ": " << realtime_check::describe (realtime_check::report());
        EXPECT_FALSE (libraryHolds ("QELFg")) << "order " << orderText;
        EXPECT_FALSE (libraryHolds ("QELFgVaz1")) << "order " << orderText;
        EXPECT_EQ (ZnUtility::instanceCount.load(), 0) << "order " << orderText;
        EXPECT_FALSE (ZnDSHelper::getInstance().isThreadRunning()) << "order " << orderText;
    } while (std::next_permutation (order.begin(), order.end()));
}
