#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The on-screen keyboard's skin names, their skin numbers, and the key
    geometry of the skins. Read-only after load; message thread readers. */
extern const juce::String KeyboardSkinNames[3];   // "Control Keys", "Seaboard Keys", "Dark Keys"
extern const int keyboardSkinIndex_[3];           // 1, 2, 3

struct ZnKeyboardSkins
{
    /** Left edge of each pitch class within a 140-pixel octave (seven white
        keys of 20). The second table puts every black key one pixel further
        right. */
    static const std::vector<int> keyPosControlKeys_;
    static const std::vector<int> keyPosBlackKeys_;

    static constexpr int octaveWidth = 140;

    /** The skin number of a stored skin name, compared ignoring case;
        2 when no row matches (also for an empty name). */
    static int skinFromName (const juce::String& name);

    /** The combo row shown for a skin number: 2 for skin 3, 1 for skin 2,
        0 otherwise. */
    static int rowForSkin (int skin);

    static bool isBlackKey (int midiNote);

    /** The left edge of a key: (note / 12) x 140 + table[note mod 12], the
        table chosen by skin (3: black-keys table, otherwise control keys). */
    static int keyLeftEdge (int midiNote, int skin);

    /** The horizontal range (start, width) of a key for skins 1 and 3 and of
        white keys in every skin: skin 1 white keys w wide and black keys
        w x blackRatio; skin 3 white 20 and black 10 whatever w is; other
        skins white keys w wide. Black keys of other skins are placed by the
        keyboard's own rule and are not handled here (returns false). */
    static bool getKeyRange (int midiNote, int skin, float whiteKeyWidth, float blackRatio,
                             float& start, float& width);
};
