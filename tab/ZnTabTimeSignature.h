#pragma once

#include "tab/ZnTabDuration.h"

/** A time signature: numerator over the denominator's note value. */
struct ZnTabTimeSignature
{
    ZnTabDuration denominator;   // value 1 until a file sets it
    int numerator = 4;

    /** Length of one measure in ticks (numerator × denominator length). */
    int getMeasureLength() const noexcept { return numerator * denominator.getLength(); }
};
