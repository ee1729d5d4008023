// Binding of on-screen controls to parameters, refresh marks and the poll,
// also while marks come from other threads during registration changes.
#include "ParameterListFixture.h"

#include "parameters/MultiParametersAutomationControl.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

namespace
{
// Counts the update() calls a poll makes on a control bound to one parameter. The counter is a
// plain int because in these tests only the thread that calls checkControlUpdates() runs update().
struct CountingControl : ZnAutomationControl
{
    using ZnAutomationControl::ZnAutomationControl;
    void update() override { ++updates; }
    int updates = 0;
};

struct CountingView : MultiParametersAutomationControl
{
    using MultiParametersAutomationControl::MultiParametersAutomationControl;
    void update() override { ++updates; }
    int updates = 0;
};
} // namespace

TEST (ControlBinding, MarksSkipTheSenderAndReachEveryOtherControl)
{
    ParameterListFixture f;
    auto& list = *f.list;
    CountingControl knob (&list, M_Pan, nullptr), other (&list, M_Pan, nullptr), elsewhere (&list, M_Capo, nullptr);

    list.markForRefresh (M_Pan, &knob);   // a screen change from the knob
    list.checkControlUpdates();
    EXPECT_EQ (knob.updates, 0);
    EXPECT_EQ (other.updates, 1);
    EXPECT_EQ (elsewhere.updates, 0);

    list.markForRefresh (M_Pan, nullptr);   // a host change
    list.checkControlUpdates();
    EXPECT_EQ (knob.updates, 1);
    EXPECT_EQ (other.updates, 2);

    // Ten marks before a poll merge into one update, and that poll uses the mark up, so the second
    // finds nothing to do. The count therefore goes from 0 to 1, not to 10 or 2.
    for (int i = 0; i < 10; ++i)
        list.markForRefresh (M_Capo, nullptr);
    list.checkControlUpdates();
    list.checkControlUpdates();
    EXPECT_EQ (elsewhere.updates, 1);
}

TEST (ControlBinding, RangeViewsAreMarkedForIdsInTheirClosedRange)
{
    ParameterListFixture f;
    auto& list = *f.list;
    CountingView mainEq (&list, 61, 116, nullptr), delay (&list, 123, 182, nullptr);

    struct Case { int id; int mainEqUpdates; int delayUpdates; };
    // Both ends of a range count: 61 and 116 reach the first view, while 60 and 117 do not. An id
    // outside both ranges, even the negative -1, must pass without updating either view.
    const Case cases[] { { 116, 1, 0 }, { 117, 0, 0 }, { 61, 1, 0 }, { 60, 0, 0 }, { 123, 0, 1 }, { 182, 0, 1 }, { 354, 0, 0 }, { -1, 0, 0 } };
    for (const auto& c : cases)
    {
        mainEq.updates = delay.updates = 0;
        list.markForRefresh (c.id, nullptr);
        list.checkControlUpdates();
        EXPECT_EQ (mainEq.updates, c.mainEqUpdates) << c.id;
        EXPECT_EQ (delay.updates, c.delayUpdates) << c.id;
    }

    mainEq.updates = 0;
    // 80 lies within 61 to 116, so only the sender argument keeps this view from being updated.
    list.markForRefresh (80, &mainEq);   // the view's own change
    list.checkControlUpdates();
    EXPECT_EQ (mainEq.updates, 0);
}

TEST (ControlBinding, RegistrationFollowsTheControlsLife)
{
    ParameterListFixture f;
    auto& list = *f.list;
    auto& registry = *list.getParam (M_Vibrato)->controls_;

    CountingControl unbound;
    CountingControl noList (nullptr, M_Vibrato, nullptr);
    EXPECT_EQ (registry.size(), 0);
    EXPECT_EQ (noList.param_, nullptr);

    {
        CountingControl bound (&list, M_Vibrato, nullptr);
        EXPECT_EQ (bound.param_, list.getParam (M_Vibrato));
        EXPECT_EQ (registry.size(), 1);
        registry.addControl (&bound);   // a second registration keeps one entry
        EXPECT_EQ (registry.size(), 1);
        registry.removeControl (&bound);
        EXPECT_EQ (registry.size(), 0);
        registry.removeControl (&bound);   // not registered: nothing happens
        // Registered again so that the end of the scope tests the destructor. Without this the
        // registry would already be empty and the size check after the scope would prove nothing.
        registry.addControl (&bound);
    }
    EXPECT_EQ (registry.size(), 0);
    // The bound control is gone by now, so this mark and poll must not reach it.
    list.markForRefresh (M_Vibrato, nullptr);
    list.checkControlUpdates();
    EXPECT_EQ (unbound.updates + noList.updates, 0);

    {
        // A range view takes one entry in the list's shared registry, however many ids it covers:
        // 349 to 353 are five ids, yet the size is 1.
        CountingView view (&list, 349, 353, nullptr);
        EXPECT_EQ (list.multiControls_->size(), 1);
    }
    EXPECT_EQ (list.multiControls_->size(), 0);
}

TEST (ControlBinding, ListenerIsAddedOnlyWhenBound)
{
    // Declared before the controls, so it is destroyed after them and outlives every broadcaster
    // that may hold it.
    struct Listener : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster* source) override { heard.push_back (source); }
        std::vector<juce::ChangeBroadcaster*> heard;
    } listener;
    ParameterListFixture f;
    CountingControl bound (f.list.get(), M_Pan, &listener);
    CountingControl unbound (nullptr, M_Pan, &listener);
    CountingView view (f.list.get(), 326, 330, &listener);
    // Synchronous messages call the listener before returning, so no message loop is needed and
    // the recorded order is the order of these calls.
    bound.sendSynchronousChangeMessage();
    unbound.sendSynchronousChangeMessage();
    view.sendSynchronousChangeMessage();
    EXPECT_EQ (listener.heard, (std::vector<juce::ChangeBroadcaster*> { &bound, &view }));
}

// Marks from an audio-like and a host-like thread while the message thread
// builds, polls and destroys controls. Run under ThreadSanitizer this shows
// that no mark touches a destroyed control and that no flag is raced.
TEST (ControlBinding, ConcurrentMarksDuringRegistrationChanges)
{
    ParameterListFixture f;
    auto& list = *f.list;
    std::atomic<bool> stop { false };

    auto marker = [&list, &stop] (unsigned seed)
    {
        std::minstd_rand random (seed);
        // The ids run from -3 to 356, so some match no control here. The cast comes before the
        // subtraction because the generator's result is unsigned and would wrap below zero.
        // Relaxed order is enough for a flag that only ends the loop.
        while (! stop.load (std::memory_order_relaxed))
            list.markForRefresh ((int) (random() % 360) - 3, nullptr);
    };
    std::thread audio (marker, 1u), host (marker, 2u);

    // 116 is also the last id of the first view's range, so one mark can concern a single control
    // and a range view at once.
    const int ids[] { M_Pan, M_Vibrato, FX_EQ_Freq1, 116 };
    for (int round = 0; round < 2000; ++round)
    {
        std::vector<std::unique_ptr<ZnAutomationControl>> controls;
        for (int id : ids)
            controls.push_back (std::make_unique<CountingControl> (&list, id, nullptr));
        controls.push_back (std::make_unique<CountingView> (&list, 61, 116, nullptr));
        controls.push_back (std::make_unique<CountingView> (&list, 123, 182, nullptr));
        list.checkControlUpdates();
        // The controls deregister here while both markers still run. Polling and destruction share
        // this thread, so an update never overlaps a destructor.
        controls.clear();
    }
    stop = true;
    // Both threads use the list and the flag by reference, so they must end before the registries
    // are read and before those locals go out of scope.
    audio.join();
    host.join();

    EXPECT_EQ (list.multiControls_->size(), 0);
    for (int id : ids)
        EXPECT_EQ (list.getParam (id)->controls_->size(), 0);
}
