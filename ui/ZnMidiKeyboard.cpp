/*
 * Paints a piano keyboard from embedded images in one of four skins and reports a caption for the
 * key under the mouse. The framework asks getKeyPosition where each key lies, then calls the
 * note-drawing overrides, which meet in drawNote; noteColour picks the image from the key-type
 * table and displayState. The skin number is read live through a pointer, while images,
 * proportions and size are refreshed by skinChanged, so that must be called whenever the number
 * changes. mouseMove stores the hovered key index that getTooltip later uses.
 */
#include "ui/ZnMidiKeyboard.h"

#include "resources/BinaryDataCommon.h"
#include "ui/ZnKeyboardSkins.h"
#include "ui/EmbeddedImage.h"

#include <cmath>

// These are references to the skin tables, not copies. getKeyPosition indexes them by pitch class,
// so each needs at least 12 entries.
const std::vector<int>& ZnMidiKeyboard::keyPosControlKeys_ = ZnKeyboardSkins::keyPosControlKeys_;
const std::vector<int>& ZnMidiKeyboard::keyPosBlackKeys_ = ZnKeyboardSkins::keyPosBlackKeys_;

namespace
{
/** The embedded image items of one skin, in key-colour order 0..5; a white
    entry is the first of `shapes` consecutive items. */
struct SkinImages
{
    // Both arrays are indexed by the value noteColour returns, so the order here and the colours
    // there must change together.
    int black[6];
    int white[6];
    int shapes;
    float blackWidthProportion;   // 0: black image width / white image width
    int height;                   // 0: white image height / 2
    float blackLengthProportion;  // 0: black image height / white image height
};

// Rows follow currentSkin(). In the rows with six shapes, each white entry claims a run of items:
// 280 in the second row covers 280 to 285, and 286 is already a black key.
constexpr SkinImages skinImages[4] = {
    { { 260, 259, 261, 262, 263, 264 }, { 266, 265, 267, 268, 269, 270 }, 1, 0.75f, 43, 0.4f },
    { { 279, 300, 307, 286, 293, 272 }, { 280, 301, 308, 287, 294, 273 }, 6, 0.65f, 0, 0.0f },
    { { 316, 322, 324, 318, 320, 314 }, { 317, 323, 325, 319, 321, 315 }, 1, 0.0f, 0, 0.0f },
    { { 333, 354, 361, 340, 347, 326 }, { 334, 355, 362, 341, 348, 327 }, 6, 5.0f / 9.0f, 0, 0.0f },
};

using EmbeddedImage::itemImage;

bool isBlackPitch (int p)
{
    return p == 1 || p == 3 || p == 6 || p == 8 || p == 10;
}
} // namespace

// The pointers are kept and read on later paints and mouse events, so their targets must stay
// valid while the keyboard lives. Each may be null: no key types gives plain keys, no captions no
// tooltips, no switch the narrow capo window, no skin number skin 0.
ZnMidiKeyboard::ZnMidiKeyboard (juce::MidiKeyboardState& state, const KeyTypeTable* keyTypes, const Captions* tooltips,
                                const std::atomic<int>* capoLogic, const int* skin)
    : juce::MidiKeyboardComponent (state, horizontalKeyboard),
      keyTooltips (tooltips),
      capoLogicSwitch (capoLogic),
      skinNumber (skin),
      keyTypeSets (keyTypes)
{
    // Seven white keys of 20 make the 140 per octave that getKeyPosition has written in, so
    // changing this width alone would leave gaps or overlaps.
    setKeyWidth (20.0f);
    setScrollButtonsVisible (false);
    setAvailableRange (lowestNote, highestNote);
    setColour (textLabelColourId, juce::Colour (0xff000000));
    setColour (whiteNoteColourId, juce::Colour (0x00000000));
    // Zero alpha hides whatever the base class paints with these colours, leaving the key images
    // as they are.
    for (const int id : { (int) blackNoteColourId, (int) keySeparatorLineColourId, (int) mouseOverKeyOverlayColourId,
                           (int) keyDownOverlayColourId, (int) shadowColourId, (int) upDownButtonBackgroundColourId,
                           (int) upDownButtonArrowColourId })
        setColour (id, juce::Colour (0x00ffffff));
    // Comes last because it sizes the component from the total keyboard width, which depends on
    // the key width and note range set above.
    skinChanged();
}

ZnMidiKeyboard::~ZnMidiKeyboard() = default;

int ZnMidiKeyboard::currentSkin() const noexcept
{
    const int s = skinNumber != nullptr ? *skinNumber : 0;
    // An out-of-range number falls back to skin 0, which keeps the index into skinImages valid.
    return s >= 1 && s <= 3 ? s : 0;
}

void ZnMidiKeyboard::skinChanged()
{
    const int skin = currentSkin();
    const auto& table = skinImages[skin];

    whiteKeyImages.clearQuick();
    blackKeyImages.clearQuick();
    for (int c = 0; c < numColours; ++c)
    {
        blackKeyImages.add (itemImage (table.black[c]));
        juce::Array<juce::Image> shapes;
        for (int s = 0; s < table.shapes; ++s)
            shapes.add (itemImage (table.white[c] + s));
        whiteKeyImages.add (shapes);
    }

    // The first image of colour 0 stands for the whole skin: proportions, component height and the
    // frame size in drawNote come from it, so the other colours must share its dimensions.
    const auto& white = whiteKeyImages.getReference (0).getReference (0);
    const auto& black = blackKeyImages.getReference (0);
    const float whiteH = (float) white.getHeight();
    // Both images hold two stacked frames, so the ratio of full heights equals that of single
    // frames. A missing image has height 0, and the check avoids dividing by it.
    const float length = table.blackLengthProportion > 0.0f ? table.blackLengthProportion
                                                              : (whiteH > 0.0f ? (float) black.getHeight() / whiteH : 0.0f);
    const float width = table.blackWidthProportion > 0.0f
                            ? table.blackWidthProportion
                            : (white.getWidth() > 0 ? (float) black.getWidth() / (float) white.getWidth() : 0.0f);
    setBlackNoteLengthProportion (length);
    setBlackNoteWidthProportion (width);

    const int height = table.height > 0 ? table.height : white.getHeight() / 2;
    // Note 107's end less the x offset and note 24's start: 980 in every skin.
    setBounds (getX(), getY(), (int) getTotalKeyboardWidth(), height);
    repaint();
}

// Positions count from note 0, not from the first visible key; the base class subtracts the start
// of the range. Note 60 is in octave 5, so it starts at 700 plus its table offset.
juce::Range<float> ZnMidiKeyboard::getKeyPosition (int note, float keyWidth) const
{
    const int octave = note / 12;
    const int p = ((note % 12) + 12) % 12;
    const bool black = isBlackPitch (p);
    const int skin = currentSkin();
    float start = 0.0f, length = 0.0f;

    if (skin == 3)
    {
        // This skin takes black and white offsets from one table and has fixed widths, so keyWidth
        // and the black width proportion have no effect on it.
        start = (float) (140 * octave + keyPosBlackKeys_[(size_t) p]);
        length = black ? 10.0f : 20.0f;
    }
    else if (! black)
    {
        start = (float) (140 * octave + keyPosControlKeys_[(size_t) p]);
        length = keyWidth;
    }
    else if (skin == 1)
    {
        start = (float) (140 * octave + keyPosControlKeys_[(size_t) p]);
        length = keyWidth * getBlackNoteWidthProportion();
    }
    else
    {
        // The note below a black key is white, so this recursion goes one level deep. The image is
        // centred on the boundary after that key: with a start of 280, a width of 20 and an image
        // 15 wide, half rounds up to 8 and the key starts at 292.
        const auto prev = getKeyPosition (note - 1, keyWidth);
        int halfImage = 0;
        if (! blackKeyImages.isEmpty() && blackKeyImages.getReference (0).isValid())
            halfImage = (blackKeyImages.getReference (0).getWidth() + 1) / 2;
        start = prev.getStart() + keyWidth - (float) halfImage;
        length = keyWidth * getBlackNoteWidthProportion();
    }
    return { start, juce::jmax (start + length, start) };
}

void ZnMidiKeyboard::drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool,
                                    juce::Colour, juce::Colour)
{
    drawNote (note, g, area, isDown, true);
}

void ZnMidiKeyboard::drawBlackNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool,
                                    juce::Colour)
{
    drawNote (note, g, area, isDown, false);
}

void ZnMidiKeyboard::drawNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isWhite)
{
    const int c = noteColour (note);
    const int skin = currentSkin();

    juce::Image image;
    juce::Image frameSource;
    if (isWhite)
    {
        // Skins 1 and 3 have a separate white shape for each kind of gap between black keys; the
        // others have one. jmax turns a negative table entry into shape 0.
        const int shape = (skin == 1 || skin == 3) ? juce::jmax (0, whiteKeyType_[((note % 12) + 12) % 12]) : 0;
        if (c < whiteKeyImages.size() && shape < whiteKeyImages.getReference (c).size())
            image = whiteKeyImages.getReference (c).getReference (shape);
        if (! whiteKeyImages.isEmpty() && ! whiteKeyImages.getReference (0).isEmpty())
            frameSource = whiteKeyImages.getReference (0).getReference (0);
    }
    else
    {
        if (c < blackKeyImages.size())
            image = blackKeyImages.getReference (c);
        if (! blackKeyImages.isEmpty())
            frameSource = blackKeyImages.getReference (0);
    }
    if (! image.isValid())
        return;

    const int fw = frameSource.isValid() ? frameSource.getWidth() : 0;
    const int fh = frameSource.isValid() ? frameSource.getHeight() / 2 : 0;
    int x, y;
    if (skin == 3)
    {
        x = (int) area.getX();
        y = (int) area.getY();
    }
    else
    {
        x = (int) (area.getX() + (area.getWidth() - (float) fw) * 0.5f);
        y = (int) area.getY();
        if (isWhite)
            y += skin == 0 ? 20 : (skin == 2 ? 2 : 0);
    }
    // The lower frame is the pressed one. Plain keys stay on the upper frame even while held down.
    const int sourceY = (isDown && c != plainColour) ? fh : 0;
    g.drawImage (image, x, y, fw, fh, 0, sourceY, fw, fh);
}

// The first match wins, so the order of tests settles overlaps: effect keys beat everything, and
// key switches beat the ranges. State 3 has its own four types and skips the rest.
int ZnMidiKeyboard::noteColour (int note) const
{
    if (isKeyType (effectKeys, note))
        return 3;
    if (displayState == 3)
    {
        if (isKeyType (altType5, note)) return 0;
        if (isKeyType (altType6, note)) return 1;
        if (isKeyType (altType7, note)) return 2;
        if (isKeyType (altType8, note)) return 4;
        return plainColour;
    }
    if (isKeyType (keySwitches, note))
        return 0;
    if (displayState == 0 && isKeyType (playableRange, note))
        return 1;
    if (displayState == 1 && isKeyType (harmonicRange, note))
        return 1;
    if (displayState == 2 && isKeyType (capoWindow, note))
        return 2;
    return plainColour;
}

// Groups must iterate in ascending order, since the first and last elements serve as minimum and
// maximum. Two elements mean an inclusive range and one a single note; larger groups match
// nothing, except for the capo type. No lock is taken, so the table must not change during a
// paint.
bool ZnMidiKeyboard::isKeyType (int type, int note) const
{
    // The table may be shorter than the types a display state asks for
    // (state 3 reads types 5..8): a missing type matches nothing.
    if (keyTypeSets == nullptr || type < 0 || (size_t) type >= keyTypeSets->size())
        return false;
    for (const auto& group : (*keyTypeSets)[(size_t) type])
    {
        if (group.empty())
            continue;
        const int min = *group.begin();
        const int max = *group.rbegin();
        if (type == capoWindow)
        {
            const bool wide = capoLogicSwitch != nullptr && capoLogicSwitch->load (std::memory_order_relaxed) != 0;
            // Only the lowest note counts here. From 40, the window is 40 to 53, or 40 to 58 when
            // the switch is on.
            if (note >= min && note <= min + (wide ? 18 : 13))
                return true;
        }
        else if (group.size() == 2)
        {
            if (note >= min && note <= max)
                return true;
        }
        else if (group.size() == 1 && note == min)
        {
            return true;
        }
    }
    return false;
}

// Only each C is labelled; note 60 gives 5 - 2, so "3".
juce::String ZnMidiKeyboard::getWhiteNoteText (int note)
{
    if (note % 12 != 0)
        return {};
    // Octave of note 24 is "0"; notes below 24 read negative.
    const int octave = (int) std::floor (note / 12.0) - 2;
    return juce::String (octave);
}

void ZnMidiKeyboard::mouseMove (const juce::MouseEvent& e)
{
    juce::MidiKeyboardComponent::mouseMove (e);
    // Cleared first, so a position off the keys leaves no stale caption. The framework reports
    // note -1 there, which the range check below also rejects.
    hoverKeyIndex = -1;
    if (reallyContains (e.position, false))
    {
        const int note = getNoteAndVelocityAtPosition (e.position).note;
        if (note - lowestNote >= 0 && note - lowestNote < numKeys)
            hoverKeyIndex = note - lowestNote;
    }
}

juce::String ZnMidiKeyboard::getTooltip()
{
    if (hoverKeyIndex < 0 || hoverKeyIndex >= numKeys || keyTooltips == nullptr)
        return {};
    // The index counts from lowestNote, so the captions need numKeys entries in key order. The
    // empty string returned above means no tooltip is shown.
    return (*keyTooltips)[(size_t) hoverKeyIndex];
}
