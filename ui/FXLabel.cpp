/*
 * Draws a label over a strip frame that is chosen anew at each paint from the editing state and
 * the mouse position. frameToShow chooses, paint copies that frame and then lets juce::Label draw
 * the text. The mouse handlers only repaint, which makes the hover frame appear and go.
 */
#include "ui/FXLabel.h"

#include "ui/ZnLookAndFeelV1.h"

FXLabel::FXLabel (const char* imageData, int imageSize, const juce::String& name)
    : juce::Label (name, {}), ZnImageControl (imageData, imageSize)
{
    setLookAndFeel (&ZnLookAndFeelV1::getDefault());
    setMinimumHorizontalScale (1.0f);
}

FXLabel::~FXLabel()
{
    // Also clears a look set later by a derived class, before the base classes are destroyed.
    setLookAndFeel (nullptr);
}

int FXLabel::frameToShow() const
{
    const int h = getHeight();
    const int frames = (image.isValid() && h > 0) ? image.getHeight() / h : 0;
    if (frames == 1)
        return 0;
    if (frames != 3)
        return -1;
    if (isBeingEdited())
        return 2;
    // The position is polled because paint has no mouse event to ask. A null source component
    // means screen coordinates.
    const auto mouse = getLocalPoint (nullptr, juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt());
    return (mouse.x >= 0 && mouse.x < getWidth() && mouse.y >= 0 && mouse.y < h) ? 1 : 0;
}

void FXLabel::paint (juce::Graphics& g)
{
    const int frame = frameToShow();
    if (frame >= 0)
    {
        // frameToShow returns 0 or more only when the height is above 0, so the division below
        // cannot be by zero.
        const int h = getHeight();
        const int frames = image.getHeight() / h;
        if (frames == 1)
            g.drawImageAt (image, 0, 0);
        else
        {
            const int fh = image.getHeight() / 3;
            // With a 60-row strip fh is 20, so the editing frame, 2, starts at row 40.
            g.drawImage (image, 0, 0, getWidth(), fh, 0, frame * fh, getWidth(), fh);
        }
    }
    juce::Label::paint (g);
}

void FXLabel::editorShown (juce::TextEditor* editor)
{
    editor->setText (getText(), false);
    editor->setJustification (juce::Justification::centred);
    editor->applyColourToAllText (juce::Colours::black);
    editor->applyFontToAllText (ZnLookAndFeelV1::widgetFontInfo_.getFont());
    editor->setBorder (juce::BorderSize<int> (0));
    editor->setIndents (0, 4);
}
