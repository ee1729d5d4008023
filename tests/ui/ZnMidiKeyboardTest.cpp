// The on-screen keyboard: key colours per display state, layout per skin,
// golden images of every skin, and clicks into the keyboard state.
#include "WidgetTestSupport.h"

#include "ui/ZnMidiKeyboardComponent.h"

#include <map>
#include <vector>

namespace
{
/** The main page's key-type table: effect keys, key switches, playable
    range, natural-harmonic range, forced-capo window. */
const ZnMidiKeyboard::KeyTypeTable mainPageKeyTypes {
    { { 80, 82 }, { 89, 97 } },
    { { 24, 29 }, { 31 }, { 34 }, { 83, 88 }, { 98, 107 } },
    { { 35, 77 } },
    { { 52, 79 } },
    { { 40 } },
};

// A keyboard inside its viewport, with the data it reads. The keyboard is given the addresses of
// the state, captions, capo setting and skin number, so a test can change these members directly,
// and the fixture has to stay where it was created.
struct KeyboardFixture
{
    explicit KeyboardFixture (int skin = 2) : skinNumber (skin)
    {
        // Two keys get a caption, note 24 at index 0 and note 25 at index 1. The rest are empty,
        // which the tooltip test relies on.
        for (int i = 0; i < ZnMidiKeyboard::numKeys; ++i)
            captions[(size_t) i] = i == 0 ? "SusC_QEL" : (i == 1 ? "NHC" : "");
        auto k = std::make_unique<ZnMidiKeyboard> (state, &mainPageKeyTypes, &captions, &capoLogic, &skinNumber);
        // The plain pointer is taken before the view becomes the owner. It stays valid as long as
        // the view lives.
        keyboard = k.get();
        view = std::make_unique<ZnMidiKeyboardComponent> (std::move (k));
        // setSkin later changes the y and the height and keeps the x of 180 and the width of 980.
        view->setBounds (180, 153, 980, 137);
        view->setScrollBarsShown (false, false, true, true);
        view->setVisible (true);
        keyboard->setVisible (true);
    }

    /** The framework finds keys under the mouse only in a component on
        screen (hit tests end at the window). */
    void putOnScreen()
    {
        view->addToDesktop (0);
        view->setVisible (true);
    }

    /** The colour of every note 24..107 in one string of digits. */
    std::string colourMap() const
    {
        // One digit per note, 84 in all, with note n at index n - 24. This matches the layout of
        // expectedMap, so the two strings compare directly.
        std::string s;
        for (int n = ZnMidiKeyboard::lowestNote; n <= ZnMidiKeyboard::highestNote; ++n)
            s += (char) ('0' + keyboard->noteColour (n));
        return s;
    }

    // Members are destroyed in reverse order, so the view and its keyboard go first, while the
    // data they point to still exists. Keep the view last.
    juce::MidiKeyboardState state;
    ZnMidiKeyboard::Captions captions;
    std::atomic<int> capoLogic { 0 };
    int skinNumber;
    ZnMidiKeyboard* keyboard = nullptr;
    std::unique_ptr<ZnMidiKeyboardComponent> view;
};

/** The expected colours: ranges [from, to] of one colour, the rest 5. */
std::string expectedMap (std::initializer_list<std::tuple<int, int, int>> ranges)
{
    // Starts with colour 5 for each key; where ranges overlap, a later one overwrites an earlier
    // one.
    std::string s ((size_t) ZnMidiKeyboard::numKeys, '5');
    for (const auto& [from, to, colour] : ranges)
        for (int n = from; n <= to; ++n)
            s[(size_t) (n - ZnMidiKeyboard::lowestNote)] = (char) ('0' + colour);
    return s;
}

// Keeps note-on and note-off events in the order they arrive, so that tests can check the sequence
// as well as the notes.
struct Recorder : juce::MidiKeyboardState::Listener
{
    void handleNoteOn (juce::MidiKeyboardState*, int, int note, float v) override { events.push_back ({ true, note, v }); }
    void handleNoteOff (juce::MidiKeyboardState*, int, int note, float v) override { events.push_back ({ false, note, v }); }
    struct Event
    {
        bool on;
        int note;
        float velocity;
    };
    std::vector<Event> events;
};
} // namespace

TEST (ZnMidiKeyboard, ColourMapPerDisplayState)
{
    KeyboardFixture f;
    // The key switches of the table's second group, repeated with colour 0.
    const auto switches = { std::tuple (24, 29, 0), std::tuple (31, 31, 0), std::tuple (34, 34, 0),
                            std::tuple (83, 88, 0), std::tuple (98, 107, 0) };
    // Builds the map for a state in layers: the state's own range first, then the key switches,
    // then the effect keys in colour 3. The digit 5 means nothing set in a layer, so just the
    // other digits are copied over.
    auto with = [&] (std::initializer_list<std::tuple<int, int, int>> more)
    {
        auto s = expectedMap (more);
        const auto base = expectedMap (switches);
        for (size_t i = 0; i < s.size(); ++i)
            if (base[i] != '5')
                s[i] = base[i];
        const auto fx = expectedMap ({ { 80, 82, 3 }, { 89, 97, 3 } });
        for (size_t i = 0; i < s.size(); ++i)
            if (fx[i] != '5')
                s[i] = fx[i];
        return s;
    };

    struct Case
    {
        const char* name;
        int displayState;
        int capoLogic;
        std::string expected;
    };
    // The forced capo entry in the table is the single note 40. The window runs 13 notes up from
    // it to 53, or 18 notes up to 58 when the capo logic is 1.
    const Case cases[] = {
        { "playable range", 0, 0, with ({ { 35, 77, 1 } }) },
        { "natural harmonics", 1, 0, with ({ { 52, 79, 1 } }) },
        { "forced capo, narrow window", 2, 0, with ({ { 40, 53, 2 } }) },
        { "forced capo, wide window", 2, 1, with ({ { 40, 58, 2 } }) },
        // State 3 asks for key types 5..8, which the main page's table does
        // not have: only the effect keys keep their colour.
        { "alternative types absent", 3, 0, expectedMap ({ { 80, 82, 3 }, { 89, 97, 3 } }) },
    };
    for (const auto& c : cases)
    {
        // The colours are asked for again right after the change, with no reload or repaint
        // between.
        f.keyboard->displayState = c.displayState;
        f.capoLogic = c.capoLogic;
        EXPECT_EQ (f.colourMap(), c.expected) << c.name;
    }

    // Spot checks of the state-0 map as the main page documents it.
    f.keyboard->displayState = 0;
    f.capoLogic = 0;
    // These notes lie in gaps between the ranges: 30, 32 and 33 between key switches, 78 and 79
    // between the playable range and the effect keys.
    for (const int n : { 30, 32, 33, 78, 79 })
        EXPECT_EQ (f.keyboard->noteColour (n), 5) << n;
}

TEST (ZnMidiKeyboard, KeyLayoutPerSkin)
{
    struct Case
    {
        int skin;
        int note;
        float start;    // relative to note 24
        float length;
    };
    // White keys are 20 wide. Note 107 is the 49th white key, so it starts at 48 x 20 = 960. Black
    // keys differ by skin: in skin 2 note 25 is as wide as a white key and spans 10 to 30, while
    // in skin 3 it spans 12 to 22.
    const Case cases[] = {
        { 0, 24, 0, 20 }, { 0, 25, 12, 15 }, { 0, 27, 32, 15 }, { 0, 107, 960, 20 },
        { 1, 25, 11, 13 }, { 1, 30, 71, 13 }, { 1, 35, 120, 20 },
        { 2, 25, 10, 20 }, { 2, 26, 20, 20 },
        { 3, 25, 12, 10 }, { 3, 30, 72, 10 }, { 3, 31, 80, 20 },
    };
    for (const auto& c : cases)
    {
        KeyboardFixture f (c.skin);
        // Start positions are taken relative to note 24, so an offset of the whole keyboard would
        // not matter.
        const auto origin = f.keyboard->getKeyPosition (24, 20.0f).getStart();
        const auto r = f.keyboard->getKeyPosition (c.note, 20.0f);
        EXPECT_FLOAT_EQ (r.getStart() - origin, c.start) << "skin " << c.skin << " note " << c.note;
        EXPECT_NEAR (r.getLength(), c.length, 1.0e-4) << "skin " << c.skin << " note " << c.note;
    }
}

TEST (ZnMidiKeyboard, SkinsSizeTheKeyboardAndTheViewport)
{
    struct Case
    {
        int skin;
        int keyboardHeight, viewY, viewHeight;
        int whiteFrameWidth;
    };
    const Case cases[] = { { 0, 43, 204, 82, 15 }, { 1, 102, 153, 133, 19 }, { 2, 99, 156, 130, 20 },
                           { 3, 98, 153, 133, 18 } };
    for (const auto& c : cases)
    {
        KeyboardFixture f (c.skin);
        // The fixture's constructor only stores the skin number; this call loads the images and
        // sizes both components.
        f.view->setSkin (c.skin);
        // Notes 24 to 107 are seven octaves with 49 white keys, and 49 x 20 = 980.
        EXPECT_EQ (f.keyboard->getWidth(), 980) << c.skin;
        EXPECT_EQ (f.keyboard->getHeight(), c.keyboardHeight) << c.skin;
        EXPECT_EQ (f.view->getBounds(), juce::Rectangle<int> (180, c.viewY, 980, c.viewHeight)) << c.skin;
        // A fatal check, because the lines below index into the images.
        ASSERT_EQ (f.keyboard->whiteKeyImages.size(), 6);
        EXPECT_EQ (f.keyboard->whiteKeyImages[0][0].getWidth(), c.whiteFrameWidth) << c.skin;
        // Skins 1 and 3 have six images in this entry, the other two have one.
        EXPECT_EQ (f.keyboard->whiteKeyImages[0].size(), (c.skin == 1 || c.skin == 3) ? 6 : 1);
    }

    // Any other number loads skin 0's images and leaves the viewport alone.
    KeyboardFixture f (3);
    f.view->setSkin (3);
    const auto before = f.view->getBounds();
    // The number the keyboard reads and the one given to setSkin are changed together, so that
    // they agree.
    f.skinNumber = 4;
    f.view->setSkin (4);
    EXPECT_EQ (f.view->getBounds(), before);
    // Width 15 and height 43 are the values of skin 0 in the table above.
    EXPECT_EQ (f.keyboard->whiteKeyImages[0][0].getWidth(), 15);
    EXPECT_EQ (f.keyboard->getHeight(), 43);
}

TEST (ZnMidiKeyboard, EverySkinMatchesItsGoldenImage)
{
    for (int skin = 0; skin <= 3; ++skin)
    {
        KeyboardFixture f (skin);
        f.view->setSkin (skin);
        f.state.noteOn (1, 24, 1.0f);   // a key switch held: down frame
        f.state.noteOn (1, 30, 1.0f);   // a plain key held: unchanged
        const int h = f.view->getHeight();
        // One picture of the whole view for each display state 0 to 2, stacked from top to bottom.
        juce::Image sheet (juce::Image::ARGB, 980, h * 3, true);
        {
            juce::Graphics g (sheet);
            g.fillAll (juce::Colour (0xff202428));
            for (int state = 0; state < 3; ++state)
            {
                f.keyboard->displayState = state;
                g.drawImageAt (UiTest::render (*f.view), 0, state * h);
            }
        }
        EXPECT_TRUE (UiTest::matchesGolden (sheet, "keyboard-skin-" + juce::String (skin))) << skin;
    }
}

TEST (ZnMidiKeyboard, HeldKeySwitchShowsItsDownFramePlainKeyDoesNot)
{
    KeyboardFixture f (2);
    f.view->setSkin (2);
    // Cuts a strip 40 high out of a fresh rendering of the key. The rows are fixed, so pictures of
    // one key have the same size before and after the press and can be compared pixel by pixel.
    auto keyPixels = [&] (int note)
    {
        const auto r = f.keyboard->getRectangleForKey (note).toNearestInt().withY (50).withHeight (40);
        return UiTest::render (*f.keyboard).getClippedImage (r).createCopy();
    };
    // Taken before the notes go on. Note 24 is a key switch, and note 33 belongs to no range of
    // the table.
    const auto switchUp = keyPixels (24), plainUp = keyPixels (33);
    f.state.noteOn (1, 24, 0.5f);
    f.state.noteOn (1, 33, 0.5f);
    auto same = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };
    EXPECT_FALSE (same (keyPixels (24), switchUp));
    EXPECT_TRUE (same (keyPixels (33), plainUp));
}

TEST (ZnMidiKeyboard, ClicksPlayNotesAtThePositionVelocity)
{
    SKIP_WITHOUT_DISPLAY();
    KeyboardFixture f (1);
    f.view->setSkin (1);
    f.putOnScreen();
    Recorder rec;
    f.state.addListener (&rec);
    auto& k = *f.keyboard;
    const float whiteH = (float) k.getHeight();
    const float blackH = k.getBlackNoteLength();

    struct Case
    {
        const char* name;
        int note;
        float yFraction;   // of the key's clickable length
    };
    const Case cases[] = { { "white key half way", 24, 0.5f }, { "white key near the bottom", 36, 0.9f },
                           { "black key a quarter down", 25, 0.25f }, { "black key near its tip", 49, 0.875f } };
    for (const auto& c : cases)
    {
        // Each case expects exactly two events, so those of the previous case have to go first.
        rec.events.clear();
        const auto r = k.getRectangleForKey (c.note);
        const bool black = juce::MidiMessage::isMidiNoteBlack (c.note);
        // The fraction is of the key's own clickable length, shorter for black keys. On a white
        // key it may fall in the black keys' zone, and the point is then moved to one pixel below
        // it.
        const float y = (black ? blackH : whiteH) * c.yFraction;
        // White keys are clicked below the black keys' length.
        const juce::Point<float> p (r.getCentreX(), black || y > blackH ? y : blackH + 1.0f);
        // Computed from the final point and not from the fraction, so it also holds for a point
        // that was moved. A black key hit a quarter of the way down gives 0.25.
        const float expected = p.y / (black ? blackH : whiteH);
        k.mouseDown (UiTest::mouseEvent (k, p));
        EXPECT_TRUE (f.state.isNoteOn (1, c.note)) << c.name;
        // The empty modifiers say that no button is held any longer.
        k.mouseUp (UiTest::mouseEvent (k, p, juce::ModifierKeys()));
        EXPECT_FALSE (f.state.isNoteOn (1, c.note)) << c.name;
        ASSERT_EQ (rec.events.size(), 2u) << c.name;
        EXPECT_TRUE (rec.events[0].on);
        EXPECT_EQ (rec.events[0].note, c.note) << c.name;
        EXPECT_NEAR (rec.events[0].velocity, expected, 1.0e-4) << c.name;
        EXPECT_FALSE (rec.events[1].on);
        EXPECT_EQ (rec.events[1].note, c.note) << c.name;
    }

    // Dragging from one key to the next releases the first and plays the second.
    rec.events.clear();
    // Low enough to hit the white keys 26 and 28. The drag goes from one to the other in a single
    // step, so the black key 27 between them never sounds.
    const float y = whiteH * 0.8f;
    k.mouseDown (UiTest::mouseEvent (k, { k.getRectangleForKey (26).getCentreX(), y }));
    k.mouseDrag (UiTest::mouseEvent (k, { k.getRectangleForKey (28).getCentreX(), y }));
    k.mouseUp (UiTest::mouseEvent (k, { k.getRectangleForKey (28).getCentreX(), y }, juce::ModifierKeys()));
    // The order matters: 26 has to go off before 28 comes on, so the two notes never sound
    // together.
    ASSERT_EQ (rec.events.size(), 4u);
    EXPECT_TRUE (rec.events[0].on && rec.events[0].note == 26);
    EXPECT_TRUE (! rec.events[1].on && rec.events[1].note == 26);
    EXPECT_TRUE (rec.events[2].on && rec.events[2].note == 28);
    EXPECT_TRUE (! rec.events[3].on && rec.events[3].note == 28);
    // The recorder is destroyed before the fixture, so it has to leave the state's listener list
    // first.
    f.state.removeListener (&rec);
}

TEST (ZnMidiKeyboard, TooltipFollowsTheHoveredKey)
{
    SKIP_WITHOUT_DISPLAY();
    KeyboardFixture f (2);
    f.view->setSkin (2);
    f.putOnScreen();
    auto& k = *f.keyboard;
    const float y = (float) k.getHeight() - 5.0f;
    k.mouseMove (UiTest::mouseEvent (k, { k.getRectangleForKey (24).getCentreX(), y }, juce::ModifierKeys()));
    // The hover index counts from the lowest note, so note 24 is index 0 and finds the first
    // caption.
    EXPECT_EQ (k.hoverKeyIndex, 0);
    EXPECT_EQ (k.getTooltip(), "SusC_QEL");
    k.mouseMove (UiTest::mouseEvent (k, { k.getRectangleForKey (26).getCentreX(), y }, juce::ModifierKeys()));
    EXPECT_EQ (k.getTooltip(), "");
    // The keyboard is 980 wide, so x = 2000 is over no key, and the index goes to -1.
    k.mouseMove (UiTest::mouseEvent (k, { 2000.0f, y }, juce::ModifierKeys()));
    EXPECT_EQ (k.hoverKeyIndex, -1);
    EXPECT_EQ (k.getTooltip(), "");

    // With no captions at all the tooltip is empty even for a valid index.
    k.keyTooltips = nullptr;
    k.hoverKeyIndex = 0;
    EXPECT_EQ (k.getTooltip(), "");
}

TEST (ZnMidiKeyboard, OctaveTextOnCKeysOnly)
{
    KeyboardFixture f;
    // The text of a C is note / 12 - 2: 24 gives 0, 96 gives 6, and 12, below the lowest key,
    // gives -1. Note 25 is not a C and gets none.
    const std::map<int, juce::String> cases { { 24, "0" }, { 25, "" }, { 36, "1" }, { 96, "6" }, { 12, "-1" } };
    for (const auto& [note, text] : cases)
        EXPECT_EQ (f.keyboard->getWhiteNoteText (note), text) << note;
}
