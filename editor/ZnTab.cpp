/*
 * Shows the player's selected track inside a viewport, scrolls along with the current beat and
 * turns clicks into jump messages. All methods take song, track and beat from one reader. When
 * refresh() reports another song, the view must be sized and placed anew, at once in
 * followPlayer() and mouseDown() but deferred in paint().
 */
#include "editor/ZnTab.h"

#include "plugin/ZnPluginController.h"

#include <algorithm>

ZnTab::ZnTab (ZnTabPlayer& p, juce::Viewport& v, ZnPluginController& c)
    : player (p), viewport (v), controller (c), reader (p)
{
}

ZnTab::~ZnTab() = default;

const ZnTabSong* ZnTab::getShownSong() const noexcept { return reader.getSong(); }
const ZnTabTrack* ZnTab::getShownTrack() const noexcept { return reader.getTrack(); }

int ZnTab::getCurrentBeatX() const noexcept
{
    return reader.getBeat() != nullptr ? reader.getBeat()->x : -1;
}

bool ZnTab::showSelectedTrack()
{
    reader.take();
    if (reader.getTrack() == nullptr)
        return false;
    placeInViewport();
    return true;
}

// Needs a track. The current beat is centred: at x 1000 in a 600 wide viewport the view starts at
// 700.
void ZnTab::placeInViewport()
{
    setSize (reader.getTrack()->width, std::max (0, viewport.getHeight() - viewport.getScrollBarThickness()));
    const int x = getCurrentBeatX();
    viewport.setViewPosition (x >= 0 ? std::max (0, x - viewport.getWidth() / 2) : 0, viewport.getViewPositionY());
    repaint();
}

void ZnTab::repaintAround (int x)
{
    if (x < 0)
        return;
    const int left = std::max (0, x - clickReach);
    const int right = std::min (getWidth(), x + clickReach + 1);
    if (right > left && getHeight() != 0)
        repaint (left, 0, right - left, getHeight());
}

// In an 800 wide view at 0, a beat at 500 leaves the view alone. One at 770 is only 30 from the
// right edge, so the view moves to 770 - 400 = 370; near the track's end it moves to x - 40
// instead.
int ZnTab::followedViewX (int x) const
{
    const int shown = viewport.getWidth();
    const int half = shown / 2;
    const int from = viewport.getViewPositionX();
    const int width = reader.getTrack() != nullptr ? reader.getTrack()->width : 0;
    if (shown + from - x > 39)
    {
        if (x - from > 39)
            return from;                         // at least 40 px inside both edges
        return x < half + 40 ? 0 : x - half;     // near or past the left edge
    }
    return width - x < half + 40 ? x - 40 : x - half;   // near or past the right edge
}

// Also returns true when the new song has no track, so callers must still check for one.
bool ZnTab::retakeSong()
{
    if (! reader.refresh())
        return false;
    // Another song: shown from its selected track, sized and scrolled for it.
    if (reader.getTrack() != nullptr)
        placeInViewport();
    return true;
}

void ZnTab::followPlayer()
{
    if (retakeSong() || reader.getTrack() == nullptr)
        return;

    // The old beat's strip is repainted before the cursor moves, as its position is lost
    // afterwards; otherwise the old mark would stay on screen.
    repaintAround (getCurrentBeatX());
    reader.followCursor();
    const int x = getCurrentBeatX();
    repaintAround (x);
    viewport.setViewPosition (x >= 0 ? followedViewX (x) : 0, viewport.getViewPositionY());
}

void ZnTab::paint (juce::Graphics& g)
{
    // Painting only reads: the size and scroll position follow afterwards.
    if (reader.refresh() && reader.getTrack() != nullptr)
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<ZnTab> (this)]
                                         {
                                             // By the time this runs the tab may be gone or its
                                             // track dropped, so both are checked again.
                                             if (safe != nullptr && safe->reader.getTrack() != nullptr)
                                                 safe->placeInViewport();
                                         });
    if (reader.showsSelectedTrack())
        painter.paintTrack (g, *reader.getTrack(), reader.getBeat());
}

void ZnTab::mouseDown (const juce::MouseEvent& e)
{
    // Brings the reader up to date first, so the measure and beat numbers sent belong to the song
    // now loaded.
    retakeSong();
    if (! reader.showsSelectedTrack())
        return;
    const int x = e.getPosition().x;
    const auto& measures = reader.getTrack()->measures;
    for (size_t m = 0; m < measures.size(); ++m)
        for (size_t b = 0; b < measures[m].beats.size(); ++b)
        {
            const int beatX = measures[m].beats[b].x;
            // Both ends count, and where the reach of two beats overlaps the earlier one wins.
            if (beatX - clickReach <= x && x <= beatX + clickReach)
            {
                ZnCtrlMsg jump;
                jump.type = jumpCode;
                jump.ext.expression.measure = (int32_t) m;
                jump.ext.expression.beat = (int32_t) b;
                controller.postCtrlMsg (jump);
                return;
            }
        }
}
