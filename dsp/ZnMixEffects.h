#pragma once

/** The effects the product configurator runs on the buses and the output:
    the two channel equalisers (index 0 on the microphone bus, 1 on the DI
    bus) and the effects rack. Implemented by the effects side; the
    configurator runs nothing when it has none. Audio thread: process calls
    must neither allocate nor lock. */
class ZnMixEffects
{
public:
    virtual ~ZnMixEffects() = default;

    /** The rack has work: switched on, its equaliser fading out, or its
        reverb still ringing after being switched off. */
    virtual bool rackHasWork() const noexcept = 0;
    /** The rack over two channels of numFrames samples, in place. */
    virtual void processRack (float** channels, int numFrames) noexcept = 0;

    /** Channel equaliser `index` is still fading out after being switched off. */
    virtual bool channelEqFadingOut (int index) const noexcept = 0;
    /** Channel equaliser `index` over two channels, in place. */
    virtual void processChannelEq (int index, float** channels, int numFrames) noexcept = 0;
};
