#pragma once

#include "engine/ZnVoice.h"

/** A voice that reads a sample held whole in memory (the sample's head).
    Frames outside the stored ones read as silence. Audio thread. */
class ZnMemoryVoice : public ZnVoice
{
public:
    using ZnVoice::ZnVoice;

    void processFrameHelper (double position, float* left, float* right) noexcept override;
    void getAudioSamples (uint64_t frame, float* left, float* right) noexcept override;
    void resample (uint64_t frame, float fraction, float* left, float* right) noexcept override;

protected:
    bool frameSource (FrameSource& source) noexcept override;

private:
    /** Frames the head holds: the whole sample, or a streamed sample's head. */
    uint64_t storedFrames() const noexcept;
};
