#pragma once

/** Base of the fade tables: a fade time in seconds turned into a table of whole samples.
    position is the index of the next entry to apply, -1 while no fade runs; the owner sets it to 0
    to start a fade. Tables are built off the audio thread (construction, `setSampleRate`). */
class ZnFade
{
public:
    enum Curve
    {
        linear = 0,
        decibel = 1
    };

    virtual ~ZnFade() = default;

    /** Recomputes the length for a new rate (Hz) and rebuilds the tables, also when the rate is
        unchanged. Throws std::range_error("crossFade, the time is too small!") when the fade would
        be shorter than 2 samples; the fade is then left exactly as it was. Allocates. */
    virtual void setSampleRate (float sampleRate);

    int position = -1;

    int getLength() const noexcept { return length_; }
    float getTime() const noexcept { return time_; }
    float getSampleRate() const noexcept { return sampleRate_; }
    int getCurve() const noexcept { return curve_; }

protected:
    ZnFade (float timeSeconds, float sampleRate, int curve);

    /** Fills table with n gains rising (fadeIn) or falling along the curve. Other curve values
        leave the table untouched. */
    void fillTable (float* table, int n, bool fadeIn) const noexcept;

    virtual void rebuildTables() = 0;

    int length_ = 0;
    float time_;
    float sampleRate_;
    int curve_;
};
