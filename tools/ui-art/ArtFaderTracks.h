#pragma once

#include "fxui/FXFaderBounds.h"

/** The tracks of the effect views' faders, drawn into the views' overlays:
    a fader draws only its thumb and leaves the track to the background.
    Each track lies under its fader as the view places it; a view shows its
    overlay from the overlay's pixel (1, 1) on, so the track in the image is
    the fader's rectangle moved by (1, 1). */
struct ArtFaderTrack
{
    const char* symbol;   // BinaryDataCommon overlay the track is drawn into
    juce::Rectangle<int> fader;   // in view coordinates
};

namespace ArtFaderTracks
{
constexpr int viewOriginX = -1, viewOriginY = -1;   // where a view draws its overlay

inline const ArtFaderTrack table[] {
    { "temp_binary_data_1", FXFaderBounds::compressorMakeup() },
    { "temp_binary_data_5", FXFaderBounds::equaliserMakeup() },
    { "temp_binary_data_4", FXFaderBounds::delaySend() },
    { "temp_binary_data_4", FXFaderBounds::delayReverbSend() },
    { "temp_binary_data_32", FXFaderBounds::reverbSend() },
};
} // namespace ArtFaderTracks
