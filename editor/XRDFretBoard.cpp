/*
 * Sets up the neck view and keeps its state current. The constructor loads the images, fills the
 * geometry tables and stacks the strings under the marker layer. Changes come in through
 * updateSoundingNotes, setCapo and refreshCapo, which store the new state and call repaint; the
 * marker layer reads that state when it paints. Clicked notes leave through the queue member,
 * which passes them to the plug-in controller. The child bounds depend on where the view sits, so
 * resized and moved both place them.
 */
#include "editor/XRDFretBoard.h"

#include "editor/XRDFretTables.h"
#include "foundation/XRDParametersEnum.h"
#include "parameters/LocalParameters.h"
#include "plugin/ZnPluginController.h"
#include "resources/BinaryDataCommon.h"
#include "resources/BinaryDataLocal.h"
#include "ui/EmbeddedImage.h"

namespace
{
/** One string image: its strip and its place in the editor. */
struct StringSlot
{
    // Address of the resource pointer, read only when the constructor dereferences it to build the
    // string.
    const char* const* data;
    int size;
    juce::Rectangle<int> boundsInEditor;
};

/** Slot 0 is the lowest string (lowest on screen). Each strip holds three
    frames of the string's size: at rest and two vibration frames. */
const std::array<StringSlot, XRDFretBoard::numStrings>& stringSlots()
{
    static const std::array<StringSlot, XRDFretBoard::numStrings> slots { {
        { &BinaryDataLocal::temp_binary_data_3, BinaryDataLocal::temp_binary_data_3Size, XRDFretTables::stringBound (0) },
        { &BinaryDataLocal::temp_binary_data_2, BinaryDataLocal::temp_binary_data_2Size, XRDFretTables::stringBound (1) },
        { &BinaryDataLocal::temp_binary_data_1, BinaryDataLocal::temp_binary_data_1Size, XRDFretTables::stringBound (2) },
        { &BinaryDataLocal::temp_binary_data_0, BinaryDataLocal::temp_binary_data_0Size, XRDFretTables::stringBound (3) },
    } };
    return slots;
}

using EmbeddedImage::fromData;
} // namespace

XRDFretBoard::XRDFretBoard (const juce::Image& neck, XRDParameterList& parameters, ZnPluginController* controllerIn)
    : parameterList (parameters), queue (controllerIn), background (neck),
      currentArticulation (&parameters.articulationState())
{
    positionMarker = fromData (BinaryDataCommon::temp_binary_data_215, BinaryDataCommon::temp_binary_data_215Size);
    numberBadge = fromData (BinaryDataCommon::temp_binary_data_214, BinaryDataCommon::temp_binary_data_214Size);
    capoMarker = fromData (BinaryDataCommon::temp_binary_data_211, BinaryDataCommon::temp_binary_data_211Size);
    markerWidth = markerHeight = 8;
    badgeWidth = badgeHeight = 20;
    capoMarkerWidth = 9;
    capoMarkerHeight = 72;

    fretCount = XRDFretTables::fretCount;
    stringCount = XRDFretTables::stringCount;
    fretLeftX.assign (XRDFretTables::fretXL_.begin(), XRDFretTables::fretXL_.end());
    fretRightX.assign (XRDFretTables::fretXR_.begin(), XRDFretTables::fretXR_.end());
    for (const auto& row : XRDFretTables::fretY_)
        rowY.emplace_back (row.begin(), row.end());
    // Stays null without a plug-in controller; otherwise it points at the queue member, which
    // forwards each message.
    controller = controllerIn != nullptr ? &queue : nullptr;
    playingPosition = &parameters.positionState();
    // The cast truncates before the clamp, so 3.7 gives fret 3 and 30 gives fret 22.
    capo = XRDFretTables::clampFret ((int) parameters.getParameter (M_Capo));

    setOpaque (true);

    static constexpr std::array<std::pair<const char* const*, int>, 11> symbolData { {
        { &BinaryDataCommon::temp_binary_data_151, BinaryDataCommon::temp_binary_data_151Size },
        { &BinaryDataCommon::temp_binary_data_130, BinaryDataCommon::temp_binary_data_130Size },
        { &BinaryDataCommon::temp_binary_data_132, BinaryDataCommon::temp_binary_data_132Size },
        { &BinaryDataCommon::temp_binary_data_139, BinaryDataCommon::temp_binary_data_139Size },
        { &BinaryDataCommon::temp_binary_data_144, BinaryDataCommon::temp_binary_data_144Size },
        { &BinaryDataCommon::temp_binary_data_150, BinaryDataCommon::temp_binary_data_150Size },
        { &BinaryDataCommon::temp_binary_data_137, BinaryDataCommon::temp_binary_data_137Size },
        { &BinaryDataCommon::temp_binary_data_129, BinaryDataCommon::temp_binary_data_129Size },
        { &BinaryDataCommon::temp_binary_data_133, BinaryDataCommon::temp_binary_data_133Size },
        { &BinaryDataCommon::temp_binary_data_143, BinaryDataCommon::temp_binary_data_143Size },
        { &BinaryDataCommon::temp_binary_data_134, BinaryDataCommon::temp_binary_data_134Size },
    } };
    // The order must match symbolItems in the marker code, because symbolImage turns an item into
    // an index there: item 130 is entry 1 in both lists.
    for (size_t i = 0; i < noteSymbols.size(); ++i)
        noteSymbols[i] = fromData (*symbolData[i].first, symbolData[i].second);
    harmonicsOverlay = fromData (BinaryDataLocal::temp_binary_data_6, BinaryDataLocal::temp_binary_data_6Size);

    // Array index, slot and playString are the same number, so string 0 must stay the lowest one
    // in all three.
    for (size_t k = 0; k < strings.size(); ++k)
    {
        const auto& slot = stringSlots()[k];
        auto* s = strings[k].createInstance (*slot.data, slot.size);   // starts its own 31 ms timer
        s->setInterceptsMouseClicks (false, false);
        s->setVisible (true);
        addAndMakeVisible (s);
    }

    markerLayer = markerLayerHolder.createInstance (this);
    markerLayer->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (markerLayer);   // last: above the strings
}

XRDFretBoard::~XRDFretBoard()
{
    // The marker layer goes first, then the images, then the strings (members).
    markerLayer = nullptr;
    markerLayerHolder.reset();
}

void XRDFretBoard::ControllerQueue::postCtrlMsg (const ZnCtrlMsg& message)
{
    if (target != nullptr)
        target->postCtrlMsg (message);   // a full queue drops and counts
}

void XRDFretBoard::paint (juce::Graphics& g)
{
    // The view is opaque, so JUCE paints nothing behind it; the black fill covers the area when
    // there is no neck image.
    if (background.isValid())
        g.drawImageAt (background, 0, 0);
    else
        g.fillAll (juce::Colours::black);
    // The overlay's corner is in editor coordinates. With the view at (205, 140) it is drawn at
    // (362 - 205, 188 - 140) = (157, 48).
    if (isHarmonicsOverlayShown())
        g.drawImageAt (harmonicsOverlay, overlayX - getX(), overlayY - getY());
}

void XRDFretBoard::resized()
{
    if (markerLayer != nullptr)
        markerLayer->setBounds (getLocalBounds());
    // Moves editor coordinates into the view: string 0 at (238, 219) lands at (33, 79) when the
    // view sits at (205, 140).
    for (size_t k = 0; k < strings.size(); ++k)
        if (auto* s = strings[k].get())
            s->setBounds (stringSlots()[k].boundsInEditor.translated (-getX(), -getY()));
}

void XRDFretBoard::moved()
{
    resized();   // the children's places depend on the view's position
}

void XRDFretBoard::drawNote (juce::Graphics&, ZnCtrlExt&) {}

void XRDFretBoard::updateSoundingNotes (const std::vector<ZnCtrlExt>& notes)
{
    soundingNotes = notes;
    for (auto& s : strings)
        if (s.get() != nullptr)
            s->vibrating = false;
    // A later note overrides an earlier one on the same string: a shown note followed by a hidden
    // one leaves it at rest. Notes outside strings 0..3 set no flag.
    for (const auto& n : notes)
        if (n.playString >= 0 && n.playString < numStrings && strings[(size_t) n.playString].get() != nullptr)
            strings[(size_t) n.playString]->vibrating = n.showOnFretboard;
    repaint();
}

void XRDFretBoard::refreshCapo()
{
    setCapo ((int) parameterList.getParameter (M_Capo));
}

void XRDFretBoard::setCapo (int fret)
{
    // Changes the view's copy only; the parameter itself is not written here.
    capo = XRDFretTables::clampFret (fret);
    repaint();
}

bool XRDFretBoard::isHarmonicsOverlayShown() const noexcept
{
    // Relaxed order is enough, since this one value is read on its own and no other data depends
    // on it.
    return currentArticulation->load (std::memory_order_relaxed) == harmonicsArticulation;
}

ZnString* XRDFretBoard::getString (int index) const noexcept
{
    return index >= 0 && index < numStrings ? strings[(size_t) index].get() : nullptr;
}
