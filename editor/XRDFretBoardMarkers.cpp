// The fretboard view's marker layer: hand position, capo and note symbols.

#include "editor/XRDFretBoard.h"

#include "editor/XRDFretTables.h"
#include "parameters/LocalParameters.h"
#include "ui/ZnFontInfo.h"

namespace
{
/** A run of sample group ids (first..last) and the symbol drawn for it. */
struct SymbolRun
{
    int first, last, item;
};

constexpr std::array<SymbolRun, 14> symbolRuns { {
    { 76, 79, 151 },   // filled dot
    { 5, 8, 132 },     // two bars
    { 25, 28, 132 },
    { 21, 24, 130 },   // diamond
    { 17, 20, 129 },   // right-pointing triangle
    { 29, 32, 133 },   // left-pointing triangle
    { 54, 57, 139 },   // closing bracket and bar
    { 68, 71, 144 },   // bar and opening bracket
    { 72, 75, 150 },   // closing bracket
    { 46, 49, 137 },   // opening bracket
    { 33, 36, 134 },   // downward triangle (33..36, 38, 39)
    { 38, 39, 134 },
    { 58, 59, 143 },   // upward triangle (58, 59, 66, 67)
    { 66, 67, 143 },
} };

/** The items of noteSymbols, in their order. */
constexpr std::array<int, 11> symbolItems { 151, 130, 132, 139, 144, 150, 137, 129, 133, 143, 134 };
} // namespace

int XRDFretBoard::symbolItemFor (int groupId) noexcept
{
    for (const auto& run : symbolRuns)
        if (groupId >= run.first && groupId <= run.last)
            return run.item;
    return -1;
}

const juce::Image& XRDFretBoard::symbolImage (int item) const
{
    static const juce::Image none;
    for (size_t i = 0; i < symbolItems.size(); ++i)
        if (symbolItems[i] == item)
            return noteSymbols[i];
    return none;
}

XRDFretBoard::MarkerLayout XRDFretBoard::markerLayout() const
{
    using T = XRDFretTables;
    const auto& xr = T::fretXR_;
    const int vx = getX(), vy = getY();
    const int top = T::fretY_[0][0];

    const int position = playingPosition != nullptr ? playingPosition->load (std::memory_order_relaxed) : 0;
    const int span = parameterList.capoLogic_.load (std::memory_order_relaxed) != 0 ? 4 : 9;
    // Between a new capo logic and the new position P + span may overrun the
    // tables for a moment: indices are clamped.
    const int low = T::clampFret (position);
    const int high = T::clampFret (position + span);
    const int c = T::clampFret (capo);

    MarkerLayout m;
    const int markerY = top - 33 + (badgeHeight - markerHeight) / 2 - vy;
    m.lowEdge = { xr[(size_t) low] - 2 - markerWidth - vx, markerY };
    m.highEdge = { xr[(size_t) high] - 2 - markerWidth - vx, markerY };
    m.badge = { (xr[(size_t) low] + xr[(size_t) high] - 4 - badgeWidth - markerWidth) / 2 - vx, top - 33 - vy };
    m.numberArea = { m.badge.x, top - 38 + badgeHeight / 2 - vy, 20, 12 };
    m.number = juce::String (position - capo);
    m.capoShown = c > 0;
    m.capoMarker = { xr[(size_t) c] - 10 - vx, top - 14 - vy };

    for (const auto& n : soundingNotes)
    {
        const int f = n.playFret, s = n.playString;
        if (! n.showOnFretboard || f < 0 || f > T::highestFret || s < 0 || s >= T::stringCount)
            continue;
        const int item = symbolItemFor (n.articulation);
        if (item < 0)
            continue;
        const int y = (T::fretY_[(size_t) (3 - s)][(size_t) f] + T::fretY_[(size_t) (4 - s)][(size_t) f]) / 2;
        m.symbols.push_back ({ item, { xr[(size_t) f] - 11 - vx, y - 5 - vy } });
    }
    return m;
}

void XRDFretBoard::paintMarkers (juce::Graphics& g) const
{
    const auto m = markerLayout();
    g.drawImageAt (positionMarker, m.lowEdge.x, m.lowEdge.y);
    g.drawImageAt (positionMarker, m.highEdge.x, m.highEdge.y);
    g.drawImageAt (numberBadge, m.badge.x, m.badge.y);

    static const ZnFontInfo numberFont ("Helvetica", "Bold", 12.0f);
    g.setFont (numberFont.getFont());
    g.setColour (juce::Colours::white);
    g.drawText (m.number, m.numberArea, juce::Justification::centred, false);

    if (m.capoShown)
        g.drawImageAt (capoMarker, m.capoMarker.x, m.capoMarker.y);
    for (const auto& s : m.symbols)
        g.drawImageAt (symbolImage (s.item), s.topLeft.x, s.topLeft.y);
}

XRDFretBoard::ArticulationComponent::ArticulationComponent (XRDFretBoard* owner) : fretBoard (owner) {}

XRDFretBoard::ArticulationComponent::~ArticulationComponent() = default;

void XRDFretBoard::ArticulationComponent::paint (juce::Graphics& g)
{
    if (fretBoard != nullptr)
        fretBoard->paintMarkers (g);
}
