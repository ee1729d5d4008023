#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <atomic>
#include <set>
#include <vector>

/** The main page's on-screen keyboard: notes 24..107 drawn from key images
    whose colour tells what each key does (key switch, effect sound, the
    playable range of the current display state, or a plain key), in one of
    four skins. The framework's keyboard supplies playing (mouse and
    computer keys into the shared keyboard state), hit testing and the
    key-down state; this class replaces the layout, the drawing and the
    tooltips.

    Message thread only. The skin number and the capo logic value are read
    without a lock, for display only; the key-type table and the captions
    are owned by the main page and must outlive the keyboard. */
class ZnMidiKeyboard : public juce::MidiKeyboardComponent, public juce::TooltipClient
{
public:
    /** Entries of the key-type table. */
    enum KEY_TYPE
    {
        effectKeys = 0,
        keySwitches = 1,
        playableRange = 2,
        harmonicRange = 3,
        capoWindow = 4,
        altType5 = 5,
        altType6 = 6,
        altType7 = 7,
        altType8 = 8
    };

    /** A key group: one note, or the inclusive range of its lowest and
        highest note (a capo-window group is read as its lowest note). */
    using KeyGroup = std::set<int>;
    /** Entry t: the key groups of key type t. */
    using KeyTypeTable = std::vector<std::set<KeyGroup>>;
    /** Entry i: the tooltip of note 24 + i. */
    using Captions = std::array<juce::String, 84>;

    static constexpr int lowestNote = 24;
    static constexpr int highestNote = 107;
    static constexpr int numKeys = highestNote - lowestNote + 1;
    static constexpr int plainColour = 5;
    static constexpr int numColours = 6;

    /** Builds the keyboard on state (horizontal, key width 20, range
        24..107, everything the framework would draw transparent) and loads
        the skin that skinNumber points to. The pointers are not owned and
        may be null (no key types, no captions, switch off, skin 0). */
    ZnMidiKeyboard (juce::MidiKeyboardState& state, const KeyTypeTable* keyTypeSets, const Captions* keyTooltips,
                    const std::atomic<int>* capoLogicSwitch, const int* skinNumber);
    ~ZnMidiKeyboard() override;

    /** Reloads the images of the current skin (1, 2, 3; anything else is
        skin 0), sets the black-key proportions and resizes the keyboard to
        its full width and the skin's height, keeping x and y. */
    void skinChanged();

    /** The current skin number as the images were loaded for it (0..3). */
    int currentSkin() const noexcept;

    juce::Range<float> getKeyPosition (int midiNoteNumber, float keyWidth) const override;
    void drawWhiteNote (int note, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour, juce::Colour) override;
    void drawBlackNote (int note, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour) override;
    /** The octave number of C keys ("0" for note 24), else empty. */
    juce::String getWhiteNoteText (int midiNoteNumber) override;

    /** The framework's hover handling, then the hovered key for the tooltip. */
    void mouseMove (const juce::MouseEvent&) override;
    /** The caption of the hovered key, or empty. */
    juce::String getTooltip() override;

    /** Draws one key image: its colour's frame, down while the note is on
        (plain keys never change). */
    void drawNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isWhite);

    /** The key colour 0..5 of a note under the current display state. */
    int noteColour (int note) const;
    /** Whether note belongs to key type type; false for a type the table
        does not have. */
    bool isKeyType (int type, int note) const;

    juce::Array<juce::Array<juce::Image>> whiteKeyImages;
    juce::Array<juce::Image> blackKeyImages;
    int hoverKeyIndex = -1;
    /** 0 playable range, 1 natural-harmonic range, 2 forced-capo window,
        3 the alternative types 5..8. Written by the main page. */
    int displayState = 0;
    const Captions* keyTooltips;
    const std::atomic<int>* capoLogicSwitch;
    const int* skinNumber;
    const KeyTypeTable* keyTypeSets;

    /** Left edge of each pitch class in a 140-unit octave: control-key
        layout (skins 0..2) and the dark skin's layout. */
    static const std::vector<int>& keyPosControlKeys_;
    static const std::vector<int>& keyPosBlackKeys_;
    /** White-key image shape per pitch class (-1 for black keys). */
    static constexpr int whiteKeyType_[12] = { 0, -1, 1, -1, 2, 0, -1, 4, -1, 5, -1, 2 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnMidiKeyboard)
};
