/*
 * Turns a stored skin name into a skin number and a combo row, and works out where a piano key
 * sits for a skin. getKeyRange builds on isBlackKey and keyLeftEdge, which reads the offset
 * tables.
 */
#include "ui/ZnKeyboardSkins.h"

#include <juce_audio_basics/juce_audio_basics.h>

const juce::String KeyboardSkinNames[3] = { "Control Keys", "Seaboard Keys", "Dark Keys" };
const int keyboardSkinIndex_[3] = { 1, 2, 3 };

const std::vector<int> ZnKeyboardSkins::keyPosControlKeys_ { 0, 11, 20, 35, 40, 60, 71, 80, 93, 100, 115, 120 };
const std::vector<int> ZnKeyboardSkins::keyPosBlackKeys_ { 0, 12, 20, 36, 40, 60, 72, 80, 94, 100, 116, 120 };

int ZnKeyboardSkins::skinFromName (const juce::String& name)
{
    for (int row = 0; row < 3; ++row)
        if (name.equalsIgnoreCase (KeyboardSkinNames[row]))
            return keyboardSkinIndex_[row];
    return 2;
}

int ZnKeyboardSkins::rowForSkin (int skin)
{
    return skin == 3 ? 2 : (skin == 2 ? 1 : 0);
}

bool ZnKeyboardSkins::isBlackKey (int midiNote)
{
    return juce::MidiMessage::isMidiNoteBlack (midiNote);
}

int ZnKeyboardSkins::keyLeftEdge (int midiNote, int skin)
{
    const auto& table = skin == 3 ? keyPosBlackKeys_ : keyPosControlKeys_;
    const int note = juce::jmax (0, midiNote);
    // Note 61 is in octave 5 at pitch class 1: 5 x 140 + 11 = 711, or 712 with the skin 3 table.
    return (note / 12) * octaveWidth + table[(size_t) (note % 12)];
}

bool ZnKeyboardSkins::getKeyRange (int midiNote, int skin, float w, float blackRatio, float& start, float& width)
{
    const bool black = isBlackKey (midiNote);
    // Written even when the method then returns false; width is left untouched in that case.
    start = (float) keyLeftEdge (midiNote, skin);
    if (skin == 3)
        width = black ? 10.0f : 20.0f;
    else if (! black)
        width = w;
    else if (skin == 1)
        width = w * blackRatio;
    else
        return false;
    return true;
}
