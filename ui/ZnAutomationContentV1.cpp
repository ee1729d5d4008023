/*
 * Shows which parameter each MIDI controller slot drives and changes the binding of one parameter.
 * The table's text comes from cellText(), which reads the list's controller map directly, so the
 * content keeps no copy. The constructor sets the size last because resized() places the table and
 * buttons. A button press frees one old slot, then binds, arms learning or does nothing more, and
 * finally ends the parent window's modal state. Map entries hold a parameter id, or -1 once freed.
 */
#include "ui/ZnAutomationContentV1.h"

#include "foundation/ZnParameterListV1.h"
#include "foundation/ZnLocalisedStrings.h"
#include "resources/BinaryDataCommon.h"
#include "ui/ZnLookAndFeelV2.h"

// Slots 0..3 are the note velocities, pressure and bend; slot 4 + n is
// control change n.
const std::array<const char*, ZnAutomationContentV1::numRows> ZnAutomationContentV1::controllerTexts_ {
    "Note On Velocity",
    "Note Off Velocity",
    "Aftertouch",
    "Bender",
    "0 - Bank Select",
    "1 - Mod Wheel",
    "2 - Breath",
    "3",
    "4 - Foot Pedal",
    "5 - Portamento Time",
    "6 - Data Entry(unavailable)",
    "7 - Volume",
    "8 - Balance",
    "9",
    "10 - Pan",
    "11 - Expression",
    "12 - Effect 1 Control",
    "13 - Effect 2 Control",
    "14",
    "15",
    "16 - General Purpose Slider",
    "17 - General Purpose Slider",
    "18 - General Purpose Slider",
    "19 - General Purpose Slider",
    "20",
    "21",
    "22",
    "23",
    "24",
    "25",
    "26",
    "27",
    "28",
    "29",
    "30",
    "31",
    "32",
    "33 - Mod Wheel LSB",
    "34 - Breath LSB",
    "35 - LSB",
    "36 - Foot LSB",
    "37 - Portamento Time LSB",
    "38 - Data Entry Slider LSB",
    "39 - Volume LSB",
    "40 - Balance LSB",
    "41",
    "42 - Pan LSB",
    "43 - Expression",
    "44 - Effect 1 LSB",
    "45 - Effect 2 LSB",
    "46",
    "47",
    "48 - General Purpose LSB",
    "49 - General Purpose LSB",
    "50 - General Purpose LSB",
    "51 - General Purpose LSB",
    "52",
    "53",
    "54",
    "55",
    "56",
    "57",
    "58",
    "59",
    "60",
    "61",
    "62",
    "63",
    "64 - Hold Pedal",
    "65 - Portamento",
    "66 - Sustenudo",
    "67 - Soft Pedal",
    "68 - Legato",
    "69 - Hold 2 Pedal",
    "70 - Sound Variation",
    "71 - Sound Timbre",
    "72 - Release Time",
    "73 - Attack Time",
    "74 - Sound Brightness",
    "75 - Sound Control",
    "76 - Sound Control",
    "77 - Sound Control",
    "78 - Sound Control",
    "79 - Sound Control",
    "80 - General Purpose Button",
    "81 - General Purpose Button",
    "82 - General Purpose Button",
    "83 - General Purpose Button",
    "84",
    "85",
    "86",
    "87",
    "88",
    "89",
    "90",
    "91 - Effect Level",
    "92 - Tremelo Level",
    "93 - Chorus Level",
    "94 - Celeste Level",
    "95 - Phaser Level",
    "96 - Data Button Increment",
    "97 - Data Button Decrement",
    "98(unavailable)",
    "98/99 - NRPN(unavailable)",
    "100(unavailable)",
    "100/101 - RPN(unavailable)",
    "102",
    "103",
    "104",
    "105",
    "106",
    "107",
    "108",
    "109",
    "110",
    "111",
    "112",
    "113",
    "114",
    "115",
    "116",
    "117",
    "118",
    "119",
    "120 - All Sounds Off",
    "121 - All Controllers Off",
    "122 - Local Keyboard On/Off",
    "123 - All Notes Off",
    "124 - Omni Off",
    "125 - Omni On",
    "126 - Monophonic",
    "127 - Polyphonic"
};

ZnAutomationContentV1::ZnAutomationContentV1 (juce::Component* dragTarget, ZnParameterList* list, int parameterId)
    : WhiteComponent (dragTarget, false), paramList (list), paramId (parameterId)
{
    icon = juce::ImageCache::getFromMemory (BinaryDataCommon::temp_binary_data_0, BinaryDataCommon::temp_binary_data_0Size);

    auto* t = table.createInstance ("CPC list", this);
    addAndMakeVisible (t);
    const int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable;
    t->getHeader().addColumn ("MIDI CC", 1, 219, 40, -1, flags);
    t->getHeader().addColumn ("Controller", 2, 219, 40, -1, flags);

    const auto hover = juce::ImageCache::getFromMemory (BinaryDataCommon::temp_binary_data_463,
                                                        BinaryDataCommon::temp_binary_data_463Size);
    // Each holder owns the button it creates, while the child list only refers to it. The three
    // buttons share one hover image.
    auto makeButton = [this, &hover] (SingleAllocator<FXClickButton>& holder, const char* data, int size)
    {
        auto* b = holder.createInstance (this, data, size, true);
        addAndMakeVisible (b);
        b->hoverImage = hover;
    };
    makeButton (assignButton, BinaryDataCommon::temp_binary_data_521, BinaryDataCommon::temp_binary_data_521Size);
    makeButton (learnButton, BinaryDataCommon::temp_binary_data_513, BinaryDataCommon::temp_binary_data_513Size);
    makeButton (clearButton, BinaryDataCommon::temp_binary_data_506, BinaryDataCommon::temp_binary_data_506Size);

    selectBoundRow();
    setSize (460, 600);
}

ZnAutomationContentV1::~ZnAutomationContentV1()
{
    // Released here, in reverse order of creation, while this object is still complete: the table
    // was given a pointer to it, and removing child components touches the parent.
    clearButton.reset();
    learnButton.reset();
    assignButton.reset();
    table.reset();
}

// Scans the slots without stopping at a match, so with bindings at slots 5 and 11 the selection
// ends on 11. A parameter with no slot leaves the table as it was.
void ZnAutomationContentV1::selectBoundRow()
{
    if (paramList == nullptr)
        return;
    for (int slot = 0; slot < numRows; ++slot)
    {
        if (paramList->controllerMap_[(size_t) slot].load (std::memory_order_relaxed) != paramId)
            continue;
        table->selectRow (slot, false, true);
        table->scrollToEnsureRowIsOnscreen (juce::jmax (0, slot - 1));
    }
}

void ZnAutomationContentV1::paint (juce::Graphics& g)
{
    WhiteComponent::paint (g);
    if (icon.isValid())
        g.drawImageAt (icon, 18, 22);
    // The language setting changes only the font here; translate() picks the words.
    const auto& font = ZnLocalisedStrings::langType_.load() == 1 ? ZnLookAndFeelWhite::titleCNFontInfo_
                                                                  : ZnLookAndFeelWhite::titleENFontInfo_;
    g.setFont (font.getFont());
    g.setColour (ZnLookAndFeelWhite::titleColour_);
    g.drawText (juce::translate ("CPC"), 55, 27, 200, 12, juce::Justification::topLeft, true);
}

void ZnAutomationContentV1::resized()
{
    WhiteComponent::resized();
    const int w = getWidth(), h = getHeight();
    // Covers a resize that arrives before the table is made. The buttons are made after the table
    // but before the constructor's setSize(), so this one test serves them as well.
    if (table.get() == nullptr)
        return;
    table->setBounds (11, 60, w - 22, h - 120);
    assignButton->setBounds (w - 122, h - 44, 26, 26);
    learnButton->setBounds (w - 89, h - 46, 26, 26);
    clearButton->setBounds (w - 56, h - 46, 26, 26);
    // The first argument is a column id, not an index. At the initial width of 460 each column
    // gets 439 / 2 = 219, and the two fill the 438-pixel table.
    table->getHeader().setColumnWidth (1, (w - 21) / 2);
    table->getHeader().setColumnWidth (2, (w - 21) / 2);
}

juce::String ZnAutomationContentV1::cellText (int row, int columnId) const
{
    if (row < 0 || row >= numRows)
        return {};
    if (columnId == 1)
        return controllerTexts_[(size_t) row];
    if (columnId != 2 || paramList == nullptr)
        return {};
    // Loaded once, so the lookup works on one value even if the audio thread rebinds the slot
    // meanwhile.
    const int bound = paramList->controllerMap_[(size_t) row].load (std::memory_order_relaxed);
    const auto* p = paramList->getParam (bound);
    return p != nullptr ? p->name_ : juce::String();
}

void ZnAutomationContentV1::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    g.setFont (ZnLookAndFeelWhite::textENFontInfo_.getFont());
    g.setColour (ZnLookAndFeelWhite::textColour_);
    const auto text = cellText (row, columnId);
    if (text.isNotEmpty())
        g.drawText (text, 20, 0, width, height, juce::Justification::centredLeft, false);
}

void ZnAutomationContentV1::buttonClicked (juce::Button* button)
{
    auto* window = findParentComponentOfClass<juce::DocumentWindow>();
    if (window == nullptr || paramList == nullptr)
        return;

    auto& map = paramList->controllerMap_;
    // Frees the lowest slot bound to the parameter, and only that one: with slots 5 and 11 bound,
    // 11 stays. It must run before the assign branch, or assigning the row already bound would
    // erase the new binding.
    for (int slot = 0; slot < numRows; ++slot)
    {
        // Set again on each pass, because a failed exchange overwrites it with the slot's current
        // value. The exchange leaves alone a slot that the audio thread has just given to another
        // parameter.
        int expected = paramId;
        if (map[(size_t) slot].compare_exchange_strong (expected, -1, std::memory_order_relaxed))
            break;
    }

    if (button == assignButton.get())
    {
        // No selection gives -1; then only the unbinding above takes effect. Otherwise the row's
        // previous parameter, if any, is replaced.
        const int row = table->getLastRowSelected();
        if (row >= 0 && row < numRows)
            map[(size_t) row].store (paramId, std::memory_order_relaxed);
    }
    else if (button == learnButton.get())
    {
        // Only records the request; the map is not written here. Clear needs no branch, as the
        // slot has already been freed.
        paramList->learnTarget_.store (paramId, std::memory_order_relaxed);
    }

    // Must stay last: the window is opened so that it is deleted when its modal state ends, and
    // this content is part of it.
    window->exitModalState (0);
}
