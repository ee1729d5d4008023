/*
 * Plays a sample from memory or, when it is streamed, from a head in memory followed by two buffer
 * halves filled in turn from disk. The audio side divides what lies beyond the head into segments
 * of bufSize frames and publishes in `request` how many it wants. serviceStream fills them in
 * order and publishes the number filled in `done`. Both words carry the note's serial in their
 * upper 32 bits, so fills for one note are not taken for another's. Single frames are read through
 * frameAt, which joins blocks and halves at their edges for the interpolator.
 */
#include "engine/ZnDSVoice.h"

#include "engine/ZnDSHelper.h"
#include "engine/ZnInstrument.h"
#include "engine/ZnSample.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <thread>

namespace
{
/** Offline waits for a refill poll this often, for at most offlineTimeout. A
    refill from the page cache takes tens of microseconds, so a millisecond's
    poll would leave an offline render mostly waiting. */
constexpr auto offlinePoll = std::chrono::microseconds (50);
constexpr auto offlineTimeout = std::chrono::seconds (5);

// Saturates instead of wrapping: frame 3000000000 becomes 2147483647, where a plain cast would
// give a negative loop point.
int32_t clampLoopPoint (int64_t frame) noexcept
{
    return (int32_t) std::clamp<int64_t> (frame, INT32_MIN, INT32_MAX);
}
} // namespace

// Size of both halves in units of 1048576 bytes, at 4 bytes a float: 65536 frames of 2 channels
// give 2 * 65536 * 2 * 4 bytes, which is 1.0.
float ZnDSVoice::halvesMegabytes (int32_t frames, int32_t channels) noexcept
{
    return 2.0f * (float) frames * (float) channels * 4.0f / 1048576.0f;
}

ZnDSVoice::ZnDSVoice (ZnInstrument* owner, Listener* voiceListener, int32_t framesPerHalf)
    : ZnVoice (owner, voiceListener), bufSize (std::max (framesPerHalf, 1)),
      registry (owner->dsHelper != nullptr ? owner->dsHelper : &ZnDSHelper::getInstance())
{
    // Room for at least two channels even with a mono output, because the halves hold the sample's
    // own channels and those may be two.
    const auto floats = (size_t) bufSize * (size_t) std::max (owner->outputChannels, 2);
    for (auto& half : halves)
        half.resize (floats);
    owner->voiceMemory = owner->voiceMemory.load() + halvesMegabytes (bufSize, owner->outputChannels);
}

ZnDSVoice::~ZnDSVoice()
{
    // The streaming thread may not have served the end of the last note yet, so its file use is
    // given back here. openedSample belongs to that thread, which is why voices are freed under
    // the registry's lock.
    if (openedSample != nullptr)
        openedSample->closeFileIfNeeded();
    instrument->voiceMemory = instrument->voiceMemory.load() - halvesMegabytes (bufSize, instrument->outputChannels);
}

bool ZnDSVoice::prepare (ZnSample* newSample, VoiceConfig& newConfig, ZnEnvelopeConfig& newEnvelope,
                         int newSide, int newComplementIndex)
{
    // Read once, and the same value decides everything below, so a head captured by the streaming
    // thread meanwhile cannot change the choice halfway. The acquire pairs with the release in
    // fill: whoever reads 2 here also sees the captured head.
    const int32_t headState = newSample != nullptr ? newSample->headState.load (std::memory_order_acquire) : 0;
    if (! ZnVoice::prepare (newSample, newConfig, newEnvelope, newSide, newComplementIndex))
        return false;

    channels = std::clamp (sample->wavFile.numChannels, 1, 2);
    wholeSample = ! sample->isStreamed;
    startHeadState = headState;
    ready = false;
    underrunCounted = false;
    streamFailed = false;
    currentHalf = -1;
    currentSegment = -1;
    headBlock = 0;
    prevFrame = {};
    headLastFrame = {};
    // The halves and their guard frames belong to the streaming thread; they
    // are read only once the thread reports the fill of their segment.
    ++serial;

    if (wholeSample)
    {
        // Held whole: nothing to stream, no file use.
        headEnd = UINT64_MAX;
        // Publishes the new serial with endedBit, so the next pass closes a file still open for an
        // earlier note.
        request.store (((uint64_t) serial << 32) | endedBit, std::memory_order_release);
        return true;
    }

    if (headState == 2)
    {
        int32_t expected = 2;
        // Changes the state only if it is still 2, since another voice may have moved it on
        // already. The local headState stays 2, so this voice plays from the head.
        sample->headState.compare_exchange_strong (expected, 3);
    }

    headFramesPerBlock = sample->headFrames;
    // In state 1 there is no head to play: the head ends at frame 0 and the whole sample comes
    // from the stream.
    config.headEndFrame = headState == 1 ? 0 : sample->streamStartPos;
    headEnd = config.headEndFrame;
    headBlocks = headState == 1 ? 0 : 1 + (int32_t) sample->chunks.size();
    if (headBlocks > 0 && headFramesPerBlock > 0)
    {
        float last[2] {};
        // Kept for the first streamed segment, whose frame 0 needs the frame before it as the
        // interpolator's left neighbour.
        if (headFrame (headBlocks - 1, headFramesPerBlock - 1, last))
            headLastFrame = { last[0], last[1] };
    }

    // These three are plain data for the streaming thread and must be stored before `request`,
    // whose release makes them visible to the acquire in serviceStream.
    streamSample.store (sample, std::memory_order_relaxed);
    streamStart.store (headEnd, std::memory_order_relaxed);
    captureHead.store (headState == 1, std::memory_order_relaxed);
    // A count of 2 asks for segments 0 and 1, so both halves can be filled while the head is still
    // playing.
    request.store (((uint64_t) serial << 32) | 2u, std::memory_order_release);
    registry->signal();

    followPosition();   // a start beyond the head begins in its segment
    return true;
}

void ZnDSVoice::updateVoicePos() noexcept
{
    position += step;
    followPosition();
}

// Finds the segment under the position and, on a change, switches halves and asks for one segment
// ahead. With headEnd 1000, bufSize 400 and position 1850, k is 2: half 0 plays, and a request of
// 4 covers segments 0 to 3.
void ZnDSVoice::followPosition() noexcept
{
    if (wholeSample)
        return;
    // A failed read is noticed while a frame is rendered but acted on here, at the next step of
    // the position.
    if (streamFailed)
    {
        reset();
        return;
    }
    if (position < (double) headEnd)
        return;

    const auto k = (int64_t) ((position - (double) headEnd) / (double) bufSize);
    if (k == currentSegment)
        return;

    // The last frame of the half being left has to be saved before the request below, because that
    // request lets the streaming thread overwrite this half with the segment after the new one. A
    // half that never became ready leaves silence as the neighbour.
    if (currentHalf >= 0)
    {
        if (ready)
        {
            const float* last = halves[(size_t) currentHalf].data() + (size_t) (bufSize - 1) * (size_t) channels;
            prevFrame = { last[0], channels == 2 ? last[1] : last[0] };
        }
        else
            prevFrame = {};
    }
    else
        prevFrame = headLastFrame;

    currentSegment = k;
    currentHalf = (int32_t) (k & 1);
    ready = false;
    underrunCounted = false;
    request.store (((uint64_t) serial << 32) | (uint64_t) (k + 2), std::memory_order_release);
    registry->signal();
}

bool ZnDSVoice::segmentReady() noexcept
{
    if (ready)
        return true;
    // The acquire pairs with the release in serviceStream, so the samples and guard frames of each
    // counted segment are visible once the count is.
    const uint64_t d = done.load (std::memory_order_acquire);
    if ((uint32_t) (d >> 32) != serial)
        return false;
    if ((d & failedBit) != 0)
        streamFailed = true;
    // The count covers segments from 0 on, so segment 2 is ready from a count of 3. The answer is
    // kept in `ready` until followPosition changes the segment.
    ready = (int64_t) (d & countMask) > currentSegment;
    return ready;
}

void ZnDSVoice::waitForSegment() noexcept
{
    // Without the thread no refill would come from it, and the loop below would sleep until its
    // deadline.
    if (! registry->isThreadRunning())
        return;
    const auto deadline = std::chrono::steady_clock::now() + offlineTimeout;
    while (! segmentReady() && ! streamFailed && std::chrono::steady_clock::now() < deadline)
    {
        registry->signal();
        std::this_thread::sleep_for (offlinePoll);
    }
    if (! ready)
        registry->offlineTimeouts.fetch_add (1, std::memory_order_relaxed);
}

// Block 0 is the head and block b is chunks[b - 1]. Returns false and leaves `out` alone when the
// frame lies outside the blocks or beyond the data held; a mono frame goes to both sides.
bool ZnDSVoice::headFrame (int32_t block, int64_t frame, float* out) const noexcept
{
    if (block < 0 || block >= headBlocks || frame < 0 || frame >= headFramesPerBlock)
        return false;
    const auto& data = block == 0 ? sample->head : sample->chunks[(size_t) block - 1];
    const auto index = (size_t) frame * (size_t) channels;
    if (index + (size_t) channels > data.size())
        return false;
    out[0] = data[index];
    out[1] = channels == 2 ? data[index + 1] : data[index];
    return true;
}

// Reads one frame by its offset in the current head block or half, where -1 and the two offsets
// past the end are valid too. With bufSize 400, interpolating at offset 399 takes 398 and 399 from
// the half and 400 and 401 from guard frames 0 and 1. Anything further out is silence.
void ZnDSVoice::frameAt (int64_t offset, float* out) noexcept
{
    out[0] = out[1] = 0.0f;
    const auto fromTail = [&] (const std::array<float, 4>& tail, int64_t k)
    {
        out[0] = tail[(size_t) (k * channels)];
        out[1] = channels == 2 ? tail[(size_t) (k * 2 + 1)] : out[0];
    };

    if (wholeSample)
    {
        const auto& data = sample->head;
        if (offset >= 0 && (uint64_t) offset < sample->wavFile.numFrames
            && (size_t) (offset + 1) * (size_t) channels <= data.size())
        {
            out[0] = data[(size_t) offset * (size_t) channels];
            out[1] = channels == 2 ? data[(size_t) offset * 2 + 1] : out[0];
        }
        return;
    }

    if (currentHalf < 0)
    {
        if (offset < 0)
        {
            // The first frame of the sample has no left neighbour, so it is repeated; later blocks
            // take the last frame of the block before.
            if (headBlock == 0)
                headFrame (0, 0, out);
            else
                headFrame (headBlock - 1, headFramesPerBlock - 1, out);
        }
        else if (offset < headFramesPerBlock)
            headFrame (headBlock, offset, out);
        else if (offset - headFramesPerBlock < 2)
        {
            if (headBlock == 0)
                fromTail (sample->headTail, offset - headFramesPerBlock);
            else if ((size_t) headBlock - 1 < sample->chunkTails.size())
                fromTail (sample->chunkTails[(size_t) headBlock - 1], offset - headFramesPerBlock);
        }
        return;
    }

    if (offset < 0)
    {
        out[0] = prevFrame[0];
        out[1] = channels == 2 ? prevFrame[1] : prevFrame[0];
    }
    else if (offset < bufSize)
    {
        const float* f = halves[(size_t) currentHalf].data() + (size_t) offset * (size_t) channels;
        out[0] = f[0];
        out[1] = channels == 2 ? f[1] : f[0];
    }
    else if (offset - bufSize < 2)
        fromTail (guardFrames[(size_t) currentHalf], offset - bufSize);
}

// Renders the frame at position p, which must lie in the head or in the segment followPosition
// chose last, because the offset is an unsigned difference from that segment's start. When the
// data is not there, left and right are left as they were.
void ZnDSVoice::processFrameHelper (double p, float* left, float* right) noexcept
{
    const auto frame = (uint64_t) p;
    const double fraction = p - (double) frame;
    uint64_t offset = frame;

    if (! wholeSample)
    {
        if (p < (double) headEnd)
        {
            if (headFramesPerBlock <= 0)
                return;
            // With 400 frames to a block, frame 950 lies in block 2 at offset 150.
            headBlock = (int32_t) (frame / (uint64_t) headFramesPerBlock);
            offset = frame - (uint64_t) headBlock * (uint64_t) headFramesPerBlock;
        }
        else
        {
            if (! segmentReady())
            {
                if (instrument->isHostNonRealtime())
                    waitForSegment();
                if (! segmentReady())
                {
                    // Counted once for each segment, however many frames are missed;
                    // followPosition clears the flag at the next switch.
                    if (! underrunCounted)
                        registry->underruns.fetch_add (1, std::memory_order_relaxed);
                    underrunCounted = true;
                    return;
                }
            }
            // With headEnd 1000, bufSize 400 and segment 2, frame 1850 has offset 50.
            offset = frame - headEnd - (uint64_t) currentSegment * (uint64_t) bufSize;
        }
    }

    // On a whole frame the sample is taken as it is, which spares the four reads of the
    // interpolator.
    if (fraction == 0.0 || std::abs (fraction) < 0x1p-52)
        getAudioSamples (offset, left, right);
    else
        resample (offset, (float) fraction, left, right);
}

// Offers a stretch of contiguous frames with the limits between which the interpolator's
// neighbours, one before and two after, all lie inside it. True does not mean that the current
// position is within these limits: at the edge of a block or half it can lie outside, and such
// frames need frameAt.
bool ZnDSVoice::frameSource (FrameSource& source) noexcept
{
    if (sample == nullptr || streamFailed)
        return false;
    if (wholeSample)
    {
        const uint64_t frames = sample->wavFile.numFrames;
        if (frames < 4 || frames * (uint64_t) channels > sample->head.size())
            return false;
        source = { sample->head.data(), 0, channels, 1.0, (double) (frames - 2) };
        return true;
    }
    if (position < (double) headEnd)
    {
        // Inside one head block, short of the stream.
        const auto frames = (uint64_t) headFramesPerBlock;
        if (frames < 4)
            return false;
        const auto block = (int32_t) ((uint64_t) position / frames);
        if (block >= headBlocks)
            return false;
        const auto& data = block == 0 ? sample->head : sample->chunks[(size_t) block - 1];
        if (data.size() < frames * (uint64_t) channels)
            return false;
        headBlock = block;
        const uint64_t base = (uint64_t) block * frames;
        // The upper limit also stops at headEnd, because from there on positions belong to the
        // stream even if the block holds more frames.
        source = { data.data(), base, channels, (double) (base + 1), std::min ((double) (base + frames - 2), (double) headEnd) };
        return true;
    }
    // Inside the current segment once its fill has arrived, short of a switch.
    if (currentHalf < 0 || bufSize < 4 || ! segmentReady())
        return false;
    const uint64_t base = headEnd + (uint64_t) currentSegment * (uint64_t) bufSize;
    // For a half of 400 frames based at 1800 the limits are 1801 and 2198: a position just below
    // 2198 needs frames 2196 to 2199, and 2199 is the last one in the half.
    source = { halves[(size_t) currentHalf].data(), base, channels, (double) (base + 1), (double) (base + (uint64_t) bufSize - 2) };
    return true;
}

void ZnDSVoice::getAudioSamples (uint64_t offset, float* left, float* right) noexcept
{
    if (! active.load (std::memory_order_relaxed) || sample == nullptr)
        return;
    float f[2];
    frameAt ((int64_t) offset, f);
    *left = f[0];
    *right = f[1];
}

// Reads past the end of the current block or half: for a streamed sample k of 0 and 1 give its two
// tail or guard frames, and a larger k gives silence.
void ZnDSVoice::getFutureSamples (float* left, float* right, int k) noexcept
{
    float f[2];
    frameAt ((currentHalf < 0 ? (int64_t) headFramesPerBlock : (int64_t) bufSize) + k, f);
    *left = f[0];
    *right = f[1];
}

void ZnDSVoice::resample (uint64_t offset, float t, float* left, float* right) noexcept
{
    if (! active.load (std::memory_order_relaxed) || sample == nullptr)
        return;
    const auto o = (int64_t) offset;
    float ym1[2], y0[2], y1[2], y2[2];
    frameAt (o - 1, ym1);
    frameAt (o, y0);
    frameAt (o + 1, y1);
    frameAt (o + 2, y2);
    *left = interpolate (ym1[0], y0[0], y1[0], y2[0], t);
    *right = channels == 2 ? interpolate (ym1[1], y0[1], y1[1], y2[1], t) : *left;
}

void ZnDSVoice::onEnded() noexcept
{
    if (wholeSample)
        return;
    // Only asks for the end: closing the file is a system call, so it is left to serviceStream.
    request.store (((uint64_t) serial << 32) | endedBit, std::memory_order_release);
    registry->signal();
}

// Takes one snapshot of the request, closes the file of a note that is over, sets up a new note,
// then fills up to the count asked for. Returns the number of fills.
int ZnDSVoice::serviceStream()
{
    const uint64_t req = request.load (std::memory_order_acquire);
    const auto s = (uint32_t) (req >> 32);
    const bool ended = (req & endedBit) != 0;
    const uint64_t count = req & countMask;

    // Compared by serial as well, because a voice may start its next note before the end of the
    // last one was served; each open is thus matched by one close.
    if ((s != servedSerial || ended) && openedSample != nullptr)
    {
        openedSample->closeFileIfNeeded();
        openedSample = nullptr;
    }
    if (ended)
    {
        servedSerial = s;
        servedEnded = true;
        servedSample = nullptr;
        return 0;
    }
    if (s != servedSerial || servedEnded)
    {
        servedSerial = s;
        servedEnded = false;
        fillsDone = 0;
        readFailed = false;
        servedSample = streamSample.load (std::memory_order_relaxed);
        streamPos = streamStart.load (std::memory_order_relaxed);
        capture = captureHead.load (std::memory_order_relaxed);
        if (servedSample != nullptr)
        {
            servedSample->openFileIfNeeded();
            openedSample = servedSample;
        }
    }
    if (servedSample == nullptr || readFailed)
        return 0;

    int fills = 0;
    // The count never goes beyond the segment after the one playing, which uses the other half, so
    // a fill does not overwrite a segment that is ready and being played.
    while (fillsDone < count)
    {
        // Read again before every fill, so a note that ended or was replaced during the pass costs
        // no further reads. A higher count for the same note waits for the next pass.
        const uint64_t now = request.load (std::memory_order_acquire);
        if ((uint32_t) (now >> 32) != s || (now & endedBit) != 0)
            break;
        fill ((int64_t) fillsDone, streamPos, readFailed);
        ++fillsDone;
        ++fills;
        // Stored after the fill, with release, since the audio thread may read the half as soon as
        // it sees the count. A failed fill is counted too, with failedBit set.
        done.store (((uint64_t) s << 32) | (readFailed ? failedBit : 0) | fillsDone, std::memory_order_release);
        if (readFailed)
        {
            registry->readErrors.fetch_add (1, std::memory_order_relaxed);
            break;
        }
    }
    return fills;
}

void ZnDSVoice::fill (int64_t segment, uint64_t& streamPosition, bool& failed)
{
    ZnSample& s = *servedSample;
    const auto& info = s.info;
    const int ch = std::clamp (s.wavFile.numChannels, 1, 2);
    auto& half = halves[(size_t) (segment & 1)];
    auto& guard = guardFrames[(size_t) (segment & 1)];
    const int32_t loopStart = clampLoopPoint (info.loopStartPos);
    const int32_t loopEnd = clampLoopPoint (info.loopEndPos);

    // Cleared first, so whatever the read does not reach, such as the part after the sample's end,
    // plays as silence and not as an older segment.
    std::fill (half.begin(), half.end(), 0.0f);
    guard.fill (0.0f);
    const uint64_t p = streamPosition;
    uint64_t written = 0;
    const uint64_t n = s.wavFile.readFramesCounted (half.data(), p, (uint64_t) bufSize, info.useLoop, loopStart, loopEnd,
                                                    true, written);
    // A read round a loop whose length divides the half comes back to where it started: only
    // the count of frames written tells that nothing was read.
    if (written == 0)
    {
        // Nothing read: the end of the sample, or a read that failed.
        if (p < s.wavFile.numFrames)
            failed = true;
        // The stream position stays put, so past the end each later segment is silent as well.
        return;
    }
    s.lastReadPos.store (n, std::memory_order_relaxed);
    float tail[4] {};
    // Reads the two frames that follow this half without moving the stream position, so the next
    // fill begins with the same two frames and the interpolator crosses the switch without a gap.
    s.wavFile.readFramesFilled (tail, n, 2, info.useLoop, loopStart, loopEnd, true);
    std::copy (tail, tail + 4, guard.begin());
    streamPosition = n;

    // A sample purged at start keeps its first buffer as its head.
    if (capture && segment == 0 && s.headFrames == bufSize && s.headState.load (std::memory_order_acquire) == 1
        && s.head.empty() && s.streamStartPos == 0)
    {
        // Copies only bufSize * ch floats, because the half may have room for more channels than
        // the sample has.
        s.head.assign (half.begin(), half.begin() + (ptrdiff_t) bufSize * ch);
        s.headTail = guard;
        s.countMemory ((int64_t) bufSize * ch * (int64_t) sizeof (float));
        s.streamStartPos = n;
        // Stored last, with release: a voice that sees state 2 in prepare then finds the head, its
        // tail and streamStartPos complete. Voices already playing keep the headEnd of 0 they
        // began with.
        s.headState.store (2, std::memory_order_release);
    }
}
