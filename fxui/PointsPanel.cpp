/*
 * Ties six draggable points to the delay's time and pan parameters, each addressed as a base id
 * plus the instance index. updatePoint() pulls values from the list into a record and places its
 * point; the mouse handlers go the other way, snapping a position on the fan and writing what
 * changed. The records cache the last values, so a drag can tell a real change from a repeat.
 * select() itself notifies nobody: the handlers and updatePoint() send the change message.
 */
#include "fxui/PointsPanel.h"

#include "dsp/ZnDelayV1.h"
#include "engine/ZnPluginExtAPI.h"
#include "parameters/LocalParameters.h"
#include "resources/BinaryDataCommon.h"

#include <mutex>

namespace
{
std::pair<const char*, int> panelPointImage (int i)
{
    using namespace BinaryDataCommon;
    static const std::pair<const char*, int> images[] = {
        { temp_binary_data_42, temp_binary_data_42Size }, { temp_binary_data_43, temp_binary_data_43Size },
        { temp_binary_data_44, temp_binary_data_44Size }, { temp_binary_data_45, temp_binary_data_45Size },
        { temp_binary_data_46, temp_binary_data_46Size }, { temp_binary_data_47, temp_binary_data_47Size },
    };
    return images[i];
}
} // namespace

PointsPanel::PointsPanel (ZnPluginExtAPI* api, XRDParameterList* list, ZnDelayV1& delay)
    : api_ (api), list_ (list), delay_ (delay)
{
    for (int k = 0; k < numInstances; ++k)
    {
        auto& r = records_[(size_t) k];
        r.point = std::make_shared<FXRoundPoint> (pointSize, pointSize);
        const auto [data, size] = panelPointImage (k);
        const auto strip = juce::ImageCache::getFromMemory (data, size);
        if (strip.isValid())
        {
            // Each image stacks two frames of equal height, the normal one above the highlighted
            // one.
            r.point->normalFrame = strip.getClippedImage ({ 0, 0, strip.getWidth(), strip.getHeight() / 2 });
            r.point->highlightedFrame = strip.getClippedImage ({ 0, strip.getHeight() / 2, strip.getWidth(), strip.getHeight() / 2 });
        }
        r.point->setMouseCursor (juce::MouseCursor::DraggingHandCursor);
        r.point->setAlwaysOnTop (true);
        // The parameter counts grid steps from 1, the ring index from 0.
        r.slapIndex = (int) list_->getParameter (timeId + k) - 1;
        r.pan = list_->getParameter (panId + k);
        // Added hidden; select() or updatePoint() shows the point once its instance calls for it.
        addChildComponent (*r.point);
    }
    select (highestActivated());
}

bool PointsPanel::isActivated (int i) const noexcept
{
    // The range check comes first, so -1 for "none" may be passed in and gives false.
    return i >= 0 && i < numInstances && delay_.instance (i).activated.load();
}

int PointsPanel::highestActivated() const noexcept
{
    for (int i = numInstances - 1; i >= 0; --i)
        if (isActivated (i))
            return i;
    return -1;
}

void PointsPanel::select (int i)
{
    for (int k = 0; k < numInstances; ++k)
    {
        auto& p = *records_[(size_t) k].point;
        const bool on = k == i;
        // Repaints just the points whose highlight changes, so selecting the same instance again
        // costs no redraw.
        if (p.highlighted != on)
        {
            p.highlighted = on;
            p.repaint();
        }
    }
    selected_ = i;
    if (i >= 0)
        records_[(size_t) i].point->setVisible (true);
}

void PointsPanel::resized()
{
    for (int i = 0; i < numInstances; ++i)
        updatePoint (i);
}

void PointsPanel::updatePoint (int i)
{
    if (i < 0 || i >= numInstances)
        return;
    auto& r = records_[(size_t) i];
    r.pan = list_->getParameter (panId + i);
    // The limit keeps the record on a real ring: a parameter value of 0 would otherwise give index
    // -1.
    r.slapIndex = juce::jlimit (0, 7, (int) list_->getParameter (timeId + i) - 1);
    r.position = FanSector::positionOf (r.slapIndex, r.pan);
    r.point->setBounds (r.position.x, r.position.y, pointSize, pointSize);
    if (isActivated (i))
    {
        r.point->setVisible (true);
        if (i == selected_)
        {
            r.point->highlighted = true;
            r.point->repaint();
        }
        return;
    }
    r.point->setVisible (false);
    if (i != selected_)
        return;
    // Reached when the selected instance has been switched off; the selection moves to the highest
    // one left, or to -1.
    select (highestActivated());
    sendChangeMessage();
}

int PointsPanel::instanceAt (juce::Point<int> p) const noexcept
{
    // Where points overlap, the lowest activated index wins.
    for (int k = 0; k < numInstances; ++k)
        if (isActivated (k) && records_[(size_t) k].point->getBounds().contains (p))
            return k;
    return -1;
}

void PointsPanel::write (int id, float value)
{
    if (api_ != nullptr)
        api_->setParameterFromGUI (id, value, nullptr);
}

void PointsPanel::mouseMove (const juce::MouseEvent& e)
{
    // Converted to the panel's coordinates, in which the points' bounds are given, whichever
    // component the event was reported for.
    const int k = instanceAt (e.getEventRelativeTo (this).position.roundToInt());
    if (k < 0 || k == selected_)
        return;
    select (k);
    sendChangeMessage();
}

void PointsPanel::mouseDown (const juce::MouseEvent& e)
{
    // Repeats drag events every 200 ms while the button is held; mouseDrag() drops those whose
    // offset has not changed.
    beginDragAutoRepeat (200);
    const int k = instanceAt (e.getEventRelativeTo (this).getMouseDownPosition().roundToInt());
    // Remembered for the whole press: mouseDrag() and mouseUp() do nothing to an instance when the
    // press missed the points.
    dragging_ = k >= 0;
    if (! dragging_)
        return;
    if (k != selected_)
    {
        select (k);
        sendChangeMessage();
    }
    list_->beginParameterChangeGesture (panId + k);
}

void PointsPanel::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging_ || selected_ < 0)
        return;
    const auto local = e.getEventRelativeTo (this);
    const auto down = local.getMouseDownPosition();
    const auto offset = (local.position - down.toFloat()).roundToInt();
    // lastOffset_ is zero when a press begins, so a click without movement writes nothing.
    if (offset == lastOffset_)
        return;
    lastOffset_ = offset;
    // Press position plus offset is the pointer; taking off half a point gives the top-left corner
    // that centres the point on it, wherever it was grabbed.
    auto candidate = down + offset - juce::Point<int> (FanSector::halfPoint, FanSector::halfPoint);
    int slap = 0;
    float pan = 0.0f;
    // At or below the fan's bottom the point stays where it last snapped.
    if (! FanSector::snapTo (candidate, slap, pan))
        return;
    auto& r = records_[(size_t) selected_];
    if (candidate == r.position)
        return;
    // Time and pan are compared separately, so moving along one ring writes the pan alone. Ring
    // index 3 is written as 4 steps.
    if (slap != r.slapIndex)
    {
        write (timeId + selected_, (float) (slap + 1));
        r.slapIndex = slap;
    }
    if (pan != r.pan)
    {
        write (panId + selected_, pan);
        r.pan = pan;
    }
    // Delivered later from the message loop, so listeners already find the position set below.
    sendChangeMessage();
    r.position = candidate;
    r.point->setTopLeftPosition (candidate);
}

void PointsPanel::mouseUp (const juce::MouseEvent&)
{
    if (dragging_)
    {
        dragging_ = false;
        if (selected_ >= 0)
            list_->endParameterChangeGesture (panId + selected_);
    }
    // Cleared so that the next press is measured from its own starting point.
    lastOffset_ = {};
}

void PointsPanel::mouseDoubleClick (const juce::MouseEvent& e)
{
    // A double-click at (209, 109) gives corner (200, 100): distance 100 snaps to ring 3 and the
    // angle is straight up, so 4 steps and pan 0 are written.
    auto candidate = e.getEventRelativeTo (this).getMouseDownPosition().roundToInt()
                     - juce::Point<int> (FanSector::halfPoint, FanSector::halfPoint);
    int slap = 0;
    float pan = 0.0f;
    if (! FanSector::snapTo (candidate, slap, pan))
        return;

    // The free slot is found and taken under the delay's lock, so that a
    // host activation in between cannot make it a seventh.
    int a = -1;
    {
        const std::lock_guard<ZnRecursiveMutex> guard (delay_.getLock());
        for (int k = 0; k < numInstances && a < 0; ++k)
            if (! isActivated (k))
                a = k;
        // All six are in use: nothing has been written yet, so the click has no effect.
        if (a < 0)
            return;
        delay_.setActivated (a, true);
    }

    auto& r = records_[(size_t) a];
    r.slapIndex = slap;
    r.pan = pan;
    write (timeId + a, (float) (slap + 1));
    write (panId + a, pan);
    write (enabledId + a, 1.0f);
    write (activatedId + a, 1.0f);
    r.position = candidate;
    r.point->setBounds (candidate.x, candidate.y, pointSize, pointSize);
    // Also makes the point visible, which it was not while its instance was free.
    select (a);
    sendChangeMessage();
}
