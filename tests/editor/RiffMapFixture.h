/*
 * Drives a riff map in tests without a real mouse or keyboard and turns the outcome into short
 * strings to compare. The fixture builds a viewer on its riffbox and hands it an environment that
 * points back at the fixture's own members, so auditions and strum calls land in lists a test can
 * read. Gestures are built from synthesised events passed straight to the map's handlers, with
 * press storing the point that later drags are measured from. After a change to the riff's grid,
 * regrid must run before cell positions are used.
 */
#pragma once

#include "../riffbox/RiffboxFixture.h"
#include "../ui/UiTestSupport.h"

#include "editor/ZnRiffMapRules.h"
#include "editor/ZnRiffViewerV2.h"

#include <string>
#include <vector>

/** Records the auditions as text: "midi 90 27 80", "ctrl 0 v100 s1 f3". */
struct RecordingAudition : ZnRiffAudition
{
    void queueMidiEvent (const ZnMidiEvent& e) override
    {
        // The status is in hex and the data bytes in decimal. An event with a sample offset other
        // than -1, or one marked as from the host, gets " bad" appended, so a comparison with the
        // plain text fails.
        events.push_back ("midi " + juce::String::toHexString ((int) e.status).toStdString() + " " + std::to_string (e.data1)
                          + " " + std::to_string (e.data2) + (e.sampleOffset == -1 && e.fromHost == 0 ? "" : " bad"));
    }
    void queueCtrlMsg (const ZnCtrlMsg& m) override
    {
        events.push_back ("ctrl " + std::to_string (m.type) + " v" + std::to_string (m.ext.velocity) + " s"
                          + std::to_string (m.ext.string) + " f" + std::to_string (m.ext.fret));
    }
    // Grows in call order and is not emptied here; a test that wants the events of one action
    // clears it first.
    std::vector<std::string> events;
};

/** A click on a map's cell by synthesised events (move, press, release). */
inline void clickMapCell (ZnRiffMapV2& map, int step, int lane, juce::ModifierKeys mods = {})
{
    // Steps are 34 pixels wide and the point is mid-step, so step 4 gives x = 153. Lane 4 has a
    // fixed y, the others sit 5 pixels below the top of their string bar.
    const juce::Point<float> p ((float) (34 * step + 17), (float) (lane == 4 ? 120 : ZnRiffMapRules::stringBarTop (lane) + 5));
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    auto at = [&] (juce::ModifierKeys m) {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (source, p, m, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &map, &map,
                                 now, p, now, 1, false);
    };
    // The move comes first because the tool in effect depends on what the pointer hovers over.
    map.mouseMove (at (mods));
    map.mouseDown (at (juce::ModifierKeys (mods.getRawFlags() | juce::ModifierKeys::leftButtonModifier)));
    map.mouseUp (at (mods));
}

/** A riffbox with its own riff, shown in a lane frame whose map auditions
    into a recorder. */
struct RiffMapFixture : RiffboxFixture
{
    RiffMapFixture() { build(); }

    void build()
    {
        // Destroys the old viewer before a new one is made on the same box, so build can be called
        // again.
        viewer.reset();
        ZnRiffMapEnvironment env;
        // The environment holds addresses of members and lambdas that capture this, so tests can
        // change displayType or feedback without a rebuild, but the fixture must stay where it was
        // constructed.
        env.noteDisplayType = &displayType;
        env.handPosition = &handPosition;
        env.feedbackOn = [this] { return feedback; };
        env.audition = &audition;
        env.strumCallback = [this] (ZnRiffNote* n) { strumCalls.push_back (n); };
        viewer = std::make_unique<ZnRiffViewerV2> (box, env);
    }

    ZnRiffMapV2& map() { return viewer->getMap(); }

    /** Re-times and refits after the riff's grid changed. */
    void regrid()
    {
        // Timing is renewed first, so that the map is refitted to the new grid.
        retime();
        viewer->refitMap();
    }

    /** The frame over the page's dark background. */
    juce::Image picture()
    {
        auto shot = UiTest::render (*viewer);
        juce::Image out (juce::Image::ARGB, shot.getWidth(), shot.getHeight(), true);
        juce::Graphics g (out);
        g.fillAll (juce::Colour (0xff262626));
        g.drawImageAt (shot, 0, 0);
        return out;
    }

    //==========================================================================
    // Pointer gestures on the map, as the framework delivers them.

    static juce::Point<int> cell (int step, int lane)
    {
        return { 34 * step + 17, lane == 4 ? 120 : ZnRiffMapRules::stringBarTop (lane) + 5 };
    }

    juce::MouseEvent event (juce::Point<int> p, juce::ModifierKeys mods, int clicks = 1, bool moved = false)
    {
        // The press position comes from downAt, while the event time and press time are the same
        // instant, so no gesture appears to take any time.
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (source, p.toFloat(), mods, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f,
                                 0.0f, &map(), &map(), now, downAt.toFloat(), now, clicks, moved);
    }

    void move (juce::Point<int> p, juce::ModifierKeys mods = {})
    {
        map().mouseMove (event (p, mods));
    }
    void press (juce::Point<int> p, juce::ModifierKeys mods = {}, int clicks = 1)
    {
        move (p, mods);
        // Must be set before the event below is built, since event copies it as the press
        // position.
        downAt = p;
        map().mouseDown (event (p, juce::ModifierKeys (mods.getRawFlags() | juce::ModifierKeys::leftButtonModifier), clicks));
    }
    void drag (juce::Point<int> p, juce::ModifierKeys mods = {})
    {
        map().mouseDrag (event (p, juce::ModifierKeys (mods.getRawFlags() | juce::ModifierKeys::leftButtonModifier), 1, true));
    }
    void release (juce::Point<int> p, juce::ModifierKeys mods = {})
    {
        map().mouseUp (event (p, mods));
    }
    void click (juce::Point<int> p, juce::ModifierKeys mods = {})
    {
        press (p, mods);
        release (p, mods);
    }
    /** Press at from, drag through the cells to to, release there. */
    void dragFromTo (juce::Point<int> from, juce::Point<int> to, juce::ModifierKeys mods = {})
    {
        press (from, mods);
        const int steps = 8;
        // Multiplying before dividing keeps the whole-pixel rounding small and makes the last step
        // land exactly on to. From x = 62 to 190 the pointer moves 16 pixels per step.
        for (int i = 1; i <= steps; ++i)
            drag (from + (to - from) * i / steps, mods);
        release (to, mods);
    }
    void key (int code, juce::ModifierKeys mods = {})
    {
        // Calls the handler directly, so the map needs no keyboard focus.
        map().keyPressed (juce::KeyPress (code, mods, 0));
    }

    /** The notes of every lane: "0:0-1f3 4-5f5 | 4:2-2s6". */
    std::string notes() const
    {
        std::string out;
        for (int lane = 0; lane <= 5; ++lane)
        {
            const auto& list = *riff.listForLane (lane);
            if (list.empty())
                continue;
            if (! out.empty())
                out += " | ";
            out += std::to_string (lane) + ":";
            bool first = true;
            for (const auto& n : list)
            {
                out += (first ? "" : " ") + std::to_string (n.begin) + "-" + std::to_string (n.end);
                // String lanes show the fret, the lanes from 4 up show the articulation instead.
                out += lane < 4 ? "f" + std::to_string (n.fret) : "s" + std::to_string (n.articulation);
                first = false;
            }
        }
        return out;
    }
    std::string selected()
    {
        std::string out;
        // Follows the order of the map's selection, so expected strings depend on it too; "2@4" is
        // string 2, begin 4.
        for (auto* n : map().getSelection())
            out += (out.empty() ? "" : " ") + std::to_string (n->string) + "@" + std::to_string (n->begin);
        return out;
    }

    juce::Point<int> downAt;
    int displayType = 0;
    std::atomic<int> handPosition { 0 };
    bool feedback = true;
    RecordingAudition audition;
    // Pointers into the riff's notes, not copies: compare them, but do not read through them once
    // the notes have been replaced.
    std::vector<ZnRiffNote*> strumCalls;
    // Declared last so that it is destroyed first, while the members its environment points to
    // still exist.
    std::unique_ptr<ZnRiffViewerV2> viewer;
};
