// The riff files and the MIDI import: every input is read as a riff file
// (".briff") and as a standard MIDI file imported into the edited riff, each
// through the file loader the riff page calls, and the riffbox is then
// re-initialised and re-timed on what was read, as after the page's load.
#include "FuzzSupport.h"
#include "tests/riffbox/RiffboxFixture.h"

#include "riffbox/ZnRiffFile.h"

namespace
{
void fuzzRiff (const uint8_t* data, size_t size)
{
    const auto file = torvellfuzz::writeInput (data, size, "fuzz.briff");
    {
        RiffboxFixture f;
        ZnRiff given;
        given.path = file.getParentDirectory().getFullPathName();
        given.name = "fuzz";
        if (ZnRiffFile::loadRiff (f.riff, given))
        {
            f.box.riffInital (false);
            f.retime();
        }
    }
    {
        RiffboxFixture f;
        if (f.box.convertMidiToRiff (file.getFullPathName(), 0, false, 0))
        {
            f.box.riffInital (false);
            f.retime();
        }
    }
}
} // namespace

TORVELL_FUZZ_TARGET ("riff", fuzzRiff)
