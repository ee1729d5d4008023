#pragma once

#include "ui/ZnTextSlider.h"

/** A Tune or Gain value box of one row of the sample editor's table, in
    the white look: a free ZnTextSlider (no parameter) whose owner sets the
    range and reads the change since mouse down. Made by the editor's
    refreshComponentForCell and owned by the table row that shows it.
    Message thread only. */
class RowTextSlider : public ZnTextSlider
{
public:
    RowTextSlider (juce::Slider::Listener* listener, double interval);
    ~RowTextSlider() override;

    /** The table row it edits and its column (7 Tune, 8 Gain). */
    int row = 0;
    int column = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RowTextSlider)
};
