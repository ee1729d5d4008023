// Fuzz target for the score readers: every input runs through the
// ".gpx" container, the ".gp" archive and the score document reader of both
// dialects. Any outcome but a song or "load tab failed" is a fault; the
// sanitizers catch every read outside the buffer.
#include "tab/ZnGP7Reader.h"
#include "tab/ZnGPIFReader.h"
#include "tab/ZnGPXReader.h"

#include "FuzzSupport.h"

#include <cstdlib>
#include <cstring>

namespace
{
using torvellfuzz::expectSongOrFailure;

void fuzzScore (const uint8_t* data, size_t size)
{
    expectSongOrFailure ([&] {
        ZnTabSong song;
        ZnGPXReader::readSong (data, size, true, song);
    });
    expectSongOrFailure ([&] {
        ZnTabSong song;
        ZnGP7Reader::readSong (data, size, true, song);
    });
    for (const auto dialect : { ZnGPIFReader::Dialect::gpx, ZnGPIFReader::Dialect::gp7 })
    {
        expectSongOrFailure ([&] {
            ZnTabSong song;
            ZnGPIFReader (dialect, false).readSong (data, size, song);
        });
    }
}
} // namespace

TORVELL_FUZZ_TARGET ("gp-score", fuzzScore)
