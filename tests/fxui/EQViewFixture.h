#pragma once

// The effects page on a processor that records the screen's parameter
// writes, shown on the desktop, opened on the main equaliser's view; mouse
// input goes through the page's window as the desktop sends it.
#include "editor/MainPanelFixture.h"

#include "dsp/ZnFxModuleV1.h"
#include "fxui/ZnEQUIV1.h"
#include "fxui/ZnFXPanelV1.h"
#include "resources/BinaryDataLocal.h"

#include <atomic>
#include <cmath>
#include <mutex>

namespace eq_view_test
{
using main_panel_test::SpyProcessor;

/** Band parameter ids of the main equaliser. */
constexpr int typeId (int b) { return 61 + b; }
constexpr int freqId (int b) { return 69 + b; }
constexpr int qId (int b) { return 77 + b; }
constexpr int gainId (int b) { return 85 + b; }
constexpr int orderId (int b) { return 93 + b; }
constexpr int activatedId (int b) { return 101 + b; }
constexpr int enabledId (int b) { return 109 + b; }

inline juce::Image innerBackground()
{
    return juce::ImageCache::getFromMemory (BinaryDataLocal::temp_binary_data_5, BinaryDataLocal::temp_binary_data_5Size)
        .getClippedImage ({ 1, 291, 1248, 288 });
}

/** A GL host that can hand out the pixels of its next render pass (its own
    GL drawing, before the framework paints the child components over it).
    Detaches its context before the host goes. */
template <typename Host>
struct ReadBack : Host
{
    using Host::Host;
    ~ReadBack() override { this->getContext().detach(); }

    void renderOpenGL() override
    {
        using namespace juce::gl;
        // Only a pass that begins after the request reads back: one already
        // drawing took its frames before the caller published new ones.
        const bool readBack = wanted.exchange (false);
        Host::renderOpenGL();
        if (readBack)
        {
            GLint viewport[4] = {};
            glGetIntegerv (GL_VIEWPORT, viewport);
            const int w = viewport[2], h = viewport[3];
            std::vector<uint8_t> rgba ((size_t) (w * h * 4));
            glPixelStorei (GL_PACK_ALIGNMENT, 1);
            glReadPixels (0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
            juce::Image img (juce::Image::RGB, w, h, true);
            int lowestAlpha = 255;
            for (size_t i = 3; i < rgba.size(); i += 4)
                lowestAlpha = std::min (lowestAlpha, (int) rgba[i]);
            minAlpha = lowestAlpha;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    const auto* p = &rgba[(size_t) (((h - 1 - y) * w + x) * 4)];
                    img.setPixelAt (x, y, juce::Colour (p[0], p[1], p[2]));
                }
            std::lock_guard<std::mutex> l (lock);
            frame = img;
        }
        ++passes;
    }

    /** The pixels of the next pass; an invalid image when none came in 5 s. */
    juce::Image readNextFrame()
    {
        {
            std::lock_guard<std::mutex> l (lock);
            frame = {};
        }
        wanted = true;
        UiTest::pumpUntil ([this] { std::lock_guard<std::mutex> l (lock); return frame.isValid(); }, 5000);
        std::lock_guard<std::mutex> l (lock);
        return frame;
    }

    /** Switches GL on and waits for drawn passes; fails the test when no
        context comes up (Xvfb with GLX is required). */
    bool bringUpGL()
    {
        setenv ("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        this->enableOpenGL();
        const bool up = UiTest::pumpUntil ([this] { return passes.load() > 2; }, 10000);
        if (! up)
            ADD_FAILURE() << "no OpenGL context came up (Mesa/GLX missing?)";
        return up;
    }

    std::atomic<bool> wanted { false };
    std::atomic<int> passes { 0 };
    /** The lowest alpha of the last frame read: below 255 the window would
        let what lies under it show through. */
    std::atomic<int> minAlpha { 255 };
    std::mutex lock;
    juce::Image frame;
};

using ReadBackPage = ReadBack<ZnFXPanelV1>;

struct EQViewFixture
{
    EQViewFixture()
    {
        processor_test::installSmallInstrument();
        processor = std::make_unique<SpyProcessor>();
        processor->waitForLoad();
        processor->prepareToPlay (44100.0, 512);
        processor->setNonRealtime (false);
        page = std::make_unique<ReadBackPage> (processor.get(), &processor->parameterList, innerBackground());
        page->setBounds (0, 0, 1248, 288);
        WidgetTest::parkPointer();
        page->setTopLeftPosition (10, 10);
        page->addToDesktop (0);
        page->setVisible (true);
        UiTest::pumpMessages (20);
        processor->log.clear();
    }

    ~EQViewFixture()
    {
        page.reset();
        processor->releaseResources();
    }

    ZnEQUIV1& view() { return page->getEQView(); }
    EQControlPanel& curve() { return view().controlPanel; }
    ZnEQV1& eq() { return processor->fxModule.mainEQ; }
    XRDParameterList& list() { return processor->parameterList; }
    ZnEQV1::Band band (int b) { return eq().getSnapshot().bands[(size_t) b]; }

    /** The controller's poll of the bound controls (the part it runs while
        an editor is open), then the change messages it sent. */
    void poll()
    {
        processor->parameterList.checkControlUpdates();
        UiTest::pumpMessages (10);
    }

    /** A parameter changed from outside the screen (host, preset). */
    void hostSets (int id, float value)
    {
        processor->setParameterFromAudio (id, value);
    }

    /** The equaliser and the rack on, as the view then watches. */
    void switchEverythingOn()
    {
        hostSets (59, 1.0f);   // FX-EQ-Toggle
        hostSets (46, 1.0f);   // FX-Bypassed
        poll();
    }

    /** One mouse event through the page's window at a point of c. */
    void mouse (juce::Component& c, juce::Point<int> at, juce::ModifierKeys mods, juce::int64 time)
    {
        auto* peer = page->getPeer();
        ASSERT_NE (peer, nullptr);
        const auto inPeer = page->getLocalPoint (&c, at).toFloat();
        // The keys held come from the keyboard's state, as the desktop keeps it.
        juce::ModifierKeys::currentModifiers = mods.withoutMouseButtons();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer, mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    }

    /** Move to from, press, drag in four steps to from + by, release. */
    void drag (juce::Component& c, juce::Point<int> from, juce::Point<int> by, juce::ModifierKeys keys = {})
    {
        auto t = nextTime();
        const auto down = juce::ModifierKeys (keys.getRawFlags() | juce::ModifierKeys::leftButtonModifier);
        mouse (c, from, keys, t);
        mouse (c, from, down, t + 10);
        for (int step = 1; step <= 4; ++step)
            mouse (c, from + by * step / 4, down, t + 10 + 20 * step);
        mouse (c, from + by, keys, t + 120);
        juce::ModifierKeys::currentModifiers = {};
        UiTest::pumpMessages (5);
    }

    void click (juce::Component& c, juce::Point<int> at)
    {
        auto t = nextTime();
        mouse (c, at, {}, t);
        mouse (c, at, juce::ModifierKeys::leftButtonModifier, t + 5);
        mouse (c, at, {}, t + 10);
        UiTest::pumpMessages (5);
    }

    void clickCentre (juce::Component& c) { click (c, c.getLocalBounds().getCentre()); }

    void doubleClick (juce::Component& c, juce::Point<int> at)
    {
        auto t = nextTime();
        mouse (c, at, {}, t);
        mouse (c, at, juce::ModifierKeys::leftButtonModifier, t + 5);
        mouse (c, at, {}, t + 10);
        mouse (c, at, juce::ModifierKeys::leftButtonModifier, t + 60);
        mouse (c, at, {}, t + 70);
        UiTest::pumpMessages (5);
    }

    /** Event times far apart, so that separate clicks never pair up. */
    juce::int64 nextTime()
    {
        clock += 5000;
        return clock;
    }

    /** The values of the screen's writes to id, in order. */
    std::vector<float> writesTo (int id) const
    {
        std::vector<float> v;
        for (const auto& e : processor->log)
            if (e.kind == 's' && e.id == id)
                v.push_back (e.value);
        return v;
    }

    /** The ids of the screen's writes, in order. */
    std::vector<int> writtenIds() const
    {
        std::vector<int> v;
        for (const auto& e : processor->log)
            if (e.kind == 's')
                v.push_back (e.id);
        return v;
    }

    juce::int64 clock = juce::Time::currentTimeMillis();
    std::unique_ptr<SpyProcessor> processor;
    std::unique_ptr<ReadBackPage> page;
};
} // namespace eq_view_test
