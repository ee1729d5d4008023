// The processor's audio callback, transport and parameter entry points.
#include "tests/plugin/ProcessorFixture.h"

using namespace processor_test;

TEST (ProcessorAudio, ANoteSoundsAfterTheFirstLoad)
{
    auto p = makeReady();
    EXPECT_EQ (p->loadStatus, "Success");
    EXPECT_EQ (p->loadResult.load(), 0);
    EXPECT_GT (playNote (*p), 0.001f);
}
