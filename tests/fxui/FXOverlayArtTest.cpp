// The effects views' overlay art against the controls the views place on it:
// every control and both echo fans inside an inset section, the knobs named
// after their parameters, the equaliser grids' scales, the value boxes'
// resting outlines and the faders' tracks drawn in the background.
#include "FXPageFixture.h"

#include "fxui/ZnChannelEQUIV1.h"
#include "fxui/ZnEQUIV1.h"
#include "parameters/LocalParameterTable.h"
#include "parameters/ZnAutomationControlV1.h"
#include "resources/BinaryDataCommon.h"
#include "ui/CatalogueArt.h"
#include "ui/FXComboBox.h"
#include "ui/FXSlider.h"
#include "ui/RestingOutline.h"
#include "ui/ZnKnob.h"
#include "ui/ZnTextSlider.h"

#include <algorithm>
#include <cmath>

using namespace fx_page_test;

namespace
{
using UiTest::artOf;
using UiTest::insetHolding;
using UiTest::luminance;

/** Lettering drawn in the image: a pixel of area much brighter than the page. */
bool hasInk (const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (luminance (image.getPixelAt (x, y)) > 90)
                return true;
    return false;
}

struct ViewOverlay { int view; const char* symbol; const char* data; int size; };
const ViewOverlay viewOverlays[] = {
    { ZnFXPanelV1::compressor, "temp_binary_data_1", BinaryDataCommon::temp_binary_data_1, BinaryDataCommon::temp_binary_data_1Size },
    { ZnFXPanelV1::equaliser, "temp_binary_data_5", BinaryDataCommon::temp_binary_data_5, BinaryDataCommon::temp_binary_data_5Size },
    { ZnFXPanelV1::delay, "temp_binary_data_4", BinaryDataCommon::temp_binary_data_4, BinaryDataCommon::temp_binary_data_4Size },
    { ZnFXPanelV1::reverb, "temp_binary_data_32", BinaryDataCommon::temp_binary_data_32, BinaryDataCommon::temp_binary_data_32Size },
};
/** A view shows its overlay from the overlay's pixel (1, 1) on. */
const juce::Point<int> overlayToView { -1, -1 };

juce::Image imageOf (const char* data, int size) { return juce::ImageCache::getFromMemory (data, size); }
} // namespace

// No control of a view sits on an inset's border or reaches across it (each
// lies inside an inset or clear of all of them), and
// the delay's echo fans (centred 26 pixels below the view's top, up to 201
// pixels long) lie inside one. The overlay shows each inset darker than the
// page beside it.
TEST_F (FXPageTest, EveryControlAndEchoFanLiesInsideAnInsetOfItsOverlay)
{
    openOnEffects();
    ASSERT_NE (editor, nullptr);
    for (const auto& o : viewOverlays)
    {
        SCOPED_TRACE (o.symbol);
        const auto art = artOf (o.symbol);
        ASSERT_FALSE (art.insets.isEmpty());
        auto* view = page().getView (o.view);
        for (auto* child : view->getChildren())
        {
            const auto bounds = child->getBounds();
            if (bounds.isEmpty())
                continue;
            const bool inside = insetHolding (art, bounds, overlayToView).has_value();
            const bool clear = std::none_of (art.insets.begin(), art.insets.end(), [&] (juce::Rectangle<int> inset) {
                return inset.translated (overlayToView.x, overlayToView.y).intersects (bounds.expanded (1));
            });
            EXPECT_TRUE (inside || clear) << child->getName() << " " << bounds.toString() << " crosses an inset's border";
        }
        const auto overlay = imageOf (o.data, o.size);
        for (auto inset : art.insets)
        {
            const juce::Point<int> inside (inset.getX() + 4, inset.getCentreY());
            const juce::Point<int> outside (inset.getX() - 3, inset.getCentreY());
            if (outside.x < 0 || insetHolding (art, { outside.x, outside.y, 1, 1 }, {}).has_value())
                continue;
            EXPECT_LT (luminance (overlay.getPixelAt (inside.x, inside.y)), luminance (overlay.getPixelAt (outside.x, outside.y)))
                << inset.toString();
        }
    }
    const auto delayArt = artOf ("temp_binary_data_4");
    for (int centreX : { 327, 893 })
        EXPECT_TRUE (insetHolding (delayArt, { centreX - 201, 26, 402, 201 }, overlayToView).has_value())
            << "the echo fan at x " << centreX;
}

// Each knob of the compressor and the reverb carries the first line of its
// parameter's tooltip as its name, drawn in the overlay close above or below
// it, over no control.
TEST_F (FXPageTest, KnobsAreNamedAfterTheirParametersInTheOverlay)
{
    openOnEffects();
    ASSERT_NE (editor, nullptr);
    int named = 0;
    for (const auto& o : viewOverlays)
    {
        SCOPED_TRACE (o.symbol);
        const auto art = artOf (o.symbol);
        const auto overlay = imageOf (o.data, o.size);
        auto* view = page().getView (o.view);
        for (auto* child : view->getChildren())
        {
            auto* knob = dynamic_cast<ZnKnob*> (child);
            if (knob == nullptr)
                continue;
            const auto tooltip = juce::String (LocalParameterTable::rows()[(size_t) knob->paramId_].tooltip);
            const auto words = tooltip.upToFirstOccurrenceOf ("\n", false, false);
            SCOPED_TRACE (words);
            const auto* name = std::find_if (art.names.begin(), art.names.end(),
                                             [&words] (const UiTest::CatalogueArt::Name& n) { return n.words == words; });
            ASSERT_NE (name, art.names.end()) << "no name for the knob of id " << knob->paramId_;
            ++named;
            const auto box = name->box.translated (overlayToView.x, overlayToView.y);
            const auto k = knob->getBounds();
            EXPECT_TRUE (k.getX() <= box.getCentreX() && box.getCentreX() < k.getRight()) << box.toString();
            EXPECT_TRUE ((box.getBottom() <= k.getY() && k.getY() - box.getBottom() <= 6)
                         || (box.getY() >= k.getBottom() && box.getY() - k.getBottom() <= 6)) << box.toString();
            for (auto* other : view->getChildren())
                EXPECT_FALSE (other->getBounds().intersects (box)) << other->getName() << " covers the name";
            EXPECT_TRUE (hasInk (overlay, name->box)) << "the name is not drawn";
        }
    }
    EXPECT_EQ (named, 6) << "two compressor knobs and four reverb knobs";
}

// The equaliser grids carry their scales: a label at every 1-2-5 frequency
// from 20 Hz to 20 kHz below the grid, and one every 6 dB from +18 to -18
// right of it, in the main view's overlay and the channel window's background.
TEST (FXOverlayArt, TheEqualiserGridsShowTheirFrequencyAndGainScales)
{
    struct Grid { const char* name; const char* data; int size; juce::Point<int> shift; juce::Rectangle<int> area; };
    const Grid grids[] = {
        { "main", BinaryDataCommon::temp_binary_data_5, BinaryDataCommon::temp_binary_data_5Size, { 1, 1 }, ZnEQUIV1::spectrumArea_ },
        { "channel", BinaryDataCommon::temp_binary_data_257, BinaryDataCommon::temp_binary_data_257Size, {}, ZnChannelEQUIV1::spectrumArea_ },
    };
    for (const auto& grid : grids)
    {
        SCOPED_TRACE (grid.name);
        const auto image = imageOf (grid.data, grid.size);
        const auto area = grid.area.translated (grid.shift.x, grid.shift.y);
        for (int hz : { 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 })
        {
            const int x = area.getX() + (int) std::lround (area.getWidth() * std::log10 (hz / 20.0) / 3.0);
            EXPECT_TRUE (hasInk (image, { x - 6, area.getBottom() + 1, 12, 10 })) << hz << " Hz";
        }
        for (int db = 18; db >= -18; db -= 6)
        {
            const int y = area.getY() + (int) std::lround (area.getHeight() * (18.0 - db) / 36.0);
            EXPECT_TRUE (hasInk (image, { area.getRight() + 2, y - 3, 30, 6 })) << db << " dB";
        }
        // Between two labels, the row under the grid stays dark.
        const int between = area.getX() + (int) std::lround (area.getWidth() * std::log10 (700.0 / 20.0) / 3.0);
        EXPECT_FALSE (hasInk (image, { between - 2, area.getBottom() + 1, 4, 10 }));
        // The lowest gain label ends above the frequency row's unit, which
        // lies under the gain column: a dark pixel row parts them.
        bool parted = false;
        for (int y = area.getBottom() - 3; y <= area.getBottom() + 2 && ! parted; ++y)
            parted = ! hasInk (image, { area.getRight() + 2, y, 40, 1 });
        EXPECT_TRUE (parted) << "-18 dB runs into the Hz row";
    }
}

// The value and combo boxes show plain text at rest: the background under
// each effect view draws each one's outline, which the ground just outside
// the box does not show.
TEST_F (FXPageTest, ValueBoxesOfEveryViewHaveTheirRestingOutlineInTheOverlay)
{
    openOnEffects();
    ASSERT_NE (editor, nullptr);
    int boxes = 0;
    for (const auto& o : viewOverlays)
    {
        SCOPED_TRACE (o.symbol);
        const auto overlay = imageOf (o.data, o.size);
        for (auto* child : page().getView (o.view)->getChildren())
        {
            if (dynamic_cast<ZnTextSlider*> (child) == nullptr && dynamic_cast<FXComboBox*> (child) == nullptr)
                continue;
            ++boxes;
            EXPECT_TRUE (UiTest::showsRestingOutline (overlay, child->getBounds() - overlayToView))
                << child->getName() << " " << child->getBounds().toString();
        }
    }
    EXPECT_GE (boxes, 10);
}

// A fader draws only its thumb: the track it moves along is in the view's
// background. Along the thumb's whole travel (the thumb's middle from the
// fader's top to its bottom), every row across the fader shows the track,
// standing out from the ground just left of the fader, centred under the
// thumb.
TEST_F (FXPageTest, EveryFaderRunsAlongATrackInItsOverlay)
{
    openOnEffects();
    ASSERT_NE (editor, nullptr);
    const int thumbHeight = imageOf (BinaryDataCommon::temp_binary_data_51, BinaryDataCommon::temp_binary_data_51Size).getHeight();
    ASSERT_GT (thumbHeight, 0);
    int faders = 0;
    for (const auto& o : viewOverlays)
    {
        SCOPED_TRACE (o.symbol);
        const auto overlay = imageOf (o.data, o.size);
        for (auto* child : page().getView (o.view)->getChildren())
        {
            if (dynamic_cast<FXSlider*> (child) == nullptr)
                continue;
            ++faders;
            SCOPED_TRACE (child->getBounds().toString());
            const auto fader = child->getBounds() - overlayToView;
            const int middle2 = fader.getX() + fader.getRight() - 1;   // twice the middle column
            int rows = 0, bare = 0, offCentre = 0;
            for (int y = fader.getY() + thumbHeight / 2; y < fader.getBottom() - thumbHeight / 2; ++y)
            {
                ++rows;
                const int ground = luminance (overlay.getPixelAt (fader.getX() - 1, y));
                int first = -1, last = -1;
                for (int x = fader.getX(); x < fader.getRight(); ++x)
                    if (std::abs (luminance (overlay.getPixelAt (x, y)) - ground) >= 11)
                    {
                        first = first < 0 ? x : first;
                        last = x;
                    }
                if (first < 0)
                    ++bare;
                else if (std::abs (first + last - middle2) > 1)
                    ++offCentre;
            }
            EXPECT_GT (rows, 100);
            EXPECT_EQ (bare, 0) << "rows of the thumb's travel with no track";
            EXPECT_EQ (offCentre, 0) << "rows whose track is not under the thumb's middle";
        }
    }
    EXPECT_EQ (faders, 5) << "the compressor's and equaliser's makeup, the delay's two sends, the reverb's send";
}
