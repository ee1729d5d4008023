// Fuzz target for the binary Guitar Pro readers. Every input runs once
// through the reader its header picks, and once through each of the three
// readers from byte 0 on, so that every reader sees every mutation.
// Any outcome but a song or "load tab failed" is a fault; the sanitizers
// catch every read outside the buffer.
#include "tab/ZnGP4Reader.h"
#include "tab/ZnGP5Reader.h"
#include "tab/ZnGPVersion.h"

#include "FuzzSupport.h"

#include <cstdlib>
#include <cstring>

namespace
{
using torvellfuzz::expectSongOrFailure;

void fuzzBinaryTab (const uint8_t* data, size_t size)
{
    expectSongOrFailure ([&] {
        ZnTabSong song;
        ZnGPVersion::readSong (data, size, true, song);
    });

    const char* versions[] = { "FICHIER GUITAR PRO v3.00", "FICHIER GUITAR PRO v4.00", "FICHIER GUITAR PRO v5.00",
                               "FICHIER GUITAR PRO v5.10" };
    for (int i = 0; i < 4; ++i)
    {
        expectSongOrFailure ([&] {
            std::unique_ptr<ZnGP3Reader> reader;
            if (i == 0)
                reader = std::make_unique<ZnGP3Reader> (versions[i], false);
            else if (i == 1)
                reader = std::make_unique<ZnGP4Reader> (versions[i], false);
            else
                reader = std::make_unique<ZnGP5Reader> (versions[i], false);
            ZnTabByteReader in (data, size);
            ZnTabSong song;
            reader->readSong (in, song);
        });
    }
}
} // namespace

TORVELL_FUZZ_TARGET ("gp-binary", fuzzBinaryTab)
