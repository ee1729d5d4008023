#pragma once

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <vector>

/** Scrolling histories handed from a view's timer to the render thread
    whole: a few rows of equal length, each a history whose newest value is
    at its end. The writer shifts every row by one and appends under one
    brief lock; the reader copies all rows under the same lock, so a render
    pass never sees a half-shifted row or rows one step apart. Sized once;
    neither side allocates after the reader's first take. Standard C++
    only. One writer thread, one reader thread (both may also read the
    newest values). */
class RingHandOver
{
public:
    RingHandOver (size_t rows, size_t length, float initial) : rows_ (rows, std::vector<float> (length, initial)) {}

    /** Writer: every row moves one step towards its start and takes its
        value from values (one per row) at its end. */
    void pushAll (const float* values)
    {
        std::lock_guard<std::mutex> lock (lock_);
        for (size_t r = 0; r < rows_.size(); ++r)
        {
            auto& row = rows_[r];
            if (row.empty())
                continue;
            std::move (row.begin() + 1, row.end(), row.begin());
            row.back() = values[r];
        }
    }

    /** Writer: row r takes one value throughout. */
    void fill (size_t r, float value)
    {
        std::lock_guard<std::mutex> lock (lock_);
        std::fill (rows_[r].begin(), rows_[r].end(), value);
    }

    /** Reader: copies every row into out (sized here on the first call only). */
    void take (std::vector<std::vector<float>>& out) const
    {
        if (out.size() != rows_.size())
            out.assign (rows_.size(), std::vector<float> (length()));
        std::lock_guard<std::mutex> lock (lock_);
        for (size_t r = 0; r < rows_.size(); ++r)
            std::copy (rows_[r].begin(), rows_[r].end(), out[r].begin());
    }

    /** The newest value of row r. */
    float newest (size_t r) const
    {
        std::lock_guard<std::mutex> lock (lock_);
        return rows_[r].empty() ? 0.0f : rows_[r].back();
    }

    size_t rows() const noexcept { return rows_.size(); }
    size_t length() const noexcept { return rows_.empty() ? 0 : rows_[0].size(); }

private:
    mutable std::mutex lock_;
    std::vector<std::vector<float>> rows_;   // guarded by lock_
};
