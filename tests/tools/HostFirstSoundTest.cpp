// torvell-host's start-up time in its JSON ("first_sound_ms"): present for a
// render in which something sounds, -1 for one that stays silent. No timing
// is asserted: only that the field says whether, and that, a block sounded.
#include "TestSupport.h"
#include "e2e/HostDataRoot.h"

#include <gtest/gtest.h>

namespace
{
struct FirstSoundCase
{
    const char* name;
    juce::StringArray args;
    bool sounds;
};
} // namespace

TEST (HostFirstSound, ReportsTheStartUpTimeOnlyWhenABlockSounded)
{
    HostDataRoot root;
    ASSERT_TRUE (root.ok);

    const FirstSoundCase cases[] = {
        { "a note at 0 s", { "--note", "0:40:100:0.1", "--seconds", "0.1" }, true },
        { "a note in a later block", { "--note", "0.05:41:100:0.05", "--seconds", "0.1" }, true },
        { "no notes", { "--seconds", "0.1" }, false },
        { "a note after the end", { "--note", "0.2:40:100:0.1", "--seconds", "0.1" }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CommandResult result;
        const auto json = root.run (c.args, result);
        ASSERT_EQ (result.exitCode, 0) << result.output;
        ASSERT_TRUE (json.isObject()) << result.output;
        ASSERT_TRUE (json.hasProperty ("first_sound_ms")) << result.output;
        const double firstSound = json["first_sound_ms"];
        const double peak = json["peak"];
        if (c.sounds)
        {
            EXPECT_GT (firstSound, 0.0);
            EXPECT_GT (peak, 1.0e-6);
        }
        else
        {
            EXPECT_EQ (firstSound, -1.0);
            EXPECT_LE (peak, 1.0e-6);
        }
    }
}
