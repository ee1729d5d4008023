#pragma once

#include "foundation/ZnCtrlMsg.h"

/** A list of note records with its storage inline: appending, dropping and
    clearing never allocate, so the control module can edit it on the audio
    thread. When full, append fails soft (the note is not recorded) and the
    overflow count rises. Order is kept: oldest first. */
class ZnNoteList
{
public:
    static constexpr int capacity = 64;

    int size() const noexcept { return count; }
    bool isEmpty() const noexcept { return count == 0; }
    ZnCtrlExt& operator[] (int i) noexcept { return items[i]; }
    const ZnCtrlExt& operator[] (int i) const noexcept { return items[i]; }
    ZnCtrlExt& back() noexcept { return items[count - 1]; }
    ZnCtrlExt* begin() noexcept { return items; }
    ZnCtrlExt* end() noexcept { return items + count; }
    const ZnCtrlExt* begin() const noexcept { return items; }
    const ZnCtrlExt* end() const noexcept { return items + count; }

    bool append (const ZnCtrlExt& note) noexcept
    {
        if (count >= capacity)
        {
            ++overflows;
            return false;
        }
        items[count++] = note;
        return true;
    }

    void removeAt (int i) noexcept
    {
        if (i < 0 || i >= count)
            return;
        for (int j = i + 1; j < count; ++j)
            items[j - 1] = items[j];
        --count;
    }

    void clear() noexcept { count = 0; }

    int overflows = 0;

private:
    ZnCtrlExt items[capacity];
    int count = 0;
};
