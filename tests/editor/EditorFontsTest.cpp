// Every glyph the open editor draws comes from an embedded face: header,
// fretboard view with its position badge, main page, tuner labels,
// tooltips and the channel-equaliser windows, with the demo instrument.
#include "EditorFixture.h"
#include "editor/XRDFretBoard.h"
#include "editor/XRDMainPanel.h"
#include "ui/ZnFontInfo.h"

#include <map>

using namespace editor_test;

namespace
{
/** A software renderer that notes, for every glyph drawn, the font asked
    for and the typeface that drew it. */
struct TypefaceRecorder : juce::LowLevelGraphicsSoftwareRenderer
{
    explicit TypefaceRecorder (const juce::Image& target) : juce::LowLevelGraphicsSoftwareRenderer (target) {}

    void drawGlyph (int glyph, const juce::AffineTransform& t) override
    {
        const auto& font = getFont();
        const auto face = font.getTypefacePtr();
        const auto asked = font.getTypefaceName() + " " + font.getTypefaceStyle();
        drawn[asked] = face;
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyph, t);
    }

    std::map<juce::String, juce::Typeface::Ptr> drawn;
};

bool isEmbedded (const juce::Typeface::Ptr& face)
{
    for (int i = 0; i < ZnFontInfo::numCatalogueSlots; ++i)
        if (face != nullptr && face == ZnFontInfo::getCatalogueTypeface (i))
            return true;
    return false;
}

/** The fonts asked for whose glyphs no embedded face drew, with the face
    that drew them. */
std::string strayFonts (const TypefaceRecorder& r)
{
    std::string stray;
    for (const auto& [asked, face] : r.drawn)
        if (! isEmbedded (face))
            stray += (asked + " -> " + (face != nullptr ? face->getName() + " " + face->getStyle() : "none") + "; ")
                         .toStdString();
    return stray;
}

struct EditorFonts : EditorTest
{
};
} // namespace

TEST_F (EditorFonts, EveryGlyphDrawnComesFromAnEmbeddedFace)
{
    // Names the widgets' fonts might use, looked up before the editor opens
    // under the framework's own default look: no system face found then may
    // be drawn later.
    for (const char* name : { "Arial", "Helvetica", "Liberation Sans", "Roboto Condensed" })
        (void) juce::Font (name, "Bold", 12.0f).getTypefacePtr();

    p->parameterList.animationDisabled_ = true;
    p->parameterList.tooltipsDisabled_ = false;
    p->parameterList.currentPage_ = "main";
    open();
    ASSERT_NE (editor->tooltipWindow_, nullptr);

    // The fretboard with its position badge and capo.
    p->parameterList.positionState().store (5);
    p->parameterList.capoLogic_.store (1);
    editor->fretBoard_->setCapo (3);
    editor->tunerLabel1_.setText ("String: 1G Tuner: -1", juce::dontSendNotification);
    editor->tunerLabel2_.setText ("Pitch: F#2(54)", juce::dontSendNotification);
    editor->tunerLabel1_.setVisible (true);
    editor->tunerLabel2_.setVisible (true);

    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    TypefaceRecorder recorder (image);
    {
        juce::Graphics g (recorder);
        editor->paintEntireComponent (g, true);
        editor->tooltipWindow_->getLookAndFeel().drawTooltip (g, "Capo", 200, 24);
    }
    EXPECT_GE (recorder.drawn.size(), 2u);   // the page's numbers and the labels at least
    EXPECT_EQ (strayFonts (recorder), "");

    // The two channel-equaliser windows the main page opens: a bold name.
    for (int channel = 0; channel < XRDMainPanel::numChannelEQs; ++channel)
    {
        auto& page = *editor->mainPanel_;
        juce::Component& button = *page.channelEQButtons[(size_t) channel].get();
        const auto centre = button.getLocalBounds().getCentre().toFloat();
        button.mouseDown (UiTest::mouseEvent (button, centre, WidgetTest::left, centre));
        button.mouseUp (UiTest::mouseEvent (button, centre, WidgetTest::left, centre));
        auto* window = page.getChannelEQWindow (channel);
        ASSERT_NE (window, nullptr) << channel;
        juce::Image windowImage (juce::Image::ARGB, window->getWidth(), window->getHeight(), true);
        TypefaceRecorder windowRecorder (windowImage);
        {
            juce::Graphics g (windowRecorder);
            window->paintEntireComponent (g, true);
        }
        EXPECT_FALSE (windowRecorder.drawn.empty()) << channel;
        EXPECT_EQ (strayFonts (windowRecorder), "") << channel;
    }
}
