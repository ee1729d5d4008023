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
#include "riffbox/ZnRiffReplacement.h"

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
    // A bar at the tempo of the riff the state holds and the host's,
    // whichever is longer.
    double bar = torvellfuzz::hostBar (transport);
    {
        const std::lock_guard<std::recursive_mutex> lock (ZnRiffReplacement::lock());
        bar = std::max (bar, torvellfuzz::barSeconds (p.parameterList.editedRiff_.tempo, 4, 4));
    }
    torvellfuzz::render (p, transport, torvellfuzz::blocksPerPass (transport, 1, bar));
}
} // namespace

TORVELL_FUZZ_TARGET_PREPARED ("play-state", fuzzPlayState, torvellfuzz::prepareProcessor)
