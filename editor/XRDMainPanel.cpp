/*
 * Builds the main page's controls, places them at fixed pixel positions and carries user actions
 * to the engine. Listener callbacks find the parameter id on the control and pass the new value to
 * the API. Articulation buttons queue a key switch instead, and their lit state comes back through
 * checkKeyboardState, which reads the current articulation. The controls must exist before the
 * first resize, because the layout uses most of them without a null test. Channel-equaliser
 * windows are made and destroyed as their buttons are clicked or they report closing.
 */
#include "editor/XRDMainPanel.h"

#include "editor/ZnEditorImages.h"
#include "engine/ZnPluginExtAPI.h"
#include "foundation/XRDParametersEnum.h"
#include "parameters/LocalParameters.h"
#include "plugin/PluginProcessor.h"
#include "resources/BinaryDataCommon.h"
#include "ui/ZnLookAndFeelV1.h"

namespace
{
using namespace BinaryDataCommon;

struct ImageItem
{
    const char* data;
    int size;
};

juce::Image cached (ImageItem item)
{
    return ZnEditorImages::get (item.data, item.size);
}

/** Articulation slots: image and tooltip key; the position is set in resized. */
struct ArticulationRow
{
    ImageItem image;
    const char* tooltip;
};

// The slot order is shared: articulationKeys, the positions in resized and the slot numbers in
// checkKeyboardState all index by it. Slot 1, for example, is "NHC", sits at (59, 46) and lights
// for articulation 84. Move a row and all of them must move.
const std::array<ArticulationRow, XRDMainPanel::numArticulations>& articulationRows()
{
    static const std::array<ArticulationRow, XRDMainPanel::numArticulations> rows { {
        { { temp_binary_data_249, temp_binary_data_249Size }, "SusC_QEL" },
        { { temp_binary_data_234, temp_binary_data_234Size }, "NHC" },
        { { temp_binary_data_237, temp_binary_data_237Size }, "PMC" },
        { { temp_binary_data_242, temp_binary_data_242Size }, "SIOC" },
        { { temp_binary_data_232, temp_binary_data_232Size }, "LSC" },
        { { temp_binary_data_230, temp_binary_data_230Size }, "HPC" },
        { { temp_binary_data_244, temp_binary_data_244Size }, "SlapC" },
    } };
    return rows;
}

/** The order in which the articulation buttons are built (by slot). */
constexpr std::array<int, XRDMainPanel::numArticulations> articulationBuildOrder { 0, 2, 1, 3, 4, 6, 5 };

// Parallel to volumeTooltips and to faderX in resized: entry 2 is the DI strip in all three.
constexpr std::array<int, 4> volumeIds { M_Mic_1_Vol, M_Mic_2_Vol, M_DI_Vol, M_Master_Vol };
constexpr std::array<const char*, 4> volumeTooltips { "BodyMicC", "AmbMicC", "DI", "Master" };
constexpr std::array<int, 4> gainRows { 0, 1, 3, 4 };   // parameter 11 + row; 13 has no strip

/** Caption keys of keys 24..107 (entry = key - 24); keys 100..103 join
    their string key and "StringForceC". */
struct CaptionRow
{
    int key;
    const char* caption;
};

constexpr CaptionRow captionRows[] {
    { 24, "SusC_QEL" }, { 25, "NHC" }, { 26, "PMC" }, { 27, "SIOC" }, { 28, "LSC" }, { 29, "HPC" },
    { 31, "SlapC" }, { 34, "CapoForceC" },
    { 80, "HitTopMuteC" }, { 81, "HitTopOpenC" }, { 82, "HitRimC" }, { 83, "DescendingFourthC" },
    { 84, "UnisonC" }, { 85, "DeadNoteSlapPopXC" }, { 86, "AscendingFifthC" }, { 87, "NoteRepeaterC" },
    { 88, "AscendingOctaveC" }, { 89, "Scratch1C" }, { 90, "Scratch2C" }, { 91, "StringSlapC" },
    { 92, "SlapLeftC" }, { 93, "SlapRightC" }, { 94, "FXSlide1C" }, { 95, "FXSlide2C" }, { 96, "FXSlide3C" },
    { 97, "FXSlide4C" }, { 98, "ManualBuzzC" }, { 99, "AutoLegatoModeSwitchC" },
    { 100, "StringForce4C" }, { 101, "StringForce3C" }, { 102, "StringForce2C" }, { 103, "StringForce1C" },
    { 104, "OpenStringFirstC" }, { 105, "TabPlayToggleC" }, { 106, "RiffPlayToggleC" }, { 107, "CapoLogicModeC" },
};

// Casts across from the component to its parameter binding. Gives null for a null pointer and for
// a component without that base, so one test in the callers covers both.
ZnAutomationControl* bindingOf (juce::Component* c)
{
    return dynamic_cast<ZnAutomationControl*> (c);
}
} // namespace

const ZnMidiKeyboard::KeyTypeTable XRDMainPanel::midiKeyRange_ {
    { { 80, 82 }, { 89, 97 } },
    { { 24, 29 }, { 31 }, { 34 }, { 83, 88 }, { 98, 107 } },
    { { 35, 77 } },
    { { 52, 79 } },
    { { 40 } },
};

const std::array<juce::String, 5> XRDMainPanel::gainSliderTooltip { "REL", "FXG", "RES", "FSA", "FSR" };

ZnMidiKeyboard::Captions XRDMainPanel::makeKeyCaptions()
{
    ZnMidiKeyboard::Captions captions;
    for (const auto& row : captionRows)
    {
        // juce::translate returns the key itself when the current language has no entry, so a
        // caption is then the raw key. The text is fixed here and does not follow a later language
        // change.
        auto text = juce::translate (row.caption);
        if (row.key >= 100 && row.key <= 103)
            text += juce::translate ("StringForceC");
        // Key 24 fills entry 0 and key 107 entry 83. Keys without a row, such as 30, keep their
        // default entry. The index comes from the key, so the order of the rows does not matter.
        captions[(size_t) (row.key - ZnMidiKeyboard::lowestNote)] = text;
    }
    return captions;
}

//==============================================================================
XRDMainPanel::XRDMainPanel (ZnPluginExtAPI* apiIn, XRDParameterList* list, XRDMainPanelEditor* editorIn,
                            ZnInstrument* instrumentIn)
    : api (apiIn), parameterList (list), editor (editorIn), instrument (instrumentIn)
{
    setLookAndFeel (&ZnLookAndFeelV1::getDefault());
    backgroundImage = cached ({ temp_binary_data_432, temp_binary_data_432Size });
    controlPlateImage = cached ({ temp_binary_data_433, temp_binary_data_433Size });
    meterBackImage = cached ({ temp_binary_data_444, temp_binary_data_444Size });
    // Filled before buildControls, which gives the keyboard the address of this member.
    keyCaptions = makeKeyCaptions();
    // Also needed before buildControls, which sets this font on most of the value boxes.
    pageFont = ZnLookAndFeelV1::widgetFontInfo_.getFont().withHeight (14.0f);

    buildControls();
    checkKeyboardState();
    // Comes last because setSize calls resized, which dereferences the sliders, knobs and combo
    // boxes that buildControls creates.
    setSize (1250, 290);
}

XRDMainPanel::~XRDMainPanel()
{
    // Closes the windows while the page is still whole, since each open one has the page as its
    // action listener. Empty slots are skipped inside the call.
    for (int i = 0; i < numChannelEQs; ++i)
        closeChannelEQWindow (i);
    setLookAndFeel (nullptr);
}

//==============================================================================
namespace
{
/** Makes c a visible child of page, with the translation of tooltipKey as
    its tooltip when a key is given. */
template <typename T>
T* place (juce::Component& page, T* c, const char* tooltipKey = nullptr)
{
    page.addAndMakeVisible (c);
    // Checked at compile time, so a type without setTooltip can be placed too; a key given for
    // such a type would be ignored.
    if constexpr (requires { c->setTooltip (juce::String()); })
        if (tooltipKey != nullptr)
            c->setTooltip (juce::translate (tooltipKey));
    return c;
}

/** A play-mode item picture: frame i of the three-frame strip drawn twice,
    as the closed and the open look. */
juce::Image playModeItemImage (const juce::Image& strip, int item)
{
    const int w = 52, h = 34;
    // Two 34-pixel looks stacked give a 52 x 68 picture. It starts out transparent, and stays so
    // when the strip is not valid.
    juce::Image img (juce::Image::ARGB, w, 2 * h, true);
    if (strip.isValid())
    {
        // A strip 102 pixels high has frames of 34, so item 2 is read from y = 68. The frame is
        // scaled to 52 x 34 if its size differs.
        const int frameHeight = strip.getHeight() / 3;
        juce::Graphics g (img);
        for (int y : { 0, h })
            g.drawImage (strip, 0, y, w, h, 0, item * frameHeight, strip.getWidth(), frameHeight);
    }
    return img;
}
} // namespace

// Creates each control, makes it a child of the page and binds it to its parameter. The page is
// passed to the controls as their listener. The order of the calls is also the order of the
// children, so where two overlap, the later one is drawn on top.
void XRDMainPanel::buildControls()
{
    auto* list = static_cast<ZnParameterList*> (parameterList);
    auto& page = *this;

    for (int slot : articulationBuildOrder)
    {
        const auto& row = articulationRows()[(size_t) slot];
        // The null list and id -1 leave these buttons without a parameter; buttonClicked
        // recognises them by their pointer and sends a key switch.
        place (page, articulationButtons[(size_t) slot].createInstance (this, row.image.data, row.image.size, nullptr, -1,
                                                                        nullptr, juce::String(), false),
               row.tooltip);
    }

    for (size_t k = 0; k < 4; ++k)
    {
        // Fader and value box are bound to the same parameter id, so either one can change it.
        place (page, volumeSliders[k].createInstance (this, 0.01, temp_binary_data_461, temp_binary_data_461Size, list,
                                                      volumeIds[k], juce::String(), juce::String()),
               volumeTooltips[k]);
        auto* box = place (page, volumeTextSliders[k].createInstance (this, 0.01, temp_binary_data_414,
                                                                      temp_binary_data_414Size, list, volumeIds[k],
                                                                      juce::String(), false),
                           volumeTooltips[k]);
        box->setTextFont (pageFont);
    }

    // Index 0 is the microphone pair and 1 the DI pair, here as well as in buttonsX in resized and
    // in the equaliser window arrays.
    const int soloIds[2] = { M_Mic_Solo, M_DI_Solo };
    const int muteIds[2] = { M_Mic_Mute, M_DI_Mute };
    const char* soloTips[2] = { "BASoloC", "DISoloC" };
    const char* muteTips[2] = { "BAMuteC", "DIMuteC" };
    const char* eqTips[2] = { "BAEQC", "DIEQC" };
    for (size_t i = 0; i < 2; ++i)
    {
        place (page, soloButtons[i].createInstance (this, temp_binary_data_419, temp_binary_data_419Size, list,
                                                    soloIds[i], nullptr, juce::String(), true),
               soloTips[i]);
        place (page, muteButtons[i].createInstance (this, temp_binary_data_418, temp_binary_data_418Size, list,
                                                    muteIds[i], nullptr, juce::String(), true),
               muteTips[i]);
        // Bound to no parameter: a click opens or closes a window, and the lit state is set by
        // updateChannelEQButtons.
        place (page, channelEQButtons[i].createInstance (this, temp_binary_data_417, temp_binary_data_417Size,
                                                         juce::String(), nullptr, -1),
               eqTips[i]);
    }
    updateChannelEQButtons();

    auto knob = [&] (SingleAllocator<ZnKnob>& slot, double interval, int id, const char* tip)
    {
        return place (page, slot.createInstance (this, interval, Knob01_png, Knob01_pngSize, list, id, juce::String(),
                                                 juce::String()),
                      tip);
    };
    auto valueBox = [&] (SingleAllocator<ZnTextSlider>& slot, double interval, int id, const char* tip, bool pageFontToo)
    {
        auto* box = place (page, slot.createInstance (this, interval, temp_binary_data_416, temp_binary_data_416Size,
                                                      list, id, juce::String(), false),
                           tip);
        if (pageFontToo)
            box->setTextFont (pageFont);
        return box;
    };
    auto toggle = [&] (SingleAllocator<ZnStateButton>& slot, const char* data, int size, int id, const char* tip)
    {
        return place (page, slot.createInstance (this, data, size, list, id, nullptr, juce::String(), false), tip);
    };

    knob (panKnob, 1.0, M_Pan, "PAN");
    valueBox (panTextSlider, 1.0, M_Pan, "PAN", true);
    // The knob moves in steps of 10 while the box on the same parameter takes steps of 0.1, so
    // fine values are set in the box.
    knob (buzzKnob, 10.0, M_Buzz_Freq, nullptr);
    valueBox (buzzTextSlider, 0.1, M_Buzz_Freq, nullptr, true);
    toggle (buzzButton, temp_binary_data_420, temp_binary_data_420Size, M_Buzz_Toggle, nullptr);

    for (size_t k = 0; k < gainRows.size(); ++k)
    {
        // Strip k and row differ once row 2 is skipped: k = 2 gives row 3, which is parameter 11 +
        // 3 = 14 with the tooltip "FSA". Index gainSliders by k, but ids and tooltips by row.
        const int row = gainRows[k];
        const int id = M_Rel_Gain + row;
        // The pointer stays valid because it belongs to a string in a static array, not to a
        // temporary.
        const auto tip = gainSliderTooltip[(size_t) row].toRawUTF8();
        place (page, gainSliders[k].createInstance (this, 0.1, temp_binary_data_461, temp_binary_data_461Size, list, id,
                                                    juce::String(), juce::String()),
               tip);
        auto* box = place (page, gainTextSliders[k].createInstance (this, 0.1, temp_binary_data_414,
                                                                    temp_binary_data_414Size, list, id, juce::String(),
                                                                    false),
                           tip);
        box->setTextFont (pageFont);
    }

    toggle (fretSoundButton, temp_binary_data_420, temp_binary_data_420Size, M_Fret_Sound, nullptr);
    knob (diDelayKnob, 1.0, M_DI_Delay, nullptr);
    valueBox (diDelayTextSlider, 1.0, M_DI_Delay, "DIDelay", true);
    knob (capoKnob, 1.0, M_Capo, "Capo");
    valueBox (capoTextSlider, 1.0, M_Capo, nullptr, false);
    place (page, bender.createInstance (this, 0.01, Wheel01_png, Wheel01_pngSize, list, M_Pitch_Bend, juce::String(),
                                        juce::String()),
           "PitchBend");
    place (page, vibratoWheel.createInstance (this, 0.01, Wheel01_png, Wheel01_pngSize, list, M_Vibrato,
                                              juce::String(), juce::String()),
           "ManualVibratoWheel");

    // Without an API, or when it has no keyboard state, the keys run on the page's own fallback
    // state. The parameter list has no such fallback and must not be null.
    auto* state = api != nullptr ? api->getKeyboardState() : nullptr;
    // The keyboard receives addresses of the static key table, the page's captions and two values
    // in the parameter list, so the list must outlive the page.
    auto keys = std::make_unique<ZnMidiKeyboard> (state != nullptr ? *state : fallbackKeyboardState, &midiKeyRange_,
                                                  &keyCaptions, &parameterList->capoLogic_,
                                                  &parameterList->keyboardSkin_);
    auto* viewport = keyboardViewport.createInstance (std::move (keys));
    viewport->setLookAndFeel (&ZnLookAndFeelV1::getDefault());
    // No vertical bar, and a horizontal one when needed; the last two arguments still allow
    // scrolling in a direction whose bar is hidden.
    viewport->setScrollBarsShown (false, true, true, true);
    place (page, viewport);

    place (page, peakMeter.createInstance (instrument, cached ({ temp_binary_data_445, temp_binary_data_445Size })));
    toggle (openStringFirstButton, temp_binary_data_411, temp_binary_data_411Size, Open_Str_First, "OpenStringFirstC");
    toggle (holdPedalButton, temp_binary_data_258, temp_binary_data_258Size, Hold_Pedal_Tog, "HoldPedalC");

    auto* playMode = place (page, playModeComboBox.createInstance (this, temp_binary_data_407, temp_binary_data_407Size,
                                                                   list, Play_Mode),
                            "PlayingModeSwitchC");
    playMode->setName ("PlayMode");
    const auto playStrip = cached ({ temp_binary_data_407, temp_binary_data_407Size });
    const char* playItems[3] = { "Instrument Mode", "Keyboard Mode", "Solo Mode" };
    for (int i = 0; i < 3; ++i)
    {
        // Item ids start at 1 because a JUCE combo box uses id 0 for no selection. The parameter
        // holds the item index, which is the id minus 1.
        playMode->addItem (playItems[i], i + 1);
        // Pictures are added in step with the items, so the n-th picture belongs to the n-th item.
        playMode->addImage (playModeItemImage (playStrip, i));
    }

    place (page, autoLegatoButton.createInstance (this, temp_binary_data_402, temp_binary_data_402Size, list,
                                                  Auto_Legato, nullptr, false),
           "AutoLegatoModeSwitchC");

    auto* soundMode = place (page, soundModeComboBox.createInstance (this, nullptr, 0, list, M_Sound_Mode), "MicMode");
    const ImageItem soundImages[4] = { { temp_binary_data_447, temp_binary_data_447Size },
                                       { temp_binary_data_454, temp_binary_data_454Size },
                                       { temp_binary_data_453, temp_binary_data_453Size },
                                       { temp_binary_data_450, temp_binary_data_450Size } };
    const char* soundItems[4] = { "All", "MS", "Mono", "DI" };
    for (int i = 0; i < 4; ++i)
    {
        soundMode->addItem (soundItems[i], i + 1);
        soundMode->addImage (cached (soundImages[i]));
    }

    for (auto* box : { playMode, soundMode })
    {
        // Shows the stored value: 2 in the play mode selects id 3, "Solo Mode". A value outside
        // the list leaves nothing selected. No notification is sent, so building the page does not
        // write the parameter back.
        const int v = (int) parameterList->getParameter (box->paramId_);
        if (v >= 0 && v < box->getNumItems())
            box->setSelectedId (v + 1, juce::dontSendNotification);
    }

    place (page, capoLogicButton.createInstance (this, temp_binary_data_459, temp_binary_data_459Size, list,
                                                 M_Capo_Logic_Switch, nullptr, false),
           "CapoLogicModeC");
}

void XRDMainPanel::paint (juce::Graphics& g)
{
    auto drawAt = [&g] (const juce::Image& img, int x, int y)
    {
        if (img.isValid())
            g.drawImageAt (img, x, y);
    };
    drawAt (backgroundImage, 0, 0);
    drawAt (controlPlateImage, 319, 26);
    drawAt (meterBackImage, 1183, 35);
    // The second copy is aligned by its right edge at 1213, which is where the peak meter's bounds
    // end (1183 + 30). An image 13 wide would start at 1200.
    drawAt (meterBackImage, 1213 - meterBackImage.getWidth(), 35);
}

void XRDMainPanel::resized()
{
    // In slot order, not in the order the buttons were built.
    const std::array<juce::Point<int>, numArticulations> articulationPositions {
        { { 38, 85 }, { 59, 46 }, { 78, 85 }, { 99, 46 }, { 118, 85 }, { 158, 85 }, { 198, 85 } }
    };
    for (size_t s = 0; s < articulationButtons.size(); ++s)
        if (auto* b = articulationButtons[s].get())
            b->setBounds (articulationPositions[s].x, articulationPositions[s].y, 36, 36);

    // The mixer is chained from the first fader.
    const int faderY = 46, boxY = 127;
    std::array<int, 4> faderX {};
    // The chain gives faders at 333, 373, 432 and 491, with button columns at 399 and 458.
    // Changing the first number shifts the whole mixer.
    faderX[0] = 333;
    faderX[1] = faderX[0] + 40;
    const int micButtonsX = faderX[1] + 26;
    faderX[2] = micButtonsX + 33;
    const int diButtonsX = faderX[2] + 26;
    faderX[3] = diButtonsX + 33;
    for (size_t k = 0; k < 4; ++k)
    {
        volumeSliders[k]->setBounds (faderX[k], faderY, 13, 74);
        // Centres the 35-pixel box under the 13-pixel fader: (35 - 13) / 2 = 11.
        volumeTextSliders[k]->setBounds (faderX[k] - 11, boxY, 35, 20);
    }
    const int buttonsX[2] = { micButtonsX, diButtonsX };
    for (size_t i = 0; i < 2; ++i)
    {
        soloButtons[i]->setBounds (buttonsX[i], 51, 20, 20);
        // Reads the solo button's x back, so the solo button has to be placed first.
        muteButtons[i]->setBounds (soloButtons[i]->getX(), 73, 20, 20);
        channelEQButtons[i]->setBounds (soloButtons[i]->getX(), 95, 20, 20);
    }

    soundModeComboBox->setBounds (273, 70, 26, 26);
    // Taken from the box just placed; the capo logic, buzz and fret sound buttons share this y of
    // 70.
    const int switchY = soundModeComboBox->getY();

    panKnob->setBounds (534, 59, 54, 58);
    // Chained from the pan knob at 534: the delay knob lands at 610 and the capo knob at 676. The
    // buzz knob has its own x and shares only the y.
    diDelayKnob->setBounds (panKnob->getX() + 76, panKnob->getY(), 54, 58);
    capoKnob->setBounds (diDelayKnob->getX() + 66, panKnob->getY(), 54, 58);
    buzzKnob->setBounds (768, panKnob->getY(), 54, 58);
    panTextSlider->setBounds (panKnob->getX() - 2, boxY, 60, 20);
    diDelayTextSlider->setBounds (diDelayKnob->getX() - 2, boxY, 60, 20);
    capoTextSlider->setBounds (capoKnob->getX() - 2, boxY, 60, 20);
    buzzTextSlider->setBounds (buzzKnob->getX() - 2, boxY, 60, 20);
    capoLogicButton->setBounds (capoKnob->getX() + 60, switchY, 26, 26);
    buzzButton->setBounds (buzzKnob->getX() + 60, switchY, 26, 26);

    const int gainX[4] = { 888, 928, 968, 1008 };
    for (size_t k = 0; k < gainSliders.size(); ++k)
    {
        gainSliders[k]->setBounds (gainX[k], faderY, 13, 74);
        gainTextSliders[k]->setBounds (gainX[k] - 11, boxY, 35, 20);
    }
    // Measured from the last gain fader: 1008 + 37 = 1045.
    fretSoundButton->setBounds (gainSliders.back()->getX() + 37, switchY, 26, 26);

    bender->setBounds (55, 188, 11, 66);
    vibratoWheel->setBounds (96, 188, 11, 66);
    // Reaches the bottom edge of the page: 153 + 137 = 290.
    keyboardViewport->setBounds (180, 153, 980, 137);
    peakMeter->setBounds (1183, 35, 30, 97);
    openStringFirstButton->setBounds (1091, 99, 52, 34);
    holdPedalButton->setBounds (1204, 189, 22, 65);
    // The switches in this column overlap by two pixels: this one ends at 69 and the next starts
    // at 67, then that one ends at 101 and the third starts at 99.
    playModeComboBox->setBounds (1091, 35, 52, 34);
    autoLegatoButton->setBounds (1091, 67, 52, 34);
}

//==============================================================================
// Actions.

void XRDMainPanel::queueKeySwitch (int key)
{
    // A null API also gives null here, and the key switch is then dropped without effect.
    auto* processor = dynamic_cast<Qel2AudioProcessor*> (api);
    if (processor == nullptr)
        return;
    // Queues a note-on (0x90) and then a note-off (0x80) for the same key, so the switch is
    // pressed and released and no key stays held. The order matters: reversed, the note would be
    // left on.
    for (uint8_t status : { uint8_t (0x90), uint8_t (0x80) })
    {
        ZnMidiEvent event;
        event.numBytes = 3;
        event.status = status;
        event.channel = 0;
        event.data1 = (uint8_t) key;
        event.data2 = (uint8_t) keySwitchVelocity;
        event.sampleOffset = -1;
        event.fromHost = 0;
        processor->controller.postMidiEvent (event);
    }
}

// Sorts the click by the button's type. Articulation buttons send a key switch, other state
// buttons send 0 or 1, equaliser buttons handle their window, and index buttons send their current
// index.
void XRDMainPanel::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;

    if (auto* toggle = dynamic_cast<ZnStateButton*> (button))
    {
        for (size_t s = 0; s < articulationButtons.size(); ++s)
            if (articulationButtons[s].get() == toggle)
            {
                // Nothing is lit here. The lights follow when checkKeyboardState next reads the
                // current articulation.
                queueKeySwitch (articulationKeys[s]);
                return;
            }
        if (toggle->paramList_ != nullptr && api != nullptr)
            api->setParameterFromGUI (toggle->paramId_, toggle->getToggleState() ? 1.0f : 0.0f, toggle);
        return;
    }

    if (auto* click = dynamic_cast<ZnStateClickButton*> (button))
    {
        for (int i = 0; i < numChannelEQs; ++i)
            if (channelEQButtons[(size_t) i].get() == click)
            {
                // A window that hid itself and whose close message is still
                // on its way counts as closed: the click opens a fresh one.
                auto* window = getChannelEQWindow (i);
                // Read before the close call destroys the window. A visible window is only closed,
                // so clicking again works as an off switch; with no window, the click opens one.
                const bool shown = window != nullptr && window->isVisible();
                closeChannelEQWindow (i);
                if (! shown)
                    openChannelEQWindow (i);
                return;
            }
        return;
    }

    if (auto* index = dynamic_cast<ZnIndexButton*> (button))
        if (index->paramList_ != nullptr && api != nullptr)
            api->setParameterFromGUI (index->paramId_, (float) index->currentIndex, index);
}

void XRDMainPanel::sliderValueChanged (juce::Slider* slider)
{
    auto* binding = bindingOf (slider);
    // A slider with no parameter behind it is ignored.
    if (binding == nullptr || binding->paramList_ == nullptr)
        return;
    const float value = (float) slider->getValue();
    if (api != nullptr)
        api->setParameterFromGUI (binding->paramId_, value, binding);
    // Moves the fretboard's capo at once from either capo control. This runs even without an API,
    // and the value is truncated to a whole fret.
    if ((slider == capoKnob.get() || slider == capoTextSlider.get()) && editor != nullptr)
        editor->setFretBoardCapo ((int) value);
}

void XRDMainPanel::sliderDragStarted (juce::Slider* slider)
{
    // Begin and end must pair up on the same id: the host treats the changes between them as one
    // gesture when it records automation.
    if (auto* binding = bindingOf (slider); binding != nullptr && binding->paramList_ != nullptr)
        parameterList->beginParameterChangeGesture (binding->paramId_);
}

void XRDMainPanel::sliderDragEnded (juce::Slider* slider)
{
    if (auto* binding = bindingOf (slider); binding != nullptr && binding->paramList_ != nullptr)
        parameterList->endParameterChangeGesture (binding->paramId_);
}

void XRDMainPanel::comboBoxChanged (juce::ComboBox* box)
{
    if (box == nullptr || (box != playModeComboBox.get() && box != soundModeComboBox.get()))
        return;
    // The zero-based index is the parameter value. It is -1 when nothing is selected, and nothing
    // is then sent.
    const int index = box->getSelectedItemIndex();
    if (index < 0 || api == nullptr)
        return;
    auto* binding = bindingOf (box);
    api->setParameterFromGUI (binding->paramId_, (float) index, binding);
}

void XRDMainPanel::actionListenerCallback (const juce::String& message)
{
    for (int i = 0; i < numChannelEQs; ++i)
        if (message.equalsIgnoreCase ("eqClose" + juce::String (i)))
            closeChannelEQWindow (i);
}

//==============================================================================
// Channel-equaliser windows.

ChannelEQPanel* XRDMainPanel::getChannelEQWindow (int channel) const noexcept
{
    // Null means either an empty slot or a channel outside the range.
    return channel >= 0 && channel < numChannelEQs ? channelEQWindows[(size_t) channel].get() : nullptr;
}

void XRDMainPanel::openChannelEQWindow (int channel)
{
    static const juce::String channelEQNames[numChannelEQs] { "MS", "DI" };
    // The channel is used as an index without a test, so it must be 0 or 1. buttonClicked empties
    // the slot first, which keeps channelEQWindowCount equal to the windows that exist.
    auto* window = channelEQWindows[(size_t) channel].createInstance (api, parameterList, channel,
                                                                      channelEQNames[channel]);
    ++channelEQWindowCount;
    window->addToDesktop (window->getDesktopWindowStyleFlags());
    window->setAlwaysOnTop (parameterList->dialogsOnTop_);
    // Centred before it is made visible, so it does not appear at one place and then jump.
    window->centreWithSize (window->getWidth(), window->getHeight());
    window->setVisible (true);
    window->toFront (true);
    window->addActionListener (this);
}

void XRDMainPanel::closeChannelEQWindow (int channel)
{
    auto& slot = channelEQWindows[(size_t) channel];
    // An empty slot returns before the count is lowered, so repeated calls for one window count it
    // once.
    if (slot.get() == nullptr)
        return;
    // Destroying the window drops any close message it still has queued.
    slot->removeActionListener (this);
    slot.reset();
    --channelEQWindowCount;
}

//==============================================================================
// What the GUI update calls.

void XRDMainPanel::checkKeyboardState()
{
    auto& keys = keyboard();
    // While a position is being selected, the keyboard takes display state 2 and the articulation
    // buttons keep the lights they had.
    if (parameterList->positionSelectArmed.load (std::memory_order_relaxed))
    {
        keys.displayState = 2;
        keyboardViewport->repaint();
        keys.repaint();
        return;
    }

    // Everything is switched off first and then lit again from the current articulation. Without
    // notification these changes do not come back as clicks, which would queue key switches.
    for (auto& slot : articulationButtons)
        if (auto* b = slot.get())
            b->setToggleState (false, juce::dontSendNotification);
    keys.displayState = 0;

    auto light = [this] (int slot)
    {
        articulationButtons[(size_t) slot]->setToggleState (true, juce::dontSendNotification);
    };
    // Most values light one button, but 86 lights slots 0 and 2 together, and 84 also puts the
    // keyboard in display state 1. A value outside 83..90 leaves all buttons dark.
    switch (parameterList->currentArticulation.load (std::memory_order_relaxed))
    {
        case 83: light (0); break;
        case 84: light (1); keys.displayState = 1; break;
        case 85: light (2); break;
        case 86: light (0); light (2); break;
        case 87: light (3); break;
        case 88: light (4); break;
        case 89: light (5); break;
        case 90: light (6); break;
        default: break;
    }
    keyboardViewport->repaint();
    keys.repaint();
}

void XRDMainPanel::setKeyboardSkin (int skin)
{
    keyboardViewport->setSkin (skin);
}

void XRDMainPanel::updateChannelEQButtons()
{
    const int toggleIds[numChannelEQs] = { FX_ChannelEQ_1_Toggle, FX_ChannelEQ_2_Toggle };
    for (int i = 0; i < numChannelEQs; ++i)
        if (auto* b = channelEQButtons[(size_t) i].get())
            b->setToggleState (parameterList->getParameter (toggleIds[i]) > 0.5f, juce::dontSendNotification);
}
