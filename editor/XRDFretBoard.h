#pragma once

#include "ui/SingleAllocator.h"
#include "ui/ZnCtrlMsgQueue.h"
#include "ui/ZnFretBoard.h"
#include "ui/ZnString.h"

#include <array>
#include <atomic>
#include <vector>

class XRDParameterList;
class ZnPluginController;

/** The bass neck in the editor header: the neck cut from the editor
    background, the harmonics overlay while the natural-harmonics
    articulation is current, four animated strings and, on top, the marker
    layer (hand position, capo, one symbol per sounding note).

    Clicks on the neck become notes through the base (ZnFretBoard): the fret
    sent is the clicked fret minus the capo. Strings and marker layer let
    clicks through to it.

    The playing position, the capo-logic mode and the current articulation
    are read from the parameter list at every paint; the capo is a copy of
    parameter 18 ("M-Capo"), taken at construction, set by the main page's
    capo controls (setCapo) and taken again by refreshCapo on GUI flag 16,
    which every capo change raises (host automation, a loaded state). Fret
    indices are clamped to 0..22 wherever they index the tables.

    Geometry: XRDFretTables, in editor coordinates; the view subtracts its
    own position, so it is meant to sit at XRDFretTables::fretBoardBound()
    in the editor, but draws consistently wherever it is placed.

    Message thread only. The parameter list and the controller must outlive
    the view. The view has no timer of its own: the editor repaints it from
    the controller's GUI poll (see the methods below); the strings animate
    on their own 31 ms timers. */
class XRDFretBoard : public ZnFretBoard
{
public:
    /** The transparent layer above the strings that draws the markers and
        the note symbols of its fretboard. Takes no clicks. */
    class ArticulationComponent : public juce::Component
    {
    public:
        explicit ArticulationComponent (XRDFretBoard* owner);
        ~ArticulationComponent() override;

        void paint (juce::Graphics&) override;

    private:
        XRDFretBoard* fretBoard;

        JUCE_DECLARE_NON_COPYABLE (ArticulationComponent)
    };

    /** What the marker layer draws, in view coordinates: every point is the
        top-left corner of an image drawn at its natural size. */
    struct MarkerLayout
    {
        juce::Point<int> lowEdge, highEdge;   // edge markers (8 x 8) at the hand's two ends
        juce::Point<int> badge;               // position badge (20 x 20)
        juce::Rectangle<int> numberArea;      // the number is centred in it
        juce::String number;                  // playing position minus capo
        bool capoShown = false;               // capo above 0
        juce::Point<int> capoMarker;          // capo marker (9 x 72)

        struct Symbol
        {
            int item;                         // the symbol's BinaryDataCommon item (151, 130, ...)
            juce::Point<int> topLeft;         // 10 x 10
        };
        std::vector<Symbol> symbols;          // in sounding-list order
    };

    /** neck: the editor background cut to the view's rectangle
        (XRDFretTables::fretBoardBound()); drawn at (0, 0). parameters: the
        instance's parameter list (playing position, capo-logic mode, current
        articulation, parameter 18). controller: where clicked notes go (its
        editor queue, drained by the audio thread); null sends nothing.
        Builds the strings and the marker layer; the capo starts at
        parameter 18. */
    XRDFretBoard (const juce::Image& neck, XRDParameterList& parameters, ZnPluginController* controller);
    ~XRDFretBoard() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void moved() override;
    /** Notes are drawn by the marker layer; nothing here. */
    void drawNote (juce::Graphics&, ZnCtrlExt& note) override;

    /** GUI flag 14: keeps a copy of the sounding-note list for the marker
        layer, sets each string's vibrating flag from the list (all cleared,
        then each note on string 0..3 sets its string's flag to its shown
        flag, in list order) and repaints. */
    void updateSoundingNotes (const std::vector<ZnCtrlExt>& notes);

    /** GUI flag 16: takes the capo from parameter 18 again (truncated,
        clamped to 0..22) and repaints. The markers, the badge and the frets
        of later clicks follow it. */
    void refreshCapo();

    /** The main page's capo controls: sets the capo (clamped to 0..22) and
        repaints. */
    void setCapo (int fret);
    int getCapo() const noexcept { return capo; }

    /** Whether paint lays the harmonics overlay (current articulation 84);
        GUI flag 15 (articulation changed) needs only a repaint. */
    bool isHarmonicsOverlayShown() const noexcept;

    /** What the marker layer draws now. */
    MarkerLayout markerLayout() const;

    /** The BinaryDataCommon item of the note symbol for a sample group id,
        or -1 when the group has none. */
    static int symbolItemFor (int groupId) noexcept;

    ZnString* getString (int index) const noexcept;
    ArticulationComponent* getMarkerLayer() const noexcept { return markerLayer; }

    static constexpr int harmonicsArticulation = 84;
    /** The harmonics overlay's top-left corner in the editor. */
    static constexpr int overlayX = 362, overlayY = 188;
    static constexpr int numStrings = 4;

private:
    /** Hands clicked notes to the plug-in controller's editor queue. */
    class ControllerQueue : public ZnCtrlMsgQueue
    {
    public:
        explicit ControllerQueue (ZnPluginController* c) : target (c) {}
        void postCtrlMsg (const ZnCtrlMsg& message) override;

    private:
        ZnPluginController* target;
    };

    void paintMarkers (juce::Graphics&) const;
    const juce::Image& symbolImage (int item) const;

    XRDParameterList& parameterList;
    ControllerQueue queue;

    std::array<SingleAllocator<ZnString>, numStrings> strings;
    juce::Image background;
    juce::Image harmonicsOverlay;
    std::array<juce::Image, 11> noteSymbols;
    const std::atomic<int>* currentArticulation;
    SingleAllocator<ArticulationComponent> markerLayerHolder;
    ArticulationComponent* markerLayer = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XRDFretBoard)
};
