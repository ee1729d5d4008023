#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/** Where the bass neck lies in the editor: the fretboard view's rectangle
    and the fret and string geometry it draws and hit-tests with, in editor
    coordinates (1250 x 580). The header places the view and cuts its
    background with these; the view takes its tables from here. Constant
    data, any thread. */
struct XRDFretTables
{
    static constexpr int fretCount = 23;     // frets 0..22
    static constexpr int stringCount = 4;
    static constexpr int rowCount = stringCount + 1;
    static constexpr int highestFret = fretCount - 1;

    /** The fretboard view in the editor (x, y, width, height). */
    static constexpr int boundsX = 205, boundsY = 140, boundsWidth = 962, boundsHeight = 135;
    static juce::Rectangle<int> fretBoardBound() noexcept { return { boundsX, boundsY, boundsWidth, boundsHeight }; }

    /** y of the five row lines at each fret, top row first. String s (0..3,
        0 the lowest) lies between rows 3 - s and 4 - s; the strings run in
        perspective, closer together at the nut. */
    static constexpr std::array<std::array<int, fretCount>, rowCount> fretY_ { {
        { 186, 185, 184, 183, 183, 182, 182, 181, 181, 179, 178, 177, 177, 177, 176, 176, 175, 175, 175, 175, 175, 174, 174 },
        { 195, 195, 195, 195, 194, 193, 193, 193, 193, 192, 192, 192, 192, 192, 192, 192, 192, 192, 192, 192, 191, 191, 191 },
        { 206, 206, 207, 207, 207, 207, 207, 208, 208, 208, 208, 208, 209, 209, 209, 209, 209, 209, 209, 209, 209, 210, 210 },
        { 218, 218, 219, 220, 220, 221, 222, 222, 223, 223, 224, 224, 225, 225, 226, 226, 226, 227, 227, 227, 227, 228, 228 },
        { 229, 230, 231, 232, 233, 234, 235, 235, 236, 237, 238, 238, 239, 239, 240, 240, 241, 242, 242, 242, 243, 243, 243 },
    } };

    /** Left x of the cell of each fret. */
    static constexpr std::array<int, fretCount> fretXL_ {
        207, 239, 295, 344, 390, 434, 475, 514, 551, 586, 619, 650, 679, 707, 733, 758, 782, 804, 825, 844, 863, 880, 897
    };

    /** Right x of the cell of each fret. */
    static constexpr std::array<int, fretCount> fretXR_ {
        233, 291, 340, 386, 430, 471, 510, 547, 582, 615, 646, 675, 703, 729, 754, 778, 800, 821, 840, 859, 876, 893, 909
    };

    /** The headstock image in the editor (x, y, width, height); it lies
        above the tuner knobs where they overlap it. */
    static constexpr int headX = 36, headY = 166, headWidth = 202, headHeight = 85;
    static juce::Rectangle<int> headBound() noexcept { return { headX, headY, headWidth, headHeight }; }

    /** Where each string image lies in the editor (x, y, width, height),
        string 0 (the lowest) first; each strip frame is that size. */
    static constexpr std::array<std::array<int, 4>, stringCount> stringBounds_ { {
        { 238, 219, 925, 27 },
        { 238, 207, 925, 19 },
        { 238, 192, 925, 16 },
        { 238, 172, 925, 24 },
    } };
    static juce::Rectangle<int> stringBound (int s) noexcept
    {
        const auto& b = stringBounds_[(size_t) s];
        return { b[0], b[1], b[2], b[3] };
    }

    /** A fret index limited to the tables (0..22). */
    static constexpr int clampFret (int fret) noexcept
    {
        return fret < 0 ? 0 : (fret > highestFret ? highestFret : fret);
    }
};
