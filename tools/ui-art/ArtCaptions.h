#pragma once

/** Short names drawn into the images around the controls they name: the
    main page's control plate and background, the channel equaliser window
    and the dice window. Each name is taken from the first line of the
    tooltip of the parameter the control is bound to. Captions in images are
    English only: images are not translated.

    Boxes are in the coordinates of the component that draws the image;
    (originX, originY) is where that component draws the image, so the box in
    the image is (x - originX, y - originY, w, h). */
struct ArtCaption
{
    const char* symbol;   // BinaryDataCommon item the caption is drawn into
    int originX, originY;
    int parameterId;      // the named control's parameter; -1 for an unbound control
    const char* text;
    int x, y, w, h;
    int otherParameterId = -1;   // a second control that takes the same place; the caption names both
};

namespace ArtCaptions
{
constexpr int plateX = 319, plateY = 26;   // the main page draws its control plate here

inline constexpr ArtCaption table[] {
    // main page, above the mixer faders (on the control plate)
    { "temp_binary_data_433", plateX, plateY, 0, "Body", 321, 30, 37, 13 },
    { "temp_binary_data_433", plateX, plateY, 1, "Amb", 361, 30, 37, 13 },
    { "temp_binary_data_433", plateX, plateY, 2, "DI", 420, 30, 37, 13 },
    { "temp_binary_data_433", plateX, plateY, 3, "Master", 478, 30, 39, 13 },
    // the knobs
    { "temp_binary_data_433", plateX, plateY, 4, "Pan", 536, 30, 50, 13 },
    { "temp_binary_data_433", plateX, plateY, 17, "DI Delay", 612, 30, 50, 13 },
    { "temp_binary_data_433", plateX, plateY, 18, "Capo", 678, 30, 50, 13 },
    { "temp_binary_data_433", plateX, plateY, 9, "Buzz", 770, 30, 50, 13 },
    // the gain faders
    { "temp_binary_data_433", plateX, plateY, 11, "Release", 876, 30, 37, 13 },
    { "temp_binary_data_433", plateX, plateY, 12, "Fx", 916, 30, 37, 13 },
    { "temp_binary_data_433", plateX, plateY, 14, "Fret A", 956, 30, 37, 13 },
    { "temp_binary_data_433", plateX, plateY, 15, "Fret R", 996, 30, 37, 13 },
    // main page background, under the wheels
    { "temp_binary_data_432", 0, 0, 19, "Bend", 40, 257, 41, 12 },
    { "temp_binary_data_432", 0, 0, 20, "Vibrato", 81, 257, 41, 12 },
    // channel equaliser window, under the band's value boxes (band 1 of channel 1 stands for both)
    { "temp_binary_data_257", 0, 0, 194, "Type", 452, 283, 50, 12 },
    { "temp_binary_data_257", 0, 0, 202, "Freq", 506, 283, 60, 12 },
    { "temp_binary_data_257", 0, 0, 218, "Gain/Order", 568, 283, 60, 12, 226 },
    { "temp_binary_data_257", 0, 0, 210, "Q", 631, 283, 60, 12 },
    // dice window, left of its boxes
    { "temp_binary_data_482", 0, 0, 36, "Root", 5, 10, 35, 26 },
    { "temp_binary_data_482", 0, 0, 38, "Vel", 102, 10, 28, 26 },
    { "temp_binary_data_482", 0, 0, 35, "Notes", 5, 39, 35, 26 },
    { "temp_binary_data_482", 0, 0, 37, "Style", 5, 68, 35, 26 },
    { "temp_binary_data_482", 0, 0, -1, "Scale", 5, 97, 35, 26 },
};
} // namespace ArtCaptions
