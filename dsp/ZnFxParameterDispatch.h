#pragma once

#include "foundation/XRDParametersEnum.h"

class ZnFxModuleV1;

/** Applies one effects parameter (ids 46 to 306) to the rack's blocks, as the parameter list's
    dispatch does after it has stored the value (switch records are then current).

    Threads: the dispatch's thread (message thread, host threads). Changes that rebuild filters,
    tables or lines allocate here, never on the audio thread. */
class ZnFxParameterDispatch
{
public:
    static constexpr int firstId = FX_Bypassed;
    static constexpr int lastId = FX_ChannelEQ_2_Enabled8;

    /** Returns false for an id outside the effects range (nothing done). */
    static bool apply (ZnFxModuleV1& rack, int id, float value);
};
