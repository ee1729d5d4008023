/*
 * Decides from two grabs alone whether what was on the screen changed. For one step, areaDiffers
 * lets inBoth pair the window through find and refuse a pair that moved, then differsIn compares
 * just the asked area, which inImage has turned into image pixels. For whole grabs, same walks
 * both lists and hands each pair of images to sameImage. Images of unlike size or format count as
 * no difference in differsIn, yet as not the same in sameImage.
 */
#include "HostShot.h"

#include <cstring>

juce::Rectangle<int> HostShot::inImage (HostStepArea area) const noexcept
{
    // Adding origin gives screen pixels, taking off the corner of bounds gives image pixels: with
    // origin x -20 and bounds from x 0, window x 30 becomes image x 10.
    return juce::Rectangle<int> (area.x, area.y, area.width, area.height) + origin - bounds.getPosition();
}

int HostShot::find (const std::vector<HostShot>& shots, const juce::String& title)
{
    if (title.isEmpty())
        return shots.empty() ? -1 : 0;
    int found = -1;
    // Index 0 is the editor's, so the search skips it; it runs on after a match because the last
    // one is the topmost.
    for (size_t i = 1; i < shots.size(); ++i)
        if (shots[i].window == title)
            found = (int) i;
    return found;
}

std::pair<const HostShot*, const HostShot*> HostShot::inBoth (const std::vector<HostShot>& a,
                                                              const std::vector<HostShot>& b, const juce::String& title)
{
    const auto i = find (b, title);
    if (i < 0 || find (a, title) != i)
        return {};
    const auto& before = a[(size_t) i];
    const auto& now = b[(size_t) i];
    // A window partly off the screen can move and keep its clipped bounds, so origin must match
    // too.
    if (before.window != now.window || before.bounds != now.bounds || before.origin != now.origin)
        return {};
    return { &before, &now };
}

bool HostShot::areaDiffers (const std::vector<HostShot>& a, const std::vector<HostShot>& b, const juce::String& title,
                            HostStepArea area)
{
    const auto [before, now] = inBoth (a, b, title);
    return now != nullptr && differsIn (before->image, now->image, now->inImage (area));
}

bool HostShot::same (const std::vector<HostShot>& a, const std::vector<HostShot>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].bounds != b[i].bounds || ! sameImage (a[i].image, b[i].image))
            return false;
    return true;
}

bool HostShot::sameImage (const juce::Image& x, const juce::Image& y)
{
    if (x.isValid() != y.isValid())
        return false;
    if (! x.isValid())
        return true;
    if (x.getBounds() != y.getBounds() || x.getFormat() != y.getFormat())
        return false;
    const juce::Image::BitmapData dx (x, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData dy (y, juce::Image::BitmapData::readOnly);
    // Leaves out any padding at a line's end, which holds no pixels.
    const auto rowBytes = (size_t) (dx.width * dx.pixelStride);
    for (int row = 0; row < dx.height; ++row)
        if (std::memcmp (dx.getLinePointer (row), dy.getLinePointer (row), rowBytes) != 0)
            return false;
    return true;
}

bool HostShot::differsIn (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
        return false;
    area = area.getIntersection (a.getBounds());
    if (area.isEmpty())
        return false;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    const auto rowBytes = (size_t) (area.getWidth() * da.pixelStride);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        if (std::memcmp (da.getPixelPointer (area.getX(), y), db.getPixelPointer (area.getX(), y), rowBytes) != 0)
            return true;
    return false;
}
