#pragma once

// Where the equalisers' band parameters sit in the parameter list: a band's
// parameter is its equaliser's base plus the field's offset plus the band.
namespace EQBandParams
{
inline constexpr int bandParamBases[] = { 61, 194, 251 };
inline constexpr int kType = 0, kFreq = 8, kQ = 16, kGain = 24, kOrder = 32, kActivated = 40, kEnabled = 48;
} // namespace EQBandParams
