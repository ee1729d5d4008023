/*
 * Checks the decoder for JUCE's base64 form, a decimal byte count, a dot, then six-bit characters,
 * in three ways: round trips through the framework's own encoder, texts that must be refused, and
 * exact bit patterns. A small decode() wrapper passes the text with its length and a size cap.
 */
#include "engine/ZnBase64Block.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace
{
ZnBase64Block::Status decode (const std::string& text, std::vector<uint8_t>& out, size_t cap = 1 << 20)
{
    return ZnBase64Block::decode (text.data(), text.size(), out, cap);
}
} // namespace

TEST (ZnBase64Block, ReadsWhatTheFrameworkWrites)
{
    // A fixed seed keeps a failing size repeatable.
    juce::Random random (7);
    // Covers empty input and every remainder modulo 3, since 3 bytes fill 4 characters exactly.
    for (int size : { 0, 1, 2, 3, 4, 5, 17, 255, 4096 })
    {
        juce::MemoryBlock block ((size_t) size);
        for (int i = 0; i < size; ++i)
            block[i] = (char) random.nextInt (256);
        auto text = block.toBase64Encoding().toStdString();
        // Lands halfway between the dot and the end: for "3.AAAA", (1 + 1 + 6) / 2 = 4 splits the
        // characters in two. For "0." it is simply appended.
        text.insert ((text.find ('.') + 1 + text.size()) / 2, "\r\n ");   // characters outside the alphabet are skipped
        std::vector<uint8_t> out;
        ASSERT_EQ (decode (text, out), ZnBase64Block::Status::ok) << size;
        ASSERT_EQ (out.size(), (size_t) size);
        // An empty block may have no data pointer to hand to memcmp.
        if (size > 0)
        {
            EXPECT_EQ (std::memcmp (out.data(), block.getData(), (size_t) size), 0) << size;
        }
    }
}

TEST (ZnBase64Block, RefusesMalformedText)
{
    std::vector<uint8_t> out;
    struct Case { std::string text; ZnBase64Block::Status status; size_t size; };
    // Skipped characters carry no bits: "2.~~AAA" has three that count, and their 18 bits cover
    // the 16 needed.
    const Case cases[] {
        { "no dot here", ZnBase64Block::Status::noDot, 0 },
        { "", ZnBase64Block::Status::noDot, 0 },
        { ".", ZnBase64Block::Status::malformed, 0 },
        { "-1.AAAA", ZnBase64Block::Status::malformed, 0 },
        { "3x.AAAA", ZnBase64Block::Status::malformed, 0 },
        { "4.AAAA", ZnBase64Block::Status::malformed, 0 },          // 24 bits cannot carry 4 bytes
        { "99999999999999999999999.AA", ZnBase64Block::Status::malformed, 0 },
        { "3.AAAA", ZnBase64Block::Status::ok, 3 },
        { "0.", ZnBase64Block::Status::ok, 0 },
        { "2.~~AAA", ZnBase64Block::Status::ok, 2 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (decode (c.text, out), c.status) << c.text;
        EXPECT_EQ (out.size(), c.size) << c.text;
    }
    // The same text passed above; only the cap of 2, below the declared 3 bytes, refuses it.
    EXPECT_EQ (decode ("3.AAAA", out, 2), ZnBase64Block::Status::malformed);
}

TEST (ZnBase64Block, DigitValuesAndBitOrder)
{
    // Bits fill each byte from its lowest; characters from "+" to "z" outside
    // the alphabet count as 0, others (bytes above 127 among them) are skipped.
    struct Case { std::string text; std::vector<uint8_t> bytes; };
    // A is 1 and B is 2, so "AB" gives 1 + 128 = 0x81. Bits beyond the declared size are dropped:
    // "zzz" makes 0x34d34, of which two bytes remain. The literal with \xff is split because a hex
    // escape would otherwise take in the 9.
    const Case cases[] {
        { "1.+A", { 63 | (1 << 6) } },
        { "1.AB", { 1 | (2 << 6) } },
        { "2.zzz", { 0x34, 0x4d } },          // 52 | 52 << 6 | 52 << 12
        { "1./[", { 0 } },
        { "1.\x80\xff" "9 A", { 62 | (1 << 6) } },
        { "3.++++", { 0xff, 0xff, 0xff } },
        { "4.AAAAAA", { 0x41, 0x10, 0x04, 0x41 } },
    };
    for (const auto& c : cases)
    {
        std::vector<uint8_t> out;
        ASSERT_EQ (decode (c.text, out), ZnBase64Block::Status::ok) << c.text;
        EXPECT_EQ (out, c.bytes) << c.text;
    }
}
