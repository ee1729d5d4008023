// A score document in its containers (".gpx", ".gp"), read as the tab
// player's loader reads each (the ".gpx" container first, then the ".gp"
// archive), installed in the tab player of the process's processor and
// played: each playable track with the tempo sync off and on, through the
// control module and the instrument, for a bounded number of small blocks.
// The input is a transport block (fuzz/FuzzPlay.h) followed by the file.
// An abort, a sanitizer report or a sample that is not finite is a fault.
#include "FuzzPlay.h"

namespace
{
void fuzzPlayScore (const uint8_t* data, size_t size)
{
    torvellfuzz::playTab (data, size, { "fuzz.gpx", "fuzz.gp" });
}
} // namespace

TORVELL_FUZZ_TARGET_PREPARED ("play-gp-score", fuzzPlayScore, torvellfuzz::prepareProcessor)
