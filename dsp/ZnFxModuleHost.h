#pragma once

class ZnFxModuleV1;

/** The side of a parameter list that an effects rack plugs into: the slot
    holding the rack that the list's effect parameters reach. A rack built on
    such a list fills the slot with itself and, when destroyed, empties it if
    it still holds that rack. Message thread. */
class ZnFxModuleHost
{
public:
    virtual ~ZnFxModuleHost() = default;

    /** The rack the list drives; null while there is none. */
    virtual ZnFxModuleV1*& fxModuleSlot() noexcept = 0;
};
