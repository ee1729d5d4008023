#pragma once

// The tab view and viewer on a tab player: synthetic songs laid out at
// chosen x positions, a controller that records what the view posts, and a
// processor whose blocks drive the player.
#include "tests/tab/TabPlayerFixture.h"
#include "tests/plugin/ProcessorFixture.h"
#include "tests/ui/UiTestSupport.h"

#include "editor/ZnTabViewer.h"
#include "plugin/XRDCtrlModulePlayers.h"
#include "plugin/ZnPluginController.h"

namespace tabview_test
{
/** A controller that keeps what is posted to it for the test to read. */
struct RecordingController : ZnPluginController
{
    void processProcUpdate() override {}
    void processGuiUpdate() override {}

    std::vector<ZnCtrlMsg> posted()
    {
        std::vector<ZnCtrlMsg> found;
        ZnCtrlMsg m;
        while (ctrlMsgQueue.pop (m))
            found.push_back (m);
        return found;
    }
};

/** A four-string song whose measure m holds one quarter note per entry of
    beatX[m], at that view x (an empty list: a measure without beats). The
    track is `width` pixels wide and each measure starts 20 px before its
    first beat. A note of the last beat claims to continue a note of a
    measure that does not exist. */
inline std::unique_ptr<ZnTabSong> laidOut (const std::vector<std::vector<int>>& beatX, int width)
{
    std::vector<ZnTabMeasure> measures;
    int x = 0;
    for (const auto& xs : beatX)
    {
        std::vector<ZnTabBeat> beats;
        for (size_t b = 0; b < xs.size(); ++b)
            beats.push_back (tabplay::beat (4, { tabplay::note (4, (int) b + 1) }));
        auto m = tabplay::measure (std::move (beats));
        for (size_t b = 0; b < xs.size(); ++b)
            m.beats[b].x = xs[b];
        x = xs.empty() ? x + 20 : xs.front() - 20;
        m.x = x;
        measures.push_back (std::move (m));
    }
    auto s = tabplay::song (std::move (measures));
    s->tracks[0].width = width;
    for (auto it = s->tracks[0].measures.rbegin(); it != s->tracks[0].measures.rend(); ++it)
        if (! it->beats.empty())
        {
            auto& n = it->beats.back().voices[0].notes[0];
            n.tied = true;
            n.tieMeasure = 999;
            n.tieBeat = 3;
            break;
        }
    return s;
}

/** A processor with a tab viewer on its tab player; blocks render offline. */
struct ProcessorTabView
{
    ProcessorTabView() { viewer.setTopLeftPosition (0, 0); }

    ZnTabPlayer& player() { return p->ctrlModule.getPlayers()->tabPlayer; }
    ZnTab& view() { return viewer.getView(); }
    juce::Viewport& viewport() { return viewer.getViewport(); }

    void block()
    {
        juce::MidiBuffer midi;
        processor_test::renderBlock (*p, midi);
    }
    void post (int code, int measure = -1, int beat = -1)
    {
        ZnCtrlMsg m;
        m.type = code;
        m.ext.expression.measure = measure;
        m.ext.expression.beat = beat;
        p->controller.postCtrlMsg (m);
    }
    /** Renders blocks until the player's cursor is (measure, beat); false
        when it is not reached within `limit` blocks. */
    bool playUntil (int measure, int beat, int limit = 400)
    {
        for (int k = 0; k < limit; ++k)
        {
            const auto c = player().getCursor();
            if (c.measure == measure && c.beat == beat && ! c.positioned)
                return true;
            block();
        }
        return false;
    }

    std::unique_ptr<Qel2AudioProcessor> p = processor_test::makeReady();
    ZnTabViewer viewer { player(), p->controller, p->parameterList };
};
} // namespace tabview_test
