// A binary Guitar Pro file (".gp3", ".gp4", ".gp5"), read as the tab
// player's loader reads it (the reader its header picks, with the loader's
// flags), installed in the tab player of the process's processor and
// played: each playable track with the tempo sync off and on, through the
// control module and the instrument, for a bounded number of small blocks.
// The input is a transport block (fuzz/FuzzPlay.h: the host's position,
// tempo, time signature, playing flag, rate and block size) followed by the
// file. An abort (an exception out of the audio thread's noexcept path
// ends the process), a sanitizer report or a sample that is not finite is
// a fault.
#include "FuzzPlay.h"

namespace
{
void fuzzPlayBinaryTab (const uint8_t* data, size_t size)
{
    torvellfuzz::playTab (data, size, { "fuzz.gp5" });
}
} // namespace

TORVELL_FUZZ_TARGET_PREPARED ("play-gp-binary", fuzzPlayBinaryTab, torvellfuzz::prepareProcessor)
