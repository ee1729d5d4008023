// db-shapes: writes a sample database grown by one shape of content, for
// timing the loader through the plug-in (see DbShapes.h for the shapes).
#include "DbShapes.h"

#include <juce_core/juce_core.h>

#include <cstdio>

namespace
{
const char* const usage =
    "usage: db-shapes IN_DBConfig.cf OUT_DBConfig.cf SHAPE BYTES\n"
    "  Decodes IN (the memory-block base-64 text of a sample database), adds\n"
    "  about BYTES bytes of SHAPE to its document and writes it encoded to OUT.\n"
    "  BYTES may end in K or M. SHAPE: duplicate-attributes, compact-attributes,\n"
    "  groups-and-cycles, sample-copies, cue-copies (spread over the samples,\n"
    "  at least one copy after each).\n";

// Returns the exit code, so that main can report and leave in one statement.
int fail (const juce::String& message)
{
    std::fprintf (stderr, "db-shapes: %s\n", message.toRawUTF8());
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 5)
    {
        std::fputs (usage, stderr);
        return 2;
    }
    const auto shape = DbShapes::shapeNamed (argv[3]);
    if (! shape)
        return fail ("unknown shape " + juce::String (argv[3]));
    const juce::String sizeText (argv[4]);
    // The parse stops at the first character that is not a digit, so "64K" gives 64 here and the
    // suffix below makes it 64 << 10 = 65536. Text without digits gives 0, for which addShape
    // still adds one unit of the shape.
    auto bytes = (size_t) sizeText.getLargeIntValue();
    if (sizeText.endsWithIgnoreCase ("K"))
        bytes <<= 10;
    else if (sizeText.endsWithIgnoreCase ("M"))
        bytes <<= 20;

    juce::MemoryBlock decoded;
    // A file that cannot be read comes back as empty text, which does not decode, so a missing IN
    // is reported here too.
    if (! decoded.fromBase64Encoding (juce::File (juce::String (argv[1])).loadFileAsString()))
        return fail ("cannot decode " + juce::String (argv[1]));
    const auto grown = DbShapes::addShape (decoded.toString().toStdString(), *shape, bytes);
    if (! grown)
        return fail ("the document lacks what the shape needs");
    // JUCE's own form: the byte count in decimal, a dot, then six bits per character, so the file
    // is about a third larger than the document.
    const auto encoded = juce::MemoryBlock (grown->data(), grown->size()).toBase64Encoding();
    // IN was read completely before this point, so OUT may name the same file.
    if (! juce::File (juce::String (argv[2])).replaceWithText (encoded))
        return fail ("cannot write " + juce::String (argv[2]));
    std::printf ("{\"shape\": \"%s\", \"document_bytes\": %zu, \"file_bytes\": %d}\n", DbShapes::nameOf (*shape),
                 grown->size(), encoded.getNumBytesAsUTF8());
    return 0;
}
