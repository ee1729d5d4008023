// Value label text and editor, image label frames.
#include "WidgetTestSupport.h"

#include "ui/FXLabel.h"
#include "ui/FXLabelWhite.h"
#include "ui/ZnLookAndFeelV2.h"
#include "ui/ZnLabel.h"

using namespace WidgetTest;

namespace
{
/** A strip of n frames of 40 x 10, frame k a flat colour of its own. */
juce::MemoryBlock stripPng (int n, juce::Array<juce::Colour>& colours)
{
    // The frames are stacked from top to bottom, so a label can tell their number from the image
    // height alone.
    juce::Image strip (juce::Image::ARGB, 40, 10 * n, true);
    juce::Graphics g (strip);
    for (int k = 0; k < n; ++k)
    {
        // The hues are spread evenly, for n = 3 at 0, 1/3 and 2/3. The fraction stays below 1,
        // where the hue would come round to the first colour again.
        colours.add (juce::Colour::fromHSV ((float) k / (float) n, 1.0f, 1.0f, 1.0f));
        g.setColour (colours.getLast());
        g.fillRect (0, 10 * k, 40, 10);
    }
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (strip, out);
    return out.getMemoryBlock();
}
} // namespace

TEST (ZnLabel, ValueWithSuffixAndEditorWithTheBareValue)
{
    SKIP_WITHOUT_DISPLAY();
    ZnLabel label ("ms", "", nullptr, 0);
    label.setText ("5", juce::dontSendNotification);
    EXPECT_EQ (label.getText(), "5ms");

    juce::Component window;
    window.setSize (100, 40);
    window.addAndMakeVisible (label);
    label.setBounds (0, 0, 60, 20);
    // A component can take the keyboard focus only while it is showing, so the window goes on the
    // desktop before the editor is opened.
    window.addToDesktop (0);
    window.setVisible (true);
    label.showEditor();
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getText(), "5");
    // The whole text is selected when the editor opens, so the insertion below replaces the 5
    // instead of adding to it.
    EXPECT_EQ (editor->getHighlightedRegion(), juce::Range<int> (0, 1));
    editor->insertTextAtCaret ("x-1.5");
    // The input filter drops the x and keeps the minus sign and the decimal point.
    EXPECT_EQ (editor->getText(), "-1.5");
    // Passing true discards the typed text, so the label closes its editor without taking over
    // -1.5.
    label.hideEditor (true);
}

TEST (FXLabel, FramesByStripHeight)
{
    juce::Array<juce::Colour> colours;
    const auto three = stripPng (3, colours);
    FXLabel label ((const char*) three.getData(), (int) three.getSize(), "value");
    label.setSize (40, 10);
    // The real pointer may happen to rest over the label, which then shows frame 1, so the
    // expected frame is taken from isMouseOver().
    EXPECT_EQ (label.frameToShow(), label.isMouseOver() ? 1 : 0);

    juce::Array<juce::Colour> unused;
    const auto two = stripPng (2, unused);
    FXLabel twice ((const char*) two.getData(), (int) two.getSize(), "value");
    twice.setSize (40, 10);
    // A strip 20 high has neither the one frame nor the three that the label can use, and -1
    // stands for no frame.
    EXPECT_EQ (twice.frameToShow(), -1);   // draws nothing

    const auto one = stripPng (1, unused);
    FXLabel single ((const char*) one.getData(), (int) one.getSize(), "value");
    single.setSize (40, 10);
    EXPECT_EQ (single.frameToShow(), 0);
}

TEST (FXLabelWhite, EnglishTextFontWhateverTheLanguage)
{
    FXLabelWhite label (nullptr, nullptr, 0);
    EXPECT_EQ (label.getFont().getTypefaceName(), ZnLookAndFeelWhite::textENFontInfo_.getFont().getTypefaceName());
    EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colours::black);
}
