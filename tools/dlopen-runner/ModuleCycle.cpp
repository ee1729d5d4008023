/*
 * Takes a VST3 component through its whole life and then measures what it left in the process.
 * run() notes the thread ids, then a lambda creates, plays and releases the component and returns
 * the first failure as text, empty when there was none. The module, the host context and the plug
 * frame live outside that lambda, so they outlast the plug-in objects and can be asked for
 * leftovers once the module is closed. The closing checks turn a leftover into an error only when
 * no earlier error stands.
 */
#include "ModuleCycle.h"

#include "ProcessSnapshot.h"
#include "RunnerEditor.h"
#include "RunnerEventList.h"
#include "RunnerHostApplication.h"
#include "RunnerModule.h"
#include "RunnerPlugFrame.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <algorithm>
#include <cmath>

using namespace Steinberg;

namespace
{
    /** Audio buffers for every bus of one direction, as the component
        describes them. */
    struct BusBuffers
    {
        // The three levels point into each other: buses into pointers, pointers into samples.
        // After build() no vector here may be resized or copied from, or the plug-in would be
        // given stale addresses.
        std::vector<std::vector<std::vector<float>>> samples;   // bus, channel, frame
        std::vector<std::vector<float*>> pointers;               // bus, channel
        std::vector<Vst::AudioBusBuffers> buses;

        // Sizes the outer vectors first and fills them afterwards, so the inner ones stay where
        // they are. A stereo bus at 512 frames gets two channels of 512 zeros, two pointers and
        // numChannels 2. Negative counts are taken as 0.
        void build (Vst::IComponent& component, Vst::BusDirection direction, int frames)
        {
            const auto count = std::max (0, (int) component.getBusCount (Vst::kAudio, direction));
            samples.assign ((size_t) count, {});
            pointers.assign ((size_t) count, {});
            buses.assign ((size_t) count, {});
            for (int b = 0; b < count; ++b)
            {
                Vst::BusInfo info {};
                component.getBusInfo (Vst::kAudio, direction, b, info);
                const auto channels = (size_t) std::max (0, (int) info.channelCount);
                samples[(size_t) b].assign (channels, std::vector<float> ((size_t) frames, 0.0f));
                for (auto& channel : samples[(size_t) b])
                    pointers[(size_t) b].push_back (channel.data());
                buses[(size_t) b].numChannels = (int32) channels;
                // Taken only after the last push_back, since a growing vector moves its array.
                buses[(size_t) b].channelBuffers32 = pointers[(size_t) b].data();
            }
        }

        // Overwrites the samples in place, which keeps the addresses stored by build() valid.
        void clear()
        {
            for (auto& bus : samples)
                for (auto& channel : bus)
                    std::fill (channel.begin(), channel.end(), 0.0f);
        }
    };

    // The SDK orders the fields of the two events differently: the -1, meaning no note id, comes
    // last in noteOn and fourth in noteOff. Without an id, the off event belongs to its on event
    // by channel and pitch.
    Vst::Event noteEvent (bool on, int offset, const RunnerOptions::Note& note)
    {
        Vst::Event e {};
        e.busIndex = 0;
        e.sampleOffset = offset;
        e.flags = Vst::Event::kIsLive;
        if (on)
        {
            e.type = Vst::Event::kNoteOnEvent;
            e.noteOn = { 0, (int16) note.pitch, 0.0f, note.velocity, 0, -1 };
        }
        else
        {
            e.type = Vst::Event::kNoteOffEvent;
            e.noteOff = { 0, (int16) note.pitch, 0.0f, -1, 0.0f };
        }
        return e;
    }

    std::string resultText (tresult r)
    {
        return r == kResultOk ? "ok" : "error " + std::to_string ((int) r);
    }
}

ModuleCycle::Result ModuleCycle::run()
{
    Result result;
    // Must be taken before the module is loaded, or threads the plug-in starts while loading would
    // count as old ones.
    const auto before = ProcessSnapshot::threadIds();
    result.threadsBefore = (int) before.size();

    // The process map lists resolved paths, so a symbolic link has to be resolved here for
    // isMapped() to find the object later.
    const auto path = ProcessSnapshot::canonical (options.sharedObjectPath());
    if (path.empty())
    {
        result.error = "shared object not found: " + options.sharedObjectPath();
        return result;
    }

    RunnerModule module (path);
    RunnerHostApplication host;
    RunnerPlugFrame frame;
    const auto play = [&]() -> std::string
    {
        if (! module.error().empty())
            return module.error();
        IPluginFactory* factory = module.factory();

        std::string failure;
        Vst::IComponent* component = module.createComponent (failure);
        if (component == nullptr)
            return failure;

        // Stays null unless the query succeeds, which the release at the end of the lambda relies
        // on.
        Vst::IAudioProcessor* processor = nullptr;
        if (const auto r = component->initialize (&host); r != kResultOk)
            failure = "component initialize: " + resultText (r);
        else if (component->queryInterface (Vst::IAudioProcessor_iid, reinterpret_cast<void**> (&processor)) != kResultOk
                 || processor == nullptr)
            failure = "the component has no audio processor";

        // Bus activation and setupProcessing() belong before setActive(true). Only audio outputs
        // and event inputs are switched on; audio inputs are left as they are, though process() is
        // still handed silent buffers for them.
        if (failure.empty())
        {
            for (int32 b = 0; b < component->getBusCount (Vst::kAudio, Vst::kOutput); ++b)
                component->activateBus (Vst::kAudio, Vst::kOutput, b, true);
            for (int32 b = 0; b < component->getBusCount (Vst::kEvent, Vst::kInput); ++b)
                component->activateBus (Vst::kEvent, Vst::kInput, b, true);

            // The block size is given as the largest block the plug-in will see, and every
            // process() call below uses exactly that size.
            Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, options.blockSize, options.sampleRate };
            if (const auto r = processor->setupProcessing (setup); r != kResultOk)
                failure = "setupProcessing: " + resultText (r);
        }

        if (failure.empty() && component->setActive (true) != kResultOk)
            failure = "setActive(true) failed";

        if (failure.empty())
        {
            processor->setProcessing (true);   // optional for a plug-in: the answer is not checked

            BusBuffers inputs, outputs;
            inputs.build (*component, Vst::kInput, options.blockSize);
            outputs.build (*component, Vst::kOutput, options.blockSize);
            RunnerEventList inEvents, outEvents;

            Vst::ProcessContext context {};
            context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid
                          | Vst::ProcessContext::kTimeSigValid | Vst::ProcessContext::kProjectTimeMusicValid;
            context.sampleRate = options.sampleRate;
            context.tempo = 120.0;
            context.timeSigNumerator = 4;
            context.timeSigDenominator = 4;

            for (int block = 0; block < options.blocks; ++block)
            {
                // Everything is reset for each block: old input events would be played again, old
                // output events counted twice, and a plug-in that writes nothing would seem to
                // repeat its last block.
                inEvents.clear();
                outEvents.clear();
                inputs.clear();
                outputs.clear();
                // Notes start a third into their block, so that offsets matter.
                for (const auto& note : options.notes)
                {
                    // With blocks of 512 frames, a note with startBlock 2 and lengthBlocks 3 goes
                    // on in block 2 at offset 170 and off in block 5 at offset 0. A note whose end
                    // lies at or beyond options.blocks gets no off event and is still held when
                    // processing stops.
                    if (block == note.startBlock)
                    {
                        auto on = noteEvent (true, options.blockSize / 3, note);
                        inEvents.addEvent (on);
                    }
                    if (block == note.startBlock + note.lengthBlocks)
                    {
                        auto off = noteEvent (false, 0, note);
                        inEvents.addEvent (off);
                    }
                }

                context.projectTimeSamples = (int64) block * options.blockSize;
                // Musical time counts quarter notes: at 44100 Hz, sample 44100 is 1 second, and 1
                // * 120 / 60 gives 2 quarters.
                context.projectTimeMusic = (double) context.projectTimeSamples / options.sampleRate * context.tempo / 60.0;
                context.continousTimeSamples = context.projectTimeSamples;

                Vst::ProcessData data {};
                data.processMode = Vst::kRealtime;
                data.symbolicSampleSize = Vst::kSample32;
                data.numSamples = options.blockSize;
                data.numInputs = (int32) inputs.buses.size();
                data.numOutputs = (int32) outputs.buses.size();
                data.inputs = inputs.buses.empty() ? nullptr : inputs.buses.data();
                data.outputs = outputs.buses.empty() ? nullptr : outputs.buses.data();
                data.inputEvents = &inEvents;
                data.outputEvents = &outEvents;
                data.processContext = &context;

                // A failure leaves the loop only. The editor is then skipped, but the shutdown
                // steps below still run.
                if (const auto r = processor->process (data); r != kResultOk)
                {
                    failure = "process: " + resultText (r);
                    break;
                }
                result.midiOutEvents += outEvents.size();
                for (const auto& bus : outputs.samples)
                    for (const auto& channel : bus)
                        for (const float s : channel)
                        {
                            // Non-finite samples are kept out of the peak, since a single infinity
                            // would replace it for good. They only set the flag, which becomes an
                            // error after unloading, so the run goes on.
                            if (! std::isfinite (s))
                                result.finite = false;
                            else
                                result.peak = std::max (result.peak, std::abs (s));
                        }
                // Counted after process() in the middle block, for example block 5 of 10, so
                // threads started by the first blocks are included. With no blocks the count stays
                // 0.
                if (block == options.blocks / 2)
                    result.threadsWhilePlaying = (int) ProcessSnapshot::threadIds().size();
            }

            // The editor and its settings window, then everything released at once.
            if (failure.empty() && screen != nullptr)
            {
                // The editor is closed while the component is still active and alive, because
                // disconnecting the controller calls into the component. close() also runs when
                // open() or the settings step failed.
                RunnerEditor editor (*screen, frame);
                failure = editor.open (*factory, *component, &host);
                if (failure.empty())
                    failure = editor.openAndCloseSettings();
                editor.close();
            }

            processor->setProcessing (false);
            component->setActive (false);
        }

        // Reached on every path once the component exists. The processor is a further reference to
        // the plug-in, so it is given up before the component is terminated and released.
        if (processor != nullptr)
            processor->release();
        component->terminate();
        component->release();
        return failure;
    };

    result.error = play();

    // The module is closed even when playing failed; its own error is kept only if there is no
    // earlier one.
    if (const auto closing = module.close(); result.error.empty())
        result.error = closing;

    // Asked after the module is closed, so references and registrations the plug-in gives up while
    // unloading are not counted as left.
    result.hostReferencesLeft = host.heldReferences();
    result.runLoopLeft = frame.registrations();
    result.stillMapped = ProcessSnapshot::isMapped (path);
    const auto after = ProcessSnapshot::threadIds();
    result.threadsAfter = (int) after.size();
    std::vector<int> left;
    // Needs both lists sorted, which threadIds() ensures. With 10 and 11 before and 10 and 14
    // after, only 14 is left over; a thread that has ended does not show.
    std::set_difference (after.begin(), after.end(), before.begin(), before.end(), std::back_inserter (left));
    result.threadsLeft = ProcessSnapshot::threadNames (left);

    // Each check gives way to an error already set, so the first in this order is the one
    // reported. Host references left over are only recorded in the result and never make it fail.
    if (result.error.empty() && result.stillMapped)
        result.error = "the shared object is still mapped after dlclose";
    if (result.error.empty() && ! result.threadsLeft.empty())
        result.error = "threads left after unloading";
    if (result.error.empty() && result.runLoopLeft != 0)
        result.error = "descriptors or timers left registered in the editor's run loop";
    if (result.error.empty() && ! result.finite)
        result.error = "non-finite output samples";
    result.ok = result.error.empty();
    return result;
}
