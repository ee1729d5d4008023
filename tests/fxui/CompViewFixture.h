#pragma once

// The effects page on its compressor view (the equaliser fixture's page,
// switched by a click on the compressor's tab), with helpers that act as
// the compressor's audio side on the meter queues.
#include "EQViewFixture.h"

#include "foundation/XRDParametersEnum.h"
#include "fxui/ZnCompUIV1.h"

#include <cmath>

namespace comp_view_test
{
using namespace eq_view_test;

struct CompViewFixture : EQViewFixture
{
    CompViewFixture()
    {
        click (page->getTabButton (ZnFXPanelV1::compressor), { 18, 17 });
        hostSets (FX_Comp_Thres, -18.0f);
        hostSets (FX_Comp_Ratio, 2.0f);
        poll();
        processor->log.clear();
    }

    ZnCompUIV1& comp() { return page->getCompView(); }
    CPointPanel& curveEditor() { return comp().curveEditor; }
    CompHistory& history() { return processor->fxModule.compressor.history; }

    /** The compressor and the rack on, as the view then watches. */
    void switchCompressorOn()
    {
        hostSets (FX_Comp_Toggle, 1.0f);
        hostSets (FX_Bypassed, 1.0f);
        poll();
    }

    /** Pushes one value into each queue named, as the audio side would
        (levels in dB). */
    void pushGainReduction (float db)
    {
        history().gainReduction.feed (std::pow (10.0f, db / 20.0f));
        history().gainReduction.insert();
    }
    static void pushLevel (ZnWaveHistory& queue, float db)
    {
        queue.feed (std::pow (10.0f, db / 20.0f));
        queue.insert();
    }

    /** Press at from, one move to to, release: a drag of a single step. */
    void dragOnce (juce::Component& c, juce::Point<int> from, juce::Point<int> to)
    {
        auto t = nextTime();
        const auto down = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        mouse (c, from, {}, t);
        mouse (c, from, down, t + 10);
        mouse (c, to, down, t + 40);
        mouse (c, to, {}, t + 60);
        juce::ModifierKeys::currentModifiers = {};
        UiTest::pumpMessages (5);
    }
};
} // namespace comp_view_test
