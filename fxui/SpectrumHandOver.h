#pragma once

#include "dsp/EQHistoryData.h"

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <vector>

/** Hands an equaliser's two spectrum frames (input and output, vertices of
    log10 frequency and amplitude) from the view's timer to the render
    thread whole: both sides copy under one brief lock, so a render pass
    never reads a frame the timer is still writing. Sized once; neither side
    allocates afterwards. Standard C++ only. One writer thread, one reader
    thread. */
class SpectrumHandOver
{
public:
    struct Vertex
    {
        float frequency;
        float amplitude;
    };

    explicit SpectrumHandOver (size_t vertices) : input_ (vertices), output_ (vertices) {}

    /** Writer: the first vertices() entries of both frames (shorter frames
        leave the rest as it was). */
    void publish (const std::vector<EQHistoryData>& input, const std::vector<EQHistoryData>& output)
    {
        std::lock_guard<std::mutex> lock (lock_);
        copyIn (input, input_);
        copyIn (output, output_);
        ++serial_;
    }

    /** Reader: copies the latest frames into in and out (sized here on the
        first call only) and returns how many frames were published so far. */
    unsigned long take (std::vector<Vertex>& in, std::vector<Vertex>& out)
    {
        in.resize (input_.size());
        out.resize (output_.size());
        std::lock_guard<std::mutex> lock (lock_);
        std::copy (input_.begin(), input_.end(), in.begin());
        std::copy (output_.begin(), output_.end(), out.begin());
        return serial_;
    }

    size_t vertices() const noexcept { return input_.size(); }

private:
    static void copyIn (const std::vector<EQHistoryData>& from, std::vector<Vertex>& to)
    {
        const size_t n = std::min (from.size(), to.size());
        for (size_t i = 0; i < n; ++i)
            to[i] = { from[i].x, from[i].y };
    }

    std::mutex lock_;
    std::vector<Vertex> input_, output_;   // guarded by lock_
    unsigned long serial_ = 0;             // guarded by lock_
};
