#pragma once

/** One point of a bend or tremolo bar: position 0..1200 across the note
    (600 the middle), pitch offset in the reader's unit, vibrato flag. */
struct ZnTabBendPoint
{
    int position = 0;
    int value = 0;
    bool vibrato = false;
};
