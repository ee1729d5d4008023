#pragma once

#include "engine/ZnSampleMemory.h"
#include "engine/ZnVoice.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

class ZnDSHelper;

/** A voice that plays a sample's head (and preloaded chunks) from memory and
    the rest from two half buffers of bufSize frames that the disk-streaming
    thread fills.

    The stream is cut into segments of bufSize frames from the end of the
    head on; segment k lives in half k mod 2. The voice asks for fills by
    count (fills 0 .. k + 1 while it plays segment k) and the thread answers
    with the count it finished, both tagged with a serial that every start
    renews. The voice reads a half only once the thread has finished that
    segment's fill, and the thread writes a half only after the voice has
    asked for it, i.e. after it left the half: no lock is shared by the audio
    thread and the thread. A segment that is not ready in time is played as
    silence and counted as an underrun; offline, the voice waits (bounded).

    Audio thread: prepare, updateVoicePos and the reading operations. The
    streaming thread: serviceStream, under the registry's lock only. */
class ZnDSVoice : public ZnVoice
{
public:
    /** Half buffers of bufSize frames of the instrument's output channels;
        adds their size to the instrument's voiceMemory. */
    ZnDSVoice (ZnInstrument* instrument, Listener* listener, int32_t bufSize);
    /** Releases a file use still held and subtracts the voice memory. Only
        while no streaming pass can visit the voice (registry lock held). */
    ~ZnDSVoice() override;

    bool prepare (ZnSample* sample, VoiceConfig& config, ZnEnvelopeConfig& envelope,
                  int side, int complementIndex) override;
    void updateVoicePos() noexcept override;
    void processFrameHelper (double position, float* left, float* right) noexcept override;
    void getAudioSamples (uint64_t offset, float* left, float* right) noexcept override;
    void resample (uint64_t offset, float fraction, float* left, float* right) noexcept override;

    /** The k-th frame (0 or 1) after the end of the current buffer. */
    void getFutureSamples (float* left, float* right, int k) noexcept;

    /** Streaming thread, registry lock held: opens or releases the sample's
        file use as the voice started or ended, and performs every fill the
        voice asked for. Returns the number of fills done. */
    int serviceStream();

    /** Megabytes of the two halves of a voice. */
    static float halvesMegabytes (int32_t bufSize, int32_t channels) noexcept;

    const int32_t bufSize;
    int32_t currentHalf = -1;
    /** Left as the memory holds them until their first fill: a half is read
        only after the streaming thread has filled it. */
    std::array<ZnSampleFrames, 2> halves;
    std::array<float, 2> prevFrame {};
    std::array<std::array<float, 4>, 2> guardFrames {};

protected:
    void onEnded() noexcept override;
    bool frameSource (FrameSource& source) noexcept override;

private:
    static constexpr uint64_t endedBit = 1ull << 31;
    static constexpr uint64_t failedBit = 1ull << 30;
    static constexpr uint64_t countMask = failedBit - 1;

    /** Switches buffers when the position entered another segment: keeps
        the last frame of the half it leaves and asks for the next fill. */
    void followPosition() noexcept;
    /** The fill of the current segment has arrived (caches the answer). */
    bool segmentReady() noexcept;
    /** Offline: waits for the current segment's fill, at most a few seconds. */
    void waitForSegment() noexcept;
    /** Frame `frame` of head block `block` into out (2 floats); false when
        the block or frame does not exist. */
    bool headFrame (int32_t block, int64_t frame, float* out) const noexcept;
    /** Frame of the current buffer (head block or half) at offset, or of the
        frames just before or after it; silence where there is none. */
    void frameAt (int64_t offset, float* out) noexcept;
    void fill (int64_t segment, uint64_t& streamPosition, bool& failed);

    // Audio thread.
    uint32_t serial = 0;
    int64_t currentSegment = -1;
    bool ready = false;
    bool underrunCounted = false;
    bool streamFailed = false;
    bool wholeSample = false;
    int32_t channels = 1;
    int32_t headFramesPerBlock = 0;
    int32_t headBlocks = 0;
    int32_t startHeadState = 0;
    uint64_t headEnd = 0;
    std::array<float, 2> headLastFrame {};

    // Shared with the streaming thread.
    std::atomic<uint64_t> request { 0 };   // serial << 32 | ended | fills asked
    std::atomic<uint64_t> done { 0 };      // serial << 32 | failed | fills done
    std::atomic<ZnSample*> streamSample { nullptr };
    std::atomic<uint64_t> streamStart { 0 };
    std::atomic<bool> captureHead { false };

    // Streaming thread.
    uint32_t servedSerial = 0;
    bool servedEnded = true;
    uint64_t fillsDone = 0;
    uint64_t streamPos = 0;
    bool capture = false;
    bool readFailed = false;
    ZnSample* servedSample = nullptr;
    ZnSample* openedSample = nullptr;

    ZnDSHelper* registry;
};
