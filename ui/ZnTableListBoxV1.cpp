#include "ui/ZnTableListBoxV1.h"

#include "ui/ZnLookAndFeelV2.h"

ZnTableListBoxV1::ZnTableListBoxV1 (const juce::String& name, ZnTableListBoxModel* model)
    : juce::TableListBox (name, model)
{
    setWantsKeyboardFocus (true);
    addKeyListener (this);
    setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentWhite);
    setRowHeight (26);
    getViewport()->setSingleStepSizes (20, 26);
    updateContent();
    setHeaderHeight (26);
    setMultipleSelectionEnabled (false);
    getHeader().setPopupMenuActive (false);
    getViewport()->setScrollBarsShown (true, false, true, false);
    setLookAndFeel (&ZnLookAndFeelWhite::getDefault());
}

ZnTableListBoxV1::~ZnTableListBoxV1()
{
    removeKeyListener (this);
    setLookAndFeel (nullptr);
}

bool ZnTableListBoxV1::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    auto* model = dynamic_cast<ZnTableListBoxModel*> (getModel());
    if (model == nullptr || key.getKeyCode() != juce::KeyPress::returnKey || getNumSelectedRows() != 1)
        return false;
    model->onRowDoubleClicked (getSelectedRow());
    return true;
}
