#pragma once

/** One MIDI channel setting of a Guitar Pro file, and the channel of a track. */
struct ZnTabMidiChannel
{
    int channel = 0;
    int effectChannel = 0;
    int instrument = 25;
    int volume = 127;
    int balance = 64;
    int chorus = 0;
    int reverb = 0;
    int phaser = 0;
    int tremolo = 0;
};
