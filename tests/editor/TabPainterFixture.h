#pragma once

#include "editor/ZnTabPainter.h"
#include "ui/ZnFontInfo.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** Small tracks built in code for the tablature painter's tests, laid out
    the way the readers do (measure x, beat x, track width), and the ways
    to look at what the painter drew: the image, and the texts with their
    places. Message thread (the test thread). */
namespace tabpaint
{
inline ZnTabNote note (int string, int fret, int velocity = 127)
{
    ZnTabNote n;
    n.string = string;
    n.fret = fret;
    n.velocity = velocity;
    return n;
}

/** Builds a track measure by measure and beat by beat. The references it
    hands out stay valid for up to `capacity` measures of `capacity` beats. */
struct TrackBuilder
{
    static constexpr size_t capacity = 64;

    ZnTabTrack track;
    int cursor = 0;

    TrackBuilder()
    {
        track.strings.resize (4);
        track.measures.reserve (capacity);
    }

    /** A new measure with the given signature; opens a repeat when asked. */
    ZnTabMeasure& measure (int numerator = 4, int denominator = 4, bool repeatOpen = false)
    {
        const bool first = track.measures.empty();
        EXPECT_LT (track.measures.size(), capacity);
        auto& m = track.measures.emplace_back();
        m.beats.reserve (capacity);
        m.header.number = (int) track.measures.size();
        m.header.timeSignature.numerator = numerator;
        m.header.timeSignature.denominator.value = denominator;
        m.header.repeatOpen = repeatOpen;
        m.x = cursor;
        cursor += first ? (repeatOpen ? 8 : 3) : (repeatOpen ? 8 : 0);
        const auto* before = first ? nullptr : &track.measures[track.measures.size() - 2].header.timeSignature;
        cursor += (before == nullptr || before->numerator != numerator || before->denominator.value != denominator) ? 40 : 20;
        finish();
        return m;
    }

    /** A beat of the current measure (of value, with notes; none: a rest),
        step pixels wide. */
    ZnTabBeat& beat (int value, std::vector<ZnTabNote> notes = {}, int step = 24)
    {
        auto& m = track.measures.back();
        EXPECT_LT (m.beats.size(), capacity);
        auto& b = m.beats.emplace_back();
        b.voices[0].duration.value = value;
        b.voices[0].notes = std::move (notes);
        b.voices[0].empty = b.voices[0].notes.empty();
        b.x = cursor;
        cursor += step;
        finish();
        return b;
    }

    /** Closes a repeat at the current measure, taken count times. */
    void closeRepeat (int count)
    {
        track.measures.back().header.repeatClose = count;
        cursor += 8;
        finish();
    }

    void beam (int first, int last)
    {
        auto& m = track.measures.back();
        const int index = (int) m.beams.size();
        m.beams.push_back ({ first, last });
        for (int j = first; j <= last; ++j)
        {
            auto& b = m.beats[(size_t) j];
            b.beamIndex = index;
            b.beamedFromPrevious = j > first;
            b.beamedToNext = j < last;
        }
    }

    /** Beats first..last of the current measure as one tuplet of count. */
    void tuplet (int first, int last, int count, int times)
    {
        auto& m = track.measures.back();
        m.tuplets.push_back ({ first, last });
        for (int j = first; j <= last; ++j)
        {
            auto& d = m.beats[(size_t) j].voices[0].duration;
            d.enters = count;
            d.times = times;
        }
    }

    void finish()
    {
        const bool closes = ! track.measures.empty() && track.measures.back().header.repeatClose > 0;
        track.width = cursor + 8 + (closes ? 0 : 3);
    }
};

constexpr int imageHeight = 116;

/** The track painted over white, the whole track wide. */
inline juce::Image paint (const ZnTabTrack& track, const ZnTabBeat* current = nullptr, int height = imageHeight)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, track.width), height, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::white);
    ZnTabPainter().paintTrack (g, track, current);
    return image;
}

inline bool isInk (juce::Colour c, int darkest = 0x60)
{
    return c.getAlpha() > 0 && c.getRed() < darkest && c.getGreen() < darkest && c.getBlue() < darkest;
}

/** Pixels in area whose colour is within tolerance of c. */
inline int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour c, int tolerance = 24)
{
    int n = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (std::abs (p.getRed() - c.getRed()) <= tolerance && std::abs (p.getGreen() - c.getGreen()) <= tolerance
                && std::abs (p.getBlue() - c.getBlue()) <= tolerance)
                ++n;
        }
    return n;
}

inline int countInk (const juce::Image& image, juce::Rectangle<int> area)
{
    int n = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += isInk (image.getPixelAt (x, y)) ? 1 : 0;
    return n;
}

/** Pixels in area that are not white: marks however faint. */
inline int countMarked (const juce::Image& image, juce::Rectangle<int> area)
{
    return countNear (image, area, juce::Colours::white, 254) - countNear (image, area, juce::Colours::white, 4);
}

/** Pixels in area where the two images differ by more than tolerance. */
inline int countDifferent (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area, int tolerance = 8)
{
    int n = 0;
    area = area.getIntersection (a.getBounds()).getIntersection (b.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            n += (std::abs (p.getRed() - q.getRed()) > tolerance || std::abs (p.getGreen() - q.getGreen()) > tolerance
                  || std::abs (p.getBlue() - q.getBlue()) > tolerance) ? 1 : 0;
        }
    return n;
}

/** One run of text the painter drew: its characters, face, height, where
    its first glyph starts and where its advance ends, and its baseline. */
struct DrawnText
{
    juce::String text;
    juce::String face;
    float height = 0, left = 0, right = 0, baseline = 0;
    bool embedded = false;

    float centre() const { return (left + right) / 2.0f; }
};

/** A software renderer that keeps the texts drawn into it, glyph by glyph,
    joined into runs of one font on one baseline. */
struct TextRecorder : juce::LowLevelGraphicsSoftwareRenderer
{
    explicit TextRecorder (const juce::Image& target) : juce::LowLevelGraphicsSoftwareRenderer (target) {}

    void drawGlyph (int glyph, const juce::AffineTransform& t) override
    {
        const auto& font = getFont();
        const auto face = font.getTypefacePtr();
        const auto ch = characterOf (font, glyph);
        const float advance = font.getStringWidthFloat (juce::String::charToString (ch));
        auto* last = texts.empty() ? nullptr : &texts.back();
        if (last == nullptr || last->face != describe (font) || std::abs (last->baseline - t.getTranslationY()) > 0.01f
            || std::abs (last->right - t.getTranslationX()) > 0.5f)
        {
            DrawnText d;
            d.face = describe (font);
            d.height = font.getHeight();
            d.left = d.right = t.getTranslationX();
            d.baseline = t.getTranslationY();
            d.embedded = isEmbedded (face);
            texts.push_back (d);
            last = &texts.back();
        }
        last->text += juce::String::charToString (ch);
        last->right = t.getTranslationX() + advance;
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyph, t);
    }

    static juce::String describe (const juce::Font& f)
    {
        const auto face = f.getTypefacePtr();
        return face != nullptr ? face->getName() : juce::String ("none");
    }

    static bool isEmbedded (const juce::Typeface::Ptr& face)
    {
        for (int i = 0; i < ZnFontInfo::numCatalogueSlots; ++i)
            if (face != nullptr && face == ZnFontInfo::getCatalogueTypeface (i))
                return true;
        return false;
    }

    /** The printable character whose glyph is glyph in font, or '?'. */
    static juce::juce_wchar characterOf (const juce::Font& font, int glyph)
    {
        for (juce::juce_wchar c = 32; c < 127; ++c)
        {
            juce::Array<int> glyphs;
            juce::Array<float> offsets;
            font.getGlyphPositions (juce::String::charToString (c), glyphs, offsets);
            if (glyphs.size() == 1 && glyphs[0] == glyph)
                return c;
        }
        return '?';
    }

    /** The texts drawn whose characters are s. */
    std::vector<DrawnText> find (const juce::String& s) const
    {
        std::vector<DrawnText> found;
        for (const auto& d : texts)
            if (d.text == s)
                found.push_back (d);
        return found;
    }

    std::vector<DrawnText> texts;
};

/** The track painted over white through a text recorder. */
struct Recorded
{
    explicit Recorded (const ZnTabTrack& track, const ZnTabBeat* current = nullptr)
        : image (juce::Image::ARGB, juce::jmax (1, track.width), imageHeight, true),
          recorder (image)
    {
        juce::Graphics g (recorder);
        g.fillAll (juce::Colours::white);
        ZnTabPainter().paintTrack (g, track, current);
    }

    juce::Image image;
    TextRecorder recorder;
};
} // namespace tabpaint
