// A plug-in state as a host hands it back, restored through the entry the
// host calls (setStateInformation) on the process's processor, then
// rendered for a few small blocks: what the state switched on (a riff's
// play, the effects, the parameters) plays through the control module and
// the instrument; with the play flag of the transport block the riff the
// state holds is started too. The input is a transport block
// (fuzz/FuzzPlay.h) followed by the state. An abort, a sanitizer report or a
// sample that is not finite is a fault.
#include "FuzzPlay.h"

#include "foundation/XRDParametersEnum.h"

#include <algorithm>
#include <climits>

namespace
{
void fuzzPlayState (const uint8_t* data, size_t size)
{
    const auto transport = torvellfuzz::takeTransport (data, size);
    auto& p = torvellfuzz::resetProcessor (transport);
    p.setStateInformation (data, (int) std::min<size_t> (size, INT_MAX));
    p.waitForLoad();
    if (transport.playToggle)
        p.setParameterFromGUI (R_Play_Toggle, 1.0f, nullptr);
    torvellfuzz::render (p, transport, torvellfuzz::blocksPerPass (4));
}
} // namespace

TORVELL_FUZZ_TARGET_PREPARED ("play-state", fuzzPlayState, torvellfuzz::prepareProcessor)
