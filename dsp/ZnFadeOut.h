#pragma once

#include "dsp/ZnFade.h"

#include <cstddef>
#include <vector>

/** A gain table from full level to silence. The owner applies it: while position >= 0 it multiplies
    its samples by the table from position on, advances position and sets it to -1 at the end. */
class ZnFadeOut : public ZnFade
{
public:
    /** Builds the table at once. Throws std::range_error when the fade is shorter than 2 samples. */
    explicit ZnFadeOut (float timeSeconds = 0.1f, float sampleRate = 44100.0f, int curve = decibel);

    const std::vector<float>& getTable() const noexcept { return fadeOut_; }
    float operator[] (int index) const noexcept { return fadeOut_[(size_t) index]; }

protected:
    void rebuildTables() override;

private:
    std::vector<float> fadeOut_;
};
