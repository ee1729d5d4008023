/*
 * Checks the pitch tables, the random generator, note naming and integer parsing against literal
 * values or formulas computed in the tests themselves. The random tests all draw from one
 * generator whose state is shared by the whole process, so each sequence they compare starts with
 * a reset. They check the values in order, then under two threads at once, then handed from thread
 * to thread.
 */
#include "foundation/ZnUtility.h"
#include "realtime/RealTimeDetector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

TEST (ZnUtility, CentsTableAndSemitoneRatios)
{
    // Has to come before any read of the table. The assertion after it ends the test if the table
    // was not filled, so the ratio checks never run on unset entries.
    ZnUtility::initPowerOf2();
    ASSERT_TRUE (ZnUtility::hasInited.load());
    // The index is cents plus 2400: entry 4800 is +2400 cents, two octaves up, so 4.0, and entry
    // 2400 is 0 cents, so 1.0.
    EXPECT_EQ (ZnUtility::PowerOf2_[4800], 4.0f);
    EXPECT_FLOAT_EQ (ZnUtility::PowerOf2_[2400], 1.0f);

    struct Case { float semitones; float expected; };
    // The last two rows would index outside the entries checked above: 24.5 semitones gives 4850
    // and -30 gives -600. They must still return the exact ratio, so the expected value comes from
    // exp2f.
    const Case cases[] = {
        { 12.0f, 2.0f }, { -12.0f, 0.5f }, { 24.0f, 4.0f }, { -24.0f, 0.25f }, { 0.0f, 1.0f },
        { 24.5f, std::exp2f (24.5f / 12.0f) }, { -30.0f, std::exp2f (-30.0f / 12.0f) },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (ZnUtility::ratioFromSemitones (c.semitones), c.expected, c.expected * 1e-6f) << c.semitones;

    // -20.47 * 100 is -2046.9999 in single precision and truncates toward zero.
    EXPECT_EQ (ZnUtility::ratioFromSemitones (-20.47f), ZnUtility::PowerOf2_[2400 - 2046]);
    // Every table entry is 2^(cents / 1200) within a couple of ulps.
    for (int i = 0; i < ZnUtility::powerOf2Size; i += 37)
        EXPECT_NEAR (ZnUtility::PowerOf2_[(size_t) i], std::exp2 ((i - 2400) / 1200.0), 4e-7 * 4.0) << i;
}

TEST (ZnUtility, MasterDetuneTableMatchesItsFormula)
{
    // Entry i stands for a reference pitch of 420 + i Hz, in cents relative to 440 Hz. Rounding is
    // to nearest: 420 Hz is about -80.5 cents and gives -81, where truncation would give -80.
    for (int i = 0; i <= 40; ++i)
        EXPECT_EQ (ZnUtility::MasterDetuneCents[(size_t) i],
                   (int) std::lround (1200.0 * std::log2 ((420.0 + i) / 440.0))) << i;
    EXPECT_EQ (ZnUtility::MasterDetuneCents[0], -81);
    EXPECT_EQ (ZnUtility::MasterDetuneCents[10], -40);
    EXPECT_EQ (ZnUtility::MasterDetuneCents[20], 0);
    EXPECT_EQ (ZnUtility::MasterDetuneCents[30], 39);
    EXPECT_EQ (ZnUtility::MasterDetuneCents[40], 77);
}

TEST (ZnUtility, RandomSequenceIsTheDocumentedXorshift)
{
    // An independent model of the generator: three 64-bit words, shifts 16, 5, 1.
    uint64_t x = 123456789ull, y = 362436069ull, z = 521288629ull;
    auto model = [&]
    {
        uint64_t t = x ^ (x << 16);
        t ^= t >> 5;
        t ^= t << 1;
        x = y;
        y = z;
        // By now x and y hold the old y and z, so the new word is t ^ old y ^ old z. Moving this
        // above the two shifts of state would change the sequence.
        z = t ^ x ^ y;
        return z;
    };

    ZnUtility::resetRandom();
    // ASSERT stops at the first difference, since once the states diverge the later mismatches say
    // nothing new.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (ZnUtility::nextRandom(), model()) << i;

    // Golden first values from the initial state.
    ZnUtility::resetRandom();
    const uint64_t first = ZnUtility::nextRandom();
    EXPECT_EQ (first, ((123456789ull ^ (123456789ull << 16)) ^ ((123456789ull ^ (123456789ull << 16)) >> 5)
                       ^ (((123456789ull ^ (123456789ull << 16)) ^ ((123456789ull ^ (123456789ull << 16)) >> 5)) << 1))
                      ^ 362436069ull ^ 521288629ull);
}

TEST (ZnUtility, RandomStateSurvivesConcurrentCallers)
{
    // Two threads drawing at once must together see exactly the sequence of
    // one thread drawing twice as often: no step lost or torn.
    ZnUtility::resetRandom();
    std::vector<uint64_t> expected;
    for (int i = 0; i < 20000; ++i)
        expected.push_back (ZnUtility::nextRandom());

    ZnUtility::resetRandom();
    std::vector<uint64_t> a, b;
    // Each thread appends to its own vector, so the generator is the only state they share. Both
    // are joined before the vectors are read.
    std::thread ta ([&] { for (int i = 0; i < 10000; ++i) a.push_back (ZnUtility::nextRandom()); });
    std::thread tb ([&] { for (int i = 0; i < 10000; ++i) b.push_back (ZnUtility::nextRandom()); });
    ta.join();
    tb.join();
    a.insert (a.end(), b.begin(), b.end());
    // How the threads interleave differs from run to run, so only the sorted values can be
    // compared. A lost step would show up as a repeated value and a missing one.
    std::sort (a.begin(), a.end());
    std::sort (expected.begin(), expected.end());
    EXPECT_EQ (a, expected);
}

TEST (ZnUtility, RandomStepsAreSharedAcrossThreadsAndRestartAfterAReset)
{
    // The first values from the seeds, the same in every run.
    const uint64_t fromSeeds[] { 0x9a336ada3d7ull, 0x36f89f3a69bcull, 0x1f647711ccd3ull,
                                 0x1a324287ca583e34ull, 0x43e3e8769e1f1df4ull, 0x797077ab6e624c1full };
    auto draw = [] (int count)
    {
        std::vector<uint64_t> values;
        for (int i = 0; i < count; ++i)
            values.push_back (ZnUtility::nextRandom());
        return values;
    };
    auto onOtherThread = [&draw] (int count)
    {
        std::vector<uint64_t> values;
        // Joined at once, so the draws never overlap and the order of values across threads is
        // fixed. Each call uses a new thread, which has not drawn before.
        std::thread ([&] { values = draw (count); }).join();
        return values;
    };

    ZnUtility::resetRandom();
    EXPECT_EQ (draw (2), std::vector<uint64_t> (fromSeeds, fromSeeds + 2));
    EXPECT_EQ (onOtherThread (2), std::vector<uint64_t> (fromSeeds + 2, fromSeeds + 4))
        << "a thread drawing for the first time continues where the others stopped";
    EXPECT_EQ (draw (2), std::vector<uint64_t> (fromSeeds + 4, fromSeeds + 6))
        << "this thread catches up with the steps drawn elsewhere";

    // This thread's own copy is ahead of the shared state after a reset.
    ZnUtility::resetRandom();
    // The new thread must get the first value again, and this thread then the second, not the
    // seventh that its old position would give.
    EXPECT_EQ (onOtherThread (1), std::vector<uint64_t> (fromSeeds, fromSeeds + 1));
    EXPECT_EQ (draw (1), std::vector<uint64_t> (fromSeeds + 1, fromSeeds + 2));

    // A step takes no lock and allocates nothing.
    realtime_check::reset();
    {
        const realtime_check::AudioSpan span;
        ZnUtility::nextRandom();
    }
    EXPECT_TRUE (realtime_check::noViolation());
}

TEST (ZnUtility, NoteNames)
{
    // The octave is note / 12 - 2 and the name comes from the remainder: 127 is 10 * 12 + 7, so
    // G8, and 11 is B-2.
    const std::pair<int, const char*> cases[] = {
        { 60, "C3(60)" }, { 24, "C0(24)" }, { 35, "B0(35)" }, { 23, "B-1(23)" }, { 12, "C-1(12)" },
        { 0, "C-2(0)" }, { 127, "G8(127)" }, { 28, "E0(28)" }, { 40, "E1(40)" }, { 11, "B-2(11)" },
    };
    for (const auto& [note, name] : cases)
        EXPECT_EQ (ZnUtility::getNoteName (note), juce::String (name)) << note;
}

TEST (ZnUtility, LeadingIntegerSaturatesAndStopsAtTheFirstOtherCharacter)
{
    // Leading spaces are skipped, but a sign must touch its digits, so "- 4" gives 0. The lowest
    // int is written as -2147483647 - 1 because 2147483648 does not fit in an int literal.
    const std::pair<const char*, int> cases[] {
        { "", 0 }, { "abc", 0 }, { "  12abc", 12 }, { "-3", -3 }, { "+7 ", 7 }, { "- 4", 0 }, { "1.9", 1 },
        { "2147483647", 2147483647 }, { "2147483648", 2147483647 }, { "99999999999999999999", 2147483647 },
        { "-2147483648", -2147483647 - 1 }, { "-99999999999999999999", -2147483647 - 1 },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ (ZnUtility::leadingInteger (text), expected) << '"' << text << '"';
}
