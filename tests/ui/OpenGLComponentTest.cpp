// The GL host component and its sub-components on a real context (Xvfb with
// Mesa's software renderer); each test skips when no GL context comes up.
#include "ui/UiTestSupport.h"

#include "ui/OpenGLComponent.h"
#include "ui/FXClickButton.h"
#include "resources/BinaryDataCommon.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <utility>

using namespace juce::gl;

namespace
{
constexpr int hostW = 120, hostH = 80;

/** Opaque quadrants, so that a flipped or mirrored copy shows. */
juce::Image quadrants()
{
    juce::Image img (juce::Image::ARGB, hostW, hostH, true);
    juce::Graphics g (img);
    g.setColour (juce::Colour (0xffd02020)); g.fillRect (0, 0, hostW / 2, hostH / 2);
    g.setColour (juce::Colour (0xff20d020)); g.fillRect (hostW / 2, 0, hostW / 2, hostH / 2);
    g.setColour (juce::Colour (0xff2020d0)); g.fillRect (0, hostH / 2, hostW / 2, hostH / 2);
    g.setColour (juce::Colour (0xffe0e0e0)); g.fillRect (hostW / 2, hostH / 2, hostW / 2, hostH / 2);
    return img;
}

/** Transparent but for one opaque bar: blending keeps the host around it. */
juce::Image bar (juce::Colour c, juce::Rectangle<int> r)
{
    juce::Image img (juce::Image::ARGB, hostW, hostH, true);
    juce::Graphics g (img);
    g.setColour (c);
    g.fillRect (r);
    return img;
}

struct RecordingSub : GLSubComponent
{
    using GLSubComponent::GLSubComponent;
    void renderOverBackground (float scale) override
    {
        ++renders;
        lastScale = scale;
    }
    std::atomic<int> renders { 0 };
    std::atomic<float> lastScale { 0.0f };
};

/** A host that counts context creations and can read the frame back, or
    run a probe instead of the render pass, on the render thread. */
struct ProbeHost : OpenGLComponent
{
    ProbeHost() : OpenGLComponent (quadrants()) { setSize (hostW, hostH); }
    ~ProbeHost() override { context_.detach(); }   // the render thread must stop before this class goes

    void contextCreated() override
    {
        OpenGLComponent::contextCreated();
        ++created;
    }

    void renderOpenGL() override
    {
        // The probe and the read-back request are taken together, so a frame
        // read back for a probe is always the probe's own.
        std::function<void()> probe;
        bool readBack = false;
        {
            std::lock_guard<std::mutex> l (lock);
            probe = std::move (pendingProbe);
            pendingProbe = nullptr;
            readBack = std::exchange (wantReadback, false);
        }
        if (probe)
            probe();
        else
            OpenGLComponent::renderOpenGL();
        if (readBack)
        {
            const auto size = getPixelSize();
            juce::Image img (juce::Image::ARGB, size.x, size.y, true);
            std::vector<uint8_t> rgba ((size_t) (size.x * size.y * 4));
            glPixelStorei (GL_PACK_ALIGNMENT, 1);
            glReadPixels (0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
            for (int y = 0; y < size.y; ++y)
                for (int x = 0; x < size.x; ++x)
                {
                    const auto* p = &rgba[(size_t) (((size.y - 1 - y) * size.x + x) * 4)];
                    img.setPixelAt (x, y, juce::Colour (p[0], p[1], p[2], (uint8_t) 255));
                }
            std::lock_guard<std::mutex> l (lock);
            readback = img;
        }
        ++frames;
    }

    /** Asks for the next frame's pixels; empty image when no frame came. */
    juce::Image readNextFrame() { return requestFrame ({}); }

    /** Runs probe in place of the next render pass and reads that frame. */
    juce::Image probeFrame (std::function<void()> probe) { return requestFrame (std::move (probe)); }

    juce::Image requestFrame (std::function<void()> probe)
    {
        {
            std::lock_guard<std::mutex> l (lock);
            readback = {};
            pendingProbe = std::move (probe);
            wantReadback = true;
        }
        UiTest::pumpUntil ([this] { std::lock_guard<std::mutex> l (lock); return readback.isValid(); }, 5000);
        std::lock_guard<std::mutex> l (lock);
        return readback;
    }

    std::atomic<int> created { 0 };
    std::atomic<int> frames { 0 };
    std::mutex lock;
    bool wantReadback = false;   // guarded by lock
    std::function<void()> pendingProbe;
    juce::Image readback;
};

/** A host on screen with GL on; false when no context came up in time. */
bool bringUp (ProbeHost& host)
{
    // Mesa's software renderer: the same pixels on every machine, no GPU needed.
    setenv ("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    host.addToDesktop (0);
    host.setVisible (true);
    host.enableOpenGL();
    return UiTest::pumpUntil ([&] { return host.created > 0 && host.frames > 1; }, UiTest::glStartTimeoutMs);
}

/** Declared after the sub-components: detaches the host's context before
    they go, so that the render thread never reaches a destroyed view. */
struct DetachFirst
{
    ProbeHost& host;
    ~DetachFirst() { host.getContext().detach(); }
};

int maxChannelDifference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int worst = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            worst = juce::jmax (worst, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                std::abs (p.getBlue() - q.getBlue()));
        }
    return worst;
}
} // namespace

// Without a display the test is skipped; with one, a context that does not
// come up is a failure (make test's Xvfb has GLX).
#define SKIP_WITHOUT_GL(host) \
    if (! UiTest::hasDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)"; \
    if (! bringUp (host)) FAIL() << "no OpenGL context came up (Mesa/GLX missing?)"

TEST (OpenGLComponent, GLFrameMatchesTheTwoDimensionalPaint)
{
    ProbeHost host;
    RecordingSub low (host.getContext(), bar (juce::Colour (0xff00b0ec), { 10, 50, 100, 12 }));
    RecordingSub high (host.getContext(), bar (juce::Colour (0xffecb400), { 30, 8, 20, 60 }));
    for (auto* s : { &low, &high })
    {
        host.addAndMakeVisible (s);
        s->setBounds (host.getLocalBounds());
        host.addSubComponent (s);
    }
    DetachFirst detach { host };

    // GL off: the framework paints the host and the sub-components.
    const auto painted = UiTest::render (host);
    ASSERT_EQ (painted.getPixelAt (40, 60).getARGB(), 0xffecb400u) << "later sub-component on top";

    SKIP_WITHOUT_GL (host);
    EXPECT_TRUE (low.isGLInitialised());
    const auto frame = host.readNextFrame();
    ASSERT_TRUE (frame.isValid());
    ASSERT_EQ (frame.getWidth(), hostW) << "pixel scale " << host.getPixelScale();
    EXPECT_LE (maxChannelDifference (frame, painted, { 1, 1, hostW - 2, hostH - 2 }), 8);
    EXPECT_GT (low.renders.load(), 0);
    EXPECT_FLOAT_EQ (high.lastScale.load(), 1.0f);

    // While GL draws, the framework's paint draws no background at all.
    EXPECT_EQ (UiTest::render (host).getPixelAt (5, 5).getAlpha(), 0);
}

TEST (OpenGLComponent, WithGLOffBackgroundsAndWidgetsStillDraw)
{
    // The "GLEnabled" setting off: enableOpenGL is never called.
    ProbeHost host;
    RecordingSub sub (host.getContext(), bar (juce::Colour (0xff00b0ec), { 10, 50, 100, 12 }));
    host.addAndMakeVisible (sub);
    sub.setBounds (host.getLocalBounds());
    host.addSubComponent (&sub);
    FXClickButton button (nullptr, BinaryDataCommon::temp_binary_data_503, BinaryDataCommon::temp_binary_data_503Size, false);
    host.addAndMakeVisible (button);
    button.setBounds (90, 4, 26, 26);

    const auto img = UiTest::render (host);
    EXPECT_EQ (img.getPixelAt (5, 5).getARGB(), 0xffd02020u) << "host background";
    EXPECT_EQ (img.getPixelAt (5, 75).getARGB(), 0xff2020d0u);
    EXPECT_EQ (img.getPixelAt (60, 55).getARGB(), 0xff00b0ecu) << "sub-component background";
    EXPECT_NE (img.getPixelAt (103, 17).getARGB(), 0xff20d020u) << "the widget over the background";
    EXPECT_FALSE (sub.isGLInitialised());
    EXPECT_EQ (sub.renders.load(), 0);

    // Without an alternate image the alternate choice paints nothing.
    host.useExImage (true);
    EXPECT_EQ (UiTest::render (host).getPixelAt (5, 5).getAlpha(), 0);
}

TEST (OpenGLComponent, OverlayOfAnEmptySizeDrawsNothing)
{
    ProbeHost host;
    SKIP_WITHOUT_GL (host);
    for (const auto size : { juce::Point<int> (0, hostH), juce::Point<int> (hostW, 0) })
    {
        const auto frame = host.probeFrame ([&host, size]
        {
            glClearColor (0.0f, 1.0f, 1.0f, 1.0f);
            glClear (GL_COLOR_BUFFER_BIT);
            host.overlayTexture (size, false);
        });
        ASSERT_TRUE (frame.isValid());
        EXPECT_EQ (frame.getPixelAt (hostW / 4, hostH / 4).getARGB(), 0xff00ffffu) << size.toString();
    }
    // The full size lays the background upright (red quadrant top left).
    const auto full = host.probeFrame ([&host] { host.overlayTexture (host.getPixelSize(), false); });
    EXPECT_EQ (full.getPixelAt (hostW / 4, hostH / 4).getARGB(), 0xffd02020u);
    EXPECT_EQ (full.getPixelAt (hostW / 4, 3 * hostH / 4).getARGB(), 0xff2020d0u);
}

TEST (OpenGLComponent, EnableTwiceAttachesOnceAndClosingReleasesTextures)
{
    ProbeHost host;
    RecordingSub sub (host.getContext(), bar (juce::Colours::white, { 0, 0, 4, 4 }));
    host.addAndMakeVisible (sub);
    sub.setBounds (host.getLocalBounds());
    host.addSubComponent (&sub);
    DetachFirst detach { host };
    SKIP_WITHOUT_GL (host);

    host.enableOpenGL();
    UiTest::pumpMessages (100);
    EXPECT_EQ (host.created.load(), 1);
    EXPECT_NE (host.bgTexture_.texture.textureId, 0u);
    EXPECT_NE (sub.bgTexture_.texture.textureId, 0u);

    host.disableOpenGL();
    EXPECT_TRUE (host.waitForContextClosed (3000));
    EXPECT_FALSE (host.isGLEnabled());
    EXPECT_FALSE (sub.isGLInitialised());
    EXPECT_EQ (host.bgTexture_.texture.textureId, 0u);
    EXPECT_EQ (sub.bgTexture_.texture.textureId, 0u);
    EXPECT_EQ (sub.bgTexture_.texture.textureWidth, 0);
    EXPECT_FALSE (host.bgTexture_.texture.pixels.empty()) << "pixel blocks stay for the next context";

    EXPECT_EQ (UiTest::render (host).getPixelAt (2, 2).getARGB(), 0xffffffffu) << "2-D painting is back";

    // Disabling again, with no context attached, only clears the flags.
    host.disableOpenGL();

    // Enabling again uploads from the kept pixel blocks.
    host.enableOpenGL();
    ASSERT_TRUE (UiTest::pumpUntil ([&] { return host.created == 2 && host.frames > 0; }, UiTest::glStartTimeoutMs));
    EXPECT_NE (sub.bgTexture_.texture.textureId, 0u);
    EXPECT_EQ (host.readNextFrame().getPixelAt (2, 2).getARGB(), 0xffffffffu);
}

TEST (OpenGLComponent, AlternateImageIsDrawnWhenChosen)
{
    ProbeHost host;
    host.setExImage (bar (juce::Colour (0xff7800ec), { 0, 0, hostW, hostH }));
    host.useExImage (true);
    EXPECT_EQ (UiTest::render (host).getPixelAt (3, 3).getARGB(), 0xff7800ecu);

    SKIP_WITHOUT_GL (host);
    EXPECT_EQ (host.readNextFrame().getPixelAt (hostW / 2, hostH / 2).getARGB(), 0xff7800ecu);
}

TEST (OpenGLComponent, ScaleChangeGivesANewPixelScale)
{
    ProbeHost host;
    RecordingSub sub (host.getContext(), juce::Image());
    host.addSubComponent (&sub);
    DetachFirst detach { host };
    SKIP_WITHOUT_GL (host);
    EXPECT_DOUBLE_EQ (host.getPixelScale(), 1.0);

    auto& desktop = juce::Desktop::getInstance();
    desktop.setGlobalScaleFactor (2.0f);
    const bool rescaled = UiTest::pumpUntil ([&] { return host.getPixelScale() == 2.0 && sub.lastScale.load() == 2.0f; },
                                             5000);
    // The window keeps its physical size, so the component's own size may
    // change with the scale: the pixel size follows both.
    const auto size = host.getPixelSize();
    const juce::Point<int> expected (2 * host.getWidth(), 2 * host.getHeight());
    desktop.setGlobalScaleFactor (1.0f);
    ASSERT_TRUE (rescaled) << "pixel scale stayed " << host.getPixelScale();
    EXPECT_EQ (size, expected);
}

TEST (OpenGLComponent, RepeatedCreateAndDestroyIsClean)
{
    if (! UiTest::hasDisplay())
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    for (int i = 0; i < 50; ++i)
    {
        ProbeHost host;
        RecordingSub sub (host.getContext(), bar (juce::Colours::white, { 0, 0, 8, 8 }));
        host.addSubComponent (&sub);
        host.addAndMakeVisible (sub);
        DetachFirst detach { host };
        if (! bringUp (host))
            FAIL() << "no OpenGL context came up (Mesa/GLX missing?)";
    }
}

TEST (OpenGLComponent, DetachBeforeTheFirstFrameEndsLeavesNoSurfaceBehind)
{
    // The first frame waits for the message thread to paint the child
    // widgets; a detach meanwhile ends it early. Left current on the render
    // thread, the context would be closed and destroyed from the message
    // thread while still bound there, and Mesa would keep it, with the
    // window's drawing surfaces, for good once the render thread ends. The
    // leak check of the sanitized run (make test) sees that.
    if (! UiTest::hasDisplay())
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    setenv ("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    ProbeHost host;
    host.addToDesktop (0);
    host.setVisible (true);
    host.enableOpenGL();
    host.repaint();
    // No message is handled from here on, so the first frame cannot end.
    for (int waited = 0; host.created == 0 && waited < 8000; ++waited)
        juce::Thread::sleep (1);
    if (host.created == 0)
        FAIL() << "no OpenGL context came up (Mesa/GLX missing?)";
    host.disableOpenGL();
    EXPECT_EQ (host.frames.load(), 0) << "the first frame ended before the detach";
    EXPECT_TRUE (host.waitForContextClosed (0));
}
