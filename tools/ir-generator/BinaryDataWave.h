#pragma once

// The reverb's built-in impulse responses, synthesised at build time by torvell-ir-generator and
// embedded as stereo 24-bit 44.1 kHz WAV images. Sizes come from the embedded data itself.
namespace BinaryDataWave
{
struct Resource
{
    const char* data;
    int size;
};

/** The four images in IR type order: "Room", "Small Hall", "Hall", "Large Hall". */
Resource get (int index) noexcept;
constexpr int count = 4;
} // namespace BinaryDataWave
