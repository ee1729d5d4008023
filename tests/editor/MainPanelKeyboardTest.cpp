// The main page's keyboard: key captions (tooltips) and the key groups it
// colours in each display state.
#include "../parameters/ParameterListFixture.h"
#include "../ui/WidgetTestSupport.h"

#include "editor/XRDMainPanel.h"

namespace
{
struct KeyboardPage
{
    KeyboardPage() : page (&f.api, f.list.get(), nullptr, &f.instrument) {}

    /** Keys are found under the mouse only in a component on screen. */
    void putOnScreen()
    {
        WidgetTest::parkPointer();
        page.addToDesktop (0);
        page.setVisible (true);
    }

    ZnMidiKeyboard& keys() { return page.keyboard(); }

    ParameterListFixture f;
    XRDMainPanel page;
};

constexpr int effectKey = 3, keySwitch = 0, playing = 1, capoKey = 2, plain = ZnMidiKeyboard::plainColour;
} // namespace

TEST (MainPanelKeyboard, CaptionsNameTheKeysThatAreNoPlayedNotes)
{
    const auto captions = XRDMainPanel::makeKeyCaptions();
    const auto caption = [&] (int key) { return captions[(size_t) (key - 24)]; };

    // Each caption is its key's translation (the key itself without one);
    // the four string-force keys join two with nothing between them.
    const auto t = [] (const char* key) { return juce::translate (key); };
    EXPECT_EQ (caption (24), t ("SusC_QEL"));
    EXPECT_EQ (caption (31), t ("SlapC"));
    EXPECT_EQ (caption (34), t ("CapoForceC"));
    EXPECT_EQ (caption (100), t ("StringForce4C") + t ("StringForceC"));
    EXPECT_EQ (caption (103), t ("StringForce1C") + t ("StringForceC"));
    EXPECT_EQ (caption (107), t ("CapoLogicModeC"));

    int filled = 0;
    for (const auto& text : captions)
        filled += text.isNotEmpty() ? 1 : 0;
    EXPECT_EQ (filled, 36);
    for (int key : { 30, 32, 33 })
        EXPECT_TRUE (caption (key).isEmpty()) << key;
    for (int key = 35; key <= 79; ++key)
        EXPECT_TRUE (caption (key).isEmpty()) << key;
}

TEST (MainPanelKeyboard, WithoutTranslationsCaptionsReadTheirKeys)
{
    UiTest::NoTranslations none;

    const auto captions = XRDMainPanel::makeKeyCaptions();
    EXPECT_EQ (captions[100 - 24], "StringForce4CStringForceC");
    EXPECT_EQ (captions[24 - 24], "SusC_QEL");
    EXPECT_EQ (captions[107 - 24], "CapoLogicModeC");
}

TEST (MainPanelKeyboard, TheHoveredKeyShowsItsCaption)
{
    SKIP_WITHOUT_DISPLAY();
    KeyboardPage p;
    p.putOnScreen();
    auto& keys = p.keys();
    const auto hover = [&] (int note)
    {
        const juce::Point<float> at (keys.getRectangleForKey (note).getCentreX(), (float) keys.getHeight() - 5.0f);
        keys.mouseMove (UiTest::mouseEvent (keys, at, juce::ModifierKeys()));
        return keys.getTooltip();
    };
    EXPECT_EQ (hover (100), juce::translate ("StringForce4C") + juce::translate ("StringForceC"));
    EXPECT_EQ (hover (24), juce::translate ("SusC_QEL"));
    EXPECT_TRUE (hover (40).isEmpty());
}

TEST (MainPanelKeyboard, KeyGroupsPerDisplayState)
{
    SKIP_WITHOUT_DISPLAY();
    KeyboardPage p;
    auto& keys = p.keys();
    struct Case { int key; int state; int colour; };
    const Case cases[] {
        // Key 30 is in no group; 31 and 34 are key switches in every state.
        { 30, 0, plain }, { 30, 1, plain }, { 30, 2, plain },
        { 31, 0, keySwitch }, { 31, 1, keySwitch }, { 31, 2, keySwitch }, { 34, 2, keySwitch },
        // 35 is playable only in the normal state; harmonics play from 52.
        { 35, 0, playing }, { 35, 1, plain }, { 35, 2, plain }, { 51, 1, plain }, { 52, 1, playing },
        { 79, 1, playing }, { 78, 0, plain },
        // Effect keys win over everything; 83..88 and 98..107 are key switches.
        { 80, 0, effectKey }, { 82, 1, effectKey }, { 89, 2, effectKey }, { 97, 0, effectKey },
        { 83, 0, keySwitch }, { 88, 1, keySwitch }, { 98, 2, keySwitch }, { 107, 0, keySwitch },
        // The capo window starts at 40, 19 keys wide under capo logic 1.
        { 39, 2, plain }, { 40, 2, capoKey }, { 58, 2, capoKey }, { 59, 2, plain },
    };
    for (const auto& c : cases)
    {
        keys.displayState = c.state;
        EXPECT_EQ (keys.noteColour (c.key), c.colour) << "key " << c.key << " state " << c.state;
    }

    // Capo logic 0: a 14-key window, 53 in, 54 out.
    p.f.list->capoLogic_.store (0);
    keys.displayState = 2;
    EXPECT_EQ (keys.noteColour (53), capoKey);
    EXPECT_EQ (keys.noteColour (54), plain);
}

TEST (MainPanelKeyboard, TheSkinSetterMovesTheViewport)
{
    SKIP_WITHOUT_DISPLAY();
    KeyboardPage p;
    auto& viewport = *p.page.keyboardViewport.get();
    struct Case { int skin; int y; int height; };
    for (const auto c : { Case { 0, 204, 82 }, Case { 1, 153, 133 }, Case { 3, 153, 133 }, Case { 2, 156, 130 } })
    {
        p.f.list->keyboardSkin_ = c.skin;
        p.page.setKeyboardSkin (c.skin);
        EXPECT_EQ (viewport.getBounds(), juce::Rectangle<int> (180, c.y, 980, c.height)) << "skin " << c.skin;
        EXPECT_EQ (p.keys().currentSkin(), c.skin);
    }
}
