#pragma once

/** The preset kinds. The value is stored with each library and indexes
    ZnPresetManager::presetPathMap_; kind 5 has no folder and no library. */
enum PresetType : int
{
    Global = 0,
    Compressor = 1,
    Echo = 2,
    EQ = 3,
    Reverb = 4,
    FXRack = 5,
    Tune = 6,
    Chord = 7,
    Pattern = 8,
    Riff = 9,
    Amp = 10
};
