#pragma once

#include "foundation/ZnParam.h"

#include <array>

/** The 354 parameters in id order: row i defines id i. Constant data, made
    when the program loads; any thread may read it. */
struct LocalParameterTable
{
    /** One row: the definition of one parameter as the list holds it once it
        has been built. */
    struct Row
    {
        const char* name;
        int kind;             // ZnParam::Kind
        float min;
        float max;
        float defaultValue;   // final default (for Log rows applied after the 20..20000 / 1000 definition)
        bool hostVisible;
        bool resettable;
        int offValue;         // Bool only: what getParameter answers while off, 0 or -1
        const char* tooltip;
    };

    static constexpr int numRows = 354;
    static constexpr int numFloat = 115;
    static constexpr int numFloatLog = 24;
    static constexpr int numInt = 101;
    static constexpr int numBool = 114;

    static const std::array<Row, numRows>& rows();
};
