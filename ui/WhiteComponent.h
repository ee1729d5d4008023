#pragma once

#include "ui/DraggableComponent.h"

/** The white framed panel of every dialog: a rounded panel inset 10 pixels
    with a soft shadow, a grey title band 48 high under its top edge and,
    optionally, a grey footer band at the bottom. Dragging it moves its drag
    target. Message thread only. */
class WhiteComponent : public DraggableComponent
{
public:
    WhiteComponent (juce::Component* target, bool hasFooter);
    ~WhiteComponent() override = default;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The title band outline of a W-wide panel (shared with the alert box). */
    static juce::Path makeHeaderPath (float w);
    /** The footer band outline of a W x H panel. */
    static juce::Path makeFooterPath (float w, float h);
    /** The panel rectangle (10, 10, W - 20, H - 20), sizes floored at 0. */
    static juce::Rectangle<int> panelArea (int w, int h);

    const juce::Path& getHeaderPath() const noexcept { return headerPath; }
    const juce::Path& getFooterPath() const noexcept { return footerPath; }
    bool hasFooterBand() const noexcept { return hasFooter; }

protected:
    juce::DropShadow shadow { juce::Colour (0xff000000), 10, { 0, 0 } };
    bool hasFooter;
    juce::Path headerPath;
    juce::Path footerPath;
    juce::Colour backgroundColour { 0xffffffff };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WhiteComponent)
};
