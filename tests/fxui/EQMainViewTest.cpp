// The main equaliser view: when it watches the equaliser, its meter, the
// makeup gain pair, the type chooser's closing, layout.
#include "EQViewFixture.h"

#include "foundation/XRDParametersEnum.h"

using namespace eq_view_test;

namespace
{
/** Pushes one value into a meter feed, as the audio thread does. */
void feedMeter (ZnWaveHistory& meter, float linear)
{
    meter.feed (linear);
    meter.insert();
}
} // namespace

// Runs all eight combinations of tab, equaliser and rack for each route, sixteen in total, in one
// fixture. Each combination starts from the state the previous one left, so transitions are
// covered as well as end states.
TEST (EQMainView, WatchesExactlyWhileVisibleWithTheEqualiserAndTheRackOn)
{
    SKIP_WITHOUT_DISPLAY();
    EQViewFixture f;
    auto& view = f.view();
    // Every combination, reached once by clicks and once from the host.
    for (bool byHost : { false, true })
        for (int visible = 0; visible < 2; ++visible)
            for (int eqOn = 0; eqOn < 2; ++eqOn)
                for (int rackOn = 0; rackOn < 2; ++rackOn)
                {
                    SCOPED_TRACE ("host " + juce::String ((int) byHost) + " visible " + juce::String (visible) + " eq "
                                  + juce::String (eqOn) + " rack " + juce::String (rackOn));
                    f.page->buttonClicked (&f.page->getTabButton (visible ? ZnFXPanelV1::equaliser : ZnFXPanelV1::delay));
                    // Brings one toggle to the wanted state. The host route writes the parameter
                    // and polls. The other route acts only if the state differs, because a click
                    // flips the toggle and would otherwise turn it the wrong way.
                    const auto set = [&] (FXStateButton& toggle, int id, bool on)
                    {
                        if (byHost)
                        {
                            f.hostSets (id, on ? 1.0f : 0.0f);
                            f.poll();
                        }
                        else if (toggle.getToggleState() != on)
                        {
                            if (toggle.isShowing())
                                f.clickCentre (toggle);
                            else
                            {
                                // While another tab is open the toggle is not on screen and cannot
                                // be clicked. Its state is set silently and the handler called by
                                // hand, so the handler runs once, as it would for a click.
                                toggle.setToggleState (on, juce::dontSendNotification);
                                view.buttonClicked (&toggle);
                            }
                        }
                    };
                    set (view.eqToggle, FX_EQ_Toggle, eqOn);
                    // Despite its name, this parameter is 1 while the rack is on: the same value
                    // is passed for the toggle and for rackOn.
                    set (view.bypassToggle, FX_Bypassed, rackOn);
                    UiTest::pumpMessages (10);
                    // All three must hold, so only one combination in eight watches; in the other
                    // seven the view has to be back at its resting values.
                    const bool watching = visible && eqOn && rackOn;
                    EXPECT_EQ (view.isWatching(), watching);
                    EXPECT_EQ (f.eq().watching.load(), watching);
                    EXPECT_EQ (f.list().getParameter (FX_EQ_Toggle) > 0.5f, (bool) eqOn);
                    if (! watching)
                    {
                        // At rest both meter levels sit at -60 dB, the feed is empty, and the
                        // spectrum input lies at 10 to the power -4.5, about 0.00003, which is -90
                        // dB as an amplitude.
                        EXPECT_TRUE (view.spectrumIdle.load());
                        EXPECT_EQ (view.outputMeter.level1, -60.0f);
                        EXPECT_EQ (view.outputMeter.level2, -60.0f);
                        EXPECT_NEAR (view.inputFrame[100].y, std::pow (10.0f, -4.5f), 1e-9f);
                        EXPECT_EQ (f.eq().leftMeter.getSize(), 0);
                    }
                    else
                        EXPECT_EQ (view.getTimerInterval(), 20);
                }
}

TEST (EQMainView, TheMeterShowsTheFeedAndKeepsItsLevelWhileTheFeedIsEmpty)
{
    SKIP_WITHOUT_DISPLAY();
    EQViewFixture f;
    f.switchEverythingOn();
    auto& view = f.view();
    ASSERT_TRUE (view.isWatching());
    feedMeter (f.eq().leftMeter, 0.5f);
    feedMeter (f.eq().rightMeter, 0.25f);
    // Called directly instead of waiting for the 20 ms timer. No messages are pumped in between,
    // so the running timer cannot take the fed values first.
    view.timerCallback();
    // The feed holds linear values and the meter shows dB: 20 * log10 (0.5) is -6.02 and 20 *
    // log10 (0.25) is -12.04.
    EXPECT_NEAR (view.outputMeter.level1, -6.02f, 0.01f);
    EXPECT_NEAR (view.outputMeter.level2, -12.04f, 0.01f);
    view.timerCallback();
    EXPECT_NEAR (view.outputMeter.level1, -6.02f, 0.01f) << "an empty feed keeps the level";
    EXPECT_NEAR (view.outputMeter.level2, -12.04f, 0.01f);

    // A reset leaves the feed usable.
    feedMeter (f.eq().leftMeter, 0.9f);
    // Leaving the tab stops the watching and empties the feed, so the unread 0.9 is dropped and
    // not shown on return.
    f.page->buttonClicked (&f.page->getTabButton (ZnFXPanelV1::reverb));
    EXPECT_EQ (f.eq().leftMeter.getSize(), 0);
    f.page->buttonClicked (&f.page->getTabButton (ZnFXPanelV1::equaliser));
    feedMeter (f.eq().leftMeter, 1.0f);
    feedMeter (f.eq().rightMeter, 1.0f);
    view.timerCallback();
    // A linear 1.0 is 0 dB.
    EXPECT_NEAR (view.outputMeter.level1, 0.0f, 0.01f);
}

TEST (EQMainView, TheMakeupControlsFollowEachOtherAtTheNextPoll)
{
    SKIP_WITHOUT_DISPLAY();
    EQViewFixture f;
    auto& view = f.view();
    // The synchronous notification writes the parameter, and the equaliser takes the gain, before
    // this call returns. The slider, the other half of the pair, still has its old value until the
    // poll.
    view.makeupGainText.setValue (4.5, juce::sendNotificationSync);
    EXPECT_EQ (f.writesTo (FX_EQ_MakeupGain), std::vector<float> { 4.5f });
    EXPECT_NEAR (f.eq().getOutputGainDb(), 4.5f, 1e-4f);
    EXPECT_NE (view.makeupGainSlider.getValue(), 4.5);
    f.poll();
    EXPECT_NEAR (view.makeupGainSlider.getValue(), 4.5, 1e-4);

    // The same in the other direction, from the slider to the text box.
    view.makeupGainSlider.setValue (-3.0, juce::sendNotificationSync);
    f.poll();
    EXPECT_NEAR (view.makeupGainText.getValue(), -3.0, 1e-4);
}

TEST (EQMainView, AClickOutsideTheTypeChooserClosesIt)
{
    SKIP_WITHOUT_DISPLAY();
    EQViewFixture f;
    auto& view = f.view();
    f.clickCentre (view.filterTypeButton);
    ASSERT_TRUE (view.filterTypeChooser.isVisible());
    // The chooser opens above its button: 244 is the lower edge of the curve panel, 39 + 205, and
    // the button starts at 250.
    EXPECT_EQ (view.filterTypeChooser.getBottom(), 244);
    EXPECT_EQ (view.filterTypeChooser.getX(), 429);
    // This spot is right of the preset bar, which ends at 251, left of the band label at 442 and
    // below the curve panel, so the click reaches the view itself.
    f.click (view, { 300, 270 });   // the view's own background
    EXPECT_FALSE (view.filterTypeChooser.isVisible());
}

TEST (EQMainView, LayoutAndChildren)
{
    SKIP_WITHOUT_DISPLAY();
    EQViewFixture f;
    auto& v = f.view();
    struct Place { juce::Component* c; juce::Rectangle<int> r; };
    // Bounds are relative to each component's parent. The frequency lines start 9 pixels right of
    // and below the curve panel's corner, where the graph begins. The makeup slider lies within
    // the meter's column and is centred in it, with 11 pixels on either side of its 13.
    const Place places[] = {
        { &v.bypassToggle, { 84, 109, 26, 26 } }, { &v.eqToggle, { 84, 159, 26, 26 } },
        { &v.bandLabel, { 442, 250, 30, 26 } }, { &v.bandOnOffButton, { 473, 250, 26, 26 } },
        { &v.soloButton, { 502, 250, 26, 26 } }, { &v.filterTypeButton, { 531, 250, 50, 26 } },
        { &v.freqSlider, { 585, 250, 60, 26 } }, { &v.gainSlider, { 647, 250, 60, 26 } },
        { &v.qSlider, { 710, 250, 60, 26 } }, { &v.removeButton, { 775, 250, 26, 26 } },
        { &v.makeupGainText, { 1211, 258, 35, 26 } }, { &v.makeupGainSlider, { 1222, 43, 13, 201 } },
        { &v.outputMeter, { 1211, 43, 35, 201 } }, { &v.frequencyLines, { 129, 48, 1002, 188 } },
        { &v.controlPanel, { 120, 39, 1020, 205 } }, { v.presetBar.get(), { 10, 258, 241, 27 } },
    };
    for (const auto& p : places)
        EXPECT_EQ (p.c->getBounds(), p.r) << p.c->getName();
    EXPECT_EQ (v.filterTypeChooser.getParentComponent(), &v);
    EXPECT_FALSE (v.filterTypeChooser.isVisible()) << "the chooser is a hidden child";
    // The equaliser's preset bar alone holds its place.
    EXPECT_EQ (v.presetBar->kind_, EQ);
    EXPECT_EQ (v.presetBar->manager_, f.list().fxPresets_[1].get());
    EXPECT_TRUE (v.presetBar->isVisible());
    // The children include hidden ones such as the closed chooser, so a component that would cover
    // the preset bar only once shown fails here too.
    for (auto* c : v.getChildren())
        if (c != v.presetBar.get())
            EXPECT_FALSE (c->getBounds().intersects (EQPanel::presetBarBound_)) << c->getName();
    EXPECT_EQ (v.eqToggle.getTooltip(), juce::translate ("OnOff"));
    EXPECT_EQ (v.makeupGainText.getName(), "EQGainMakeupVSlider");
    EXPECT_EQ (v.pointCount, 501);
    // The sizes follow from the 501 points: 500 gaps between them times six indices make 3000, and
    // two entries per point make the 1002 of the input frame. A change to the point count has to
    // carry through to both, and to the equaliser's own count below.
    EXPECT_EQ (v.fillIndexCount(), 3000u);
    EXPECT_EQ (v.inputFrame.size(), 1002u);
    EXPECT_EQ (f.eq().getPointNumber(), 501);
}
