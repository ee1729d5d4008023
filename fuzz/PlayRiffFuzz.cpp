// A riff file (".briff") loaded into the edited riff as the riff page loads
// one, or else a standard MIDI file imported into it as the page imports
// one, then played by the riff player of the process's processor with its
// tempo sync off and on, through the control module and the instrument,
// for a bounded number of small blocks. The input is a transport block
// (fuzz/FuzzPlay.h) followed by the file. An abort, a sanitizer report or a
// sample that is not finite is a fault.
#include "FuzzPlay.h"

#include "foundation/XRDParametersEnum.h"
#include "plugin/XRDCtrlModulePlayers.h"
#include "riffbox/ZnRiffReplacement.h"

#include <algorithm>

namespace
{
void fuzzPlayRiff (const uint8_t* data, size_t size)
{
    const auto transport = torvellfuzz::takeTransport (data, size);
    const auto file = torvellfuzz::writeInput (data, size, "fuzz.briff");
    auto& p = torvellfuzz::resetProcessor (transport);
    auto& list = p.parameterList;
    ZnRiff given;
    {
        const std::lock_guard<std::recursive_mutex> lock (ZnRiffReplacement::lock());
        given = list.editedRiff_;
    }
    given.path = file.getParentDirectory().getFullPathName();
    given.name = "fuzz";
    if (! list.loadRiff (given))
    {
        auto& riffbox = p.ctrlModule.getPlayers()->riffPlayer;
        const std::lock_guard<std::recursive_mutex> lock (ZnRiffReplacement::lock());
        if (! riffbox.convertMidiToRiff (file.getFullPathName(), 0, false, list.positionState().load()))
            return;
        riffbox.riffInital (true);
        list.setParameter (R_Sync_Toggle, list.getParameter (R_Sync_Toggle));
    }

    // Each pass plays a bar at the riff's tempo and the host's, whichever is longer.
    double bar = torvellfuzz::hostBar (transport);
    {
        const std::lock_guard<std::recursive_mutex> lock (ZnRiffReplacement::lock());
        bar = std::max (bar, torvellfuzz::barSeconds (list.editedRiff_.tempo, 4, 4));
    }
    const int blocks = torvellfuzz::blocksPerPass (transport, 2, bar);
    for (const float sync : { 0.0f, 1.0f })
    {
        p.setParameterFromGUI (R_Sync_Toggle, sync, nullptr);
        if (transport.playToggle)
            p.setParameterFromGUI (R_Play_Toggle, 1.0f, nullptr);
        torvellfuzz::render (p, transport, blocks);
        p.setParameterFromGUI (R_Play_Toggle, 0.0f, nullptr);
    }
}
} // namespace

TORVELL_FUZZ_TARGET_PREPARED ("play-riff", fuzzPlayRiff, torvellfuzz::prepareProcessor)
