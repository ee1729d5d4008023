// The copy of its processed response that the reverb publishes for views:
// when a new one appears, what it holds, and that a copy once taken never
// changes.
#include "dsp/ZnIRData.h"
#include "dsp/ZnReverbV1.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
/** Writes a two-channel decaying click train of length samples as a WAV file. */
juce::File writeResponse (const ScopedTempDir& dir, const char* name, int length)
{
    juce::AudioBuffer<float> b (2, length);
    // The clicks come every 29 samples on the first channel and every 30 on the second, so swapped
    // channels would show. They decay by a factor of e per 900 samples: sample 900 of the second
    // channel is 0.7 / e, about 0.26. Every sample is written, so the buffer needs no clearing.
    for (int i = 0; i < length; ++i)
        for (int ch = 0; ch < 2; ++ch)
            b.setSample (ch, i, (i % (29 + ch) == 0 ? 0.7f : 0.0f) * std::exp (-(float) i / 900.0f));
    const auto file = dir.get().getChildFile (name);
    juce::WavAudioFormat wav;
    // The writer owns the stream it is given. Its destruction on return completes and closes the
    // file, so the caller can load it at once.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), 44100.0, 2, 24, {}, 0));
    // An ASSERT macro cannot be used in a function that returns a value, so the failure is
    // recorded here and the null writer skipped below.
    EXPECT_NE (writer, nullptr);
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (b, 0, length);
    return file;
}

/** Whether published holds type's current processed response, pre-delay left out. */
::testing::AssertionResult holdsProcessedResponse (const ZnReverbV1& reverb, const ZnReverbV1::PublishedIR& published, int type)
{
    const auto* ir = reverb.getIR (type);
    if (ir == nullptr)
        return ::testing::AssertionFailure() << "type " << type << " has no response";
    if (published.type != type || published.sampleRate != ir->sampleRate)
        return ::testing::AssertionFailure() << "published type " << published.type << " at " << published.sampleRate;
    const auto& b = ir->currentBuffer();
    // The size is checked before the samples are compared, so the loops below stay inside the
    // published buffer.
    if (published.buffer.getNumChannels() != 2 || published.buffer.getNumSamples() != ir->getLength())
        return ::testing::AssertionFailure() << "size " << published.buffer.getNumSamples() << ", expected " << ir->getLength();
    // The reverb's own buffer begins with preDelaySpace samples before the response, while the
    // published one starts with the response itself. Sample 0 of the copy is therefore compared
    // with sample preDelaySpace, and for exact equality.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < ir->getLength(); ++i)
            if (published.buffer.getSample (ch, i) != b.getSample (ch, ir->preDelaySpace + i))
                return ::testing::AssertionFailure() << "sample " << i << " of channel " << ch << " differs";
    return ::testing::AssertionSuccess();
}
} // namespace

// Runs a table of changes on one reverb. After each it checks whether a new copy appeared, which
// type it holds and that the previous copy stayed as it was.
TEST (ReverbPublishedResponse, EachPreparedResponseIsPublishedForItsType)
{
    ScopedTempDir dir;
    const auto user = writeResponse (dir, "user.wav", 5000);
    ZnReverbV1 reverb;
    auto published = reverb.getPublishedIR();
    ASSERT_NE (published, nullptr) << "the construction prepared the default type";
    EXPECT_TRUE (holdsProcessedResponse (reverb, *published, 2));

    // Each step, whether a new copy appears, and the type it then holds.
    struct Step
    {
        const char* what;
        std::function<void (ZnReverbV1&)> change;
        bool newCopy;
        // The type of the published copy, which can differ from the type last selected: selecting
        // type 4 with no user response leaves a copy of type 0.
        int type;
    };
    // The steps build on each other, so their order matters. The type 1 and room size 80 set while
    // not ready, for example, show up only in the next step, when the response is prepared.
    const Step steps[] = {
        { "a type change", [] (ZnReverbV1& r) { r.setIRType (0); }, true, 0 },
        { "a room size", [] (ZnReverbV1& r) { r.setRoomSize (60); }, true, 0 },
        { "the bass shelf on", [] (ZnReverbV1& r) { r.setBassOn (true); }, true, 0 },
        { "its gain", [] (ZnReverbV1& r) { r.setBassGainDb (9.0f); }, true, 0 },
        { "the treble gain while its shelf is off", [] (ZnReverbV1& r) { r.setTrebleGainDb (-6.0f); }, false, 0 },
        { "a pre-delay (the copy leaves it out: the same copy stays)", [] (ZnReverbV1& r) { r.setPreDelayMs (300); }, false, 0 },
        { "type 4 without a user response", [] (ZnReverbV1& r) { r.setIRType (4); }, false, 0 },
        { "settings while not ready", [] (ZnReverbV1& r) { r.setReady (false); r.setIRType (1); r.setRoomSize (80); }, false, 0 },
        { "ready again and prepared", [] (ZnReverbV1& r) { r.setReady (true); r.reprepareCurrent(); }, true, 1 },
        { "a user response while another type plays",
          [&user] (ZnReverbV1& r) { juce::String e; EXPECT_TRUE (r.loadUserIR (user, e)) << e; }, false, 1 },
        { "type 4 with it", [] (ZnReverbV1& r) { r.setIRType (4); }, true, 4 },
        { "a new rate", [] (ZnReverbV1& r) { r.setSampleRate (48000.0f); }, true, 4 },
        { "the same rate again", [] (ZnReverbV1& r) { r.reprepareCurrent(); }, false, 4 },
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.what);
        // Held across the change, so that the old and the new copy can be compared as pointers
        // while both exist.
        const auto before = reverb.getPublishedIR();
        juce::AudioBuffer<float> kept;
        // Copies the samples themselves; a second pointer to the same buffer would change along
        // with it and prove nothing.
        kept.makeCopyOf (before->buffer);
        s.change (reverb);
        const auto after = reverb.getPublishedIR();
        ASSERT_NE (after, nullptr);
        // Compares identity, not content: a step that needs no new response must leave the very
        // same object published.
        EXPECT_EQ (after != before, s.newCopy);
        EXPECT_EQ (after->type, s.type);
        // While the reverb is not ready, its settings may be ahead of the published copy, so the
        // two are compared only when it is ready.
        if (reverb.isReady())
        {
            EXPECT_TRUE (holdsProcessedResponse (reverb, *after, s.type));
        }
        // The copy a reader took before is untouched by what came after.
        ASSERT_EQ (before->buffer.getNumSamples(), kept.getNumSamples());
        // Compares the peak of each channel, over a range that the size check above has shown to
        // fit both buffers.
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ (before->buffer.getMagnitude (ch, 0, kept.getNumSamples()), kept.getMagnitude (ch, 0, kept.getNumSamples()));
    }
    // The file's 5000 frames remain although the reverb now runs at 48 kHz and the room size was
    // last set to 80: the copy stays at the response's own rate and length.
    EXPECT_EQ (reverb.getPublishedIR()->buffer.getNumSamples(), 5000);
}

TEST (ReverbPublishedResponse, AHeldReverbPublishesOnlyWhatItMakes)
{
    // A reverb that waits for its rate makes no built-in response for the
    // rate alone, so it has nothing to publish until a response is made.
    ZnReverbV1 held (ZnReverbV1::EngineStart::onRelease);
    held.setSampleRate (48000.0f);
    EXPECT_EQ (held.getPublishedIR(), nullptr);
    // The first call here that needs the response itself, so it is made and published without any
    // release.
    held.setRoomSize (70);
    ASSERT_NE (held.getPublishedIR(), nullptr) << "a setter that reshapes the response publishes it";
    // No type was selected, so the copy holds type 2, the one a reverb starts with.
    EXPECT_TRUE (holdsProcessedResponse (held, *held.getPublishedIR(), 2));

    // A second reverb with no setter called, so that the release alone must account for the
    // response.
    ZnReverbV1 released (ZnReverbV1::EngineStart::onRelease);
    EXPECT_EQ (released.getPublishedIR(), nullptr);
    released.releaseEngine();
    ASSERT_NE (released.getPublishedIR(), nullptr) << "the release makes the current type's response";
    EXPECT_TRUE (holdsProcessedResponse (released, *released.getPublishedIR(), 2));
}
