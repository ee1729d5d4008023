/*
 * Feeds short headers, each built from a version text, to the version detection and checks the
 * kind found, the version reported and whether a reader can be made from the result. The table
 * covers accepted and refused texts; after it come the type of reader, the shortest length
 * accepted and the error a full read gives for an unknown version.
 */
#include "TabTestSupport.h"

#include "tab/ZnGP5Reader.h"

using namespace tabtest;

TEST (GuitarProVersion, HeaderPicksTheReader)
{
    using Kind = ZnGPVersion::Kind;
    struct Case
    {
        const char* text;
        Kind kind;
        const char* version;
    };
    // The version reported can differ from the text in the header: "v4.06" comes back as "v4.0",
    // but "L4.06" unchanged. Matching is case-sensitive, and a refused text leaves the version
    // empty.
    const Case cases[] = {
        { "FICHIER GUITAR PRO v3.00", Kind::gp3, "FICHIER GUITAR PRO v3.00" },
        { "FICHIER GUITAR PRO v3", Kind::gp3, "FICHIER GUITAR PRO v3" },
        { "FICHIER GUITAR PRO v4.00", Kind::gp4, "FICHIER GUITAR PRO v4.00" },
        { "FICHIER GUITAR PRO v4.06", Kind::gp4, "FICHIER GUITAR PRO v4.0" },
        { "FICHIER GUITAR PRO L4.06", Kind::gp4, "FICHIER GUITAR PRO L4.06" },
        { "FICHIER GUITAR PRO v4", Kind::gp4, "FICHIER GUITAR PRO v4" },
        { "FICHIER GUITAR PRO v5.00", Kind::gp5, "FICHIER GUITAR PRO v5.00" },
        { "FICHIER GUITAR PRO v5.10", Kind::gp5, "FICHIER GUITAR PRO v5.10" },
        { "FICHIER GUITAR PRO v5", Kind::gp5, "FICHIER GUITAR PRO v5" },
        { "fichier guitar pro v5.00", Kind::none, "" },
        { "FICHIER GUITAR PRO v6.00", Kind::none, "" },
        { "CLIPBOARD GUITAR PRO 5.00", Kind::none, "" },
        { "", Kind::none, "" },
    };
    for (const auto& c : cases)
    {
        const auto bytes = ByteWriter().header (c.text).bytes;
        const auto found = ZnGPVersion::detect (bytes.data(), bytes.size());
        EXPECT_EQ (found.kind, c.kind) << c.text;
        EXPECT_EQ (found.version, juce::String (c.version)) << c.text;
        EXPECT_EQ (found.createReader (true) == nullptr, c.kind == Kind::none) << c.text;
    }

    const auto gp5 = ZnGPVersion::detect (ByteWriter().header ("FICHIER GUITAR PRO v5.10").bytes.data(), 31);
    EXPECT_NE (dynamic_cast<ZnGP5Reader*> (gp5.createReader (true).get()), nullptr);
    const auto shortHeader = ByteWriter().header ("FICHIER GUITAR PRO v5.10").bytes;
    // A header needs 31 bytes; 30 are refused although the 24 characters of text would fit.
    EXPECT_EQ (ZnGPVersion::detect (shortHeader.data(), 30).kind, Kind::none);
    ZnTabSong song;
    EXPECT_EQ (readBytes (ByteWriter().header ("FICHIER GUITAR PRO v9").bytes, song), "load tab failed");
}
