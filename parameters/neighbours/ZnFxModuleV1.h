#pragma once

/** Stand-in for the effects rack, reduced to the re-initialisation that the
    parameter list asks for. */
class ZnFxModuleV1
{
public:
    virtual ~ZnFxModuleV1() = default;

    /** Re-initialises every effect at 44,100 Hz (true) or at the engine rate. */
    virtual void reInit (bool at44100) = 0;
};
