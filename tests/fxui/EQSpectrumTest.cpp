// The main equaliser's spectrum drawn with OpenGL (Mesa's software renderer
// under Xvfb): where levels land, what an idle or silent spectrum draws, a
// shader that does not build, and real sines through the equaliser.
#include "EQViewFixture.h"

#include "foundation/XRDParametersEnum.h"

#include <thread>

using namespace eq_view_test;

namespace
{
// Levels are measured by reading frames back from GL and comparing them, column by column, with a
// reference frame taken while the spectrum is idle. The first tests publish made-up levels
// straight into the view, and the last runs sines through the equaliser from a second thread. GL
// has to be up before any frame is read, and the reference has to come before the spectrum is
// shown.
constexpr int areaX = 129, areaY = 48, areaW = 1002, areaH = 187;

// The channel differences are summed, so a rounding error of 2 in each of the three channels (6 in
// all) still counts as equal.
bool differs (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue()) > 6;
}

/** Per column of the spectrum area, the top row where the frame differs
    from the reference (areaY + areaH when it does not). */
std::vector<int> topRows (const juce::Image& frame, const juce::Image& reference)
{
    std::vector<int> tops ((size_t) areaW, areaY + areaH);
    // The scan starts four rows above the area, so a spectrum overshooting its top edge gives row
    // 44 instead of 48 and fails the tolerance of 2.
    for (int x = 0; x < areaW; ++x)
        for (int y = areaY - 4; y < areaY + areaH; ++y)
            if (differs (frame.getPixelAt (areaX + x, y), reference.getPixelAt (areaX + x, y)))
            {
                tops[(size_t) x] = y;
                break;
            }
    return tops;
}

/** The EQ view idle, not watching (its equaliser off), GL on. */
struct SpectrumFixture : EQViewFixture
{
    SpectrumFixture()
    {
        hostSets (FX_EQ_Toggle, 0.0f);
        poll();
    }

    /** Both frames' top rows at amplitude a, drawn. */
    void showLevel (float a)
    {
        // Input and output get the same level, so both curves share one top row. Publishing comes
        // before the idle flag is cleared, so that no pass in between draws older frames.
        auto& v = view();
        for (int i = 0; i < v.pointCount; ++i)
            v.inputFrame[(size_t) i].y = v.outputFrame[(size_t) i].y = a;
        v.publishFrames();
        v.spectrumIdle = false;
    }

    juce::Image idleFrame()
    {
        view().spectrumIdle = true;
        return page->readNextFrame();
    }
};

/** Feeds sines through the equaliser on a thread of its own, in blocks of
    512 at about the real-time rate, until destroyed. */
class SineFeed
{
public:
    // The sines are captured by copy because the thread outlives the constructor's argument; eq is
    // held by reference and must outlive the feed.
    SineFeed (ZnEQV1& eq, std::vector<std::pair<double, float>> sines)
        : thread ([this, &eq, sines]
                  {
                      juce::AudioBuffer<float> buffer (2, 512);
                      double t = 0.0;
                      while (! stop.load())
                      {
                          // t runs on across blocks, which keeps the sines' phase continuous at
                          // each block's edge.
                          for (int i = 0; i < 512; ++i, t += 1.0 / 44100.0)
                          {
                              float v = 0.0f;
                              for (const auto& [hz, amp] : sines)
                                  v += amp * (float) std::sin (juce::MathConstants<double>::twoPi * hz * t);
                              buffer.setSample (0, i, v);
                              buffer.setSample (1, i, v);
                          }
                          juce::dsp::AudioBlock<float> block (buffer);
                          juce::dsp::ProcessContextReplacing<float> context (block);
                          eq.process (context);
                          std::this_thread::sleep_for (std::chrono::milliseconds (10));
                      }
                  })
    {
    }
    ~SineFeed()
    {
        stop = true;
        thread.join();
    }

private:
    // Declared before the thread: members are initialised in this order, and the thread reads the
    // flag as soon as it starts.
    std::atomic<bool> stop { false };
    std::thread thread;
};

// Three decades from 20 Hz span the width: 1000 Hz gives log10 (50) / 3 * 1002, about column 567.
float columnOf (double hz) { return (float) (std::log10 (hz / 20.0) / 3.0 * areaW); }
} // namespace

TEST (EQSpectrum, LevelsLandBetweenMinusNinetyAtTheBottomAndZeroAtTheTop)
{
    SKIP_WITHOUT_DISPLAY();
    SpectrumFixture f;
    ASSERT_TRUE (f.page->bringUpGL());
    ASSERT_TRUE (f.view().programReady.load());
    const auto reference = f.idleFrame();
    ASSERT_EQ (reference.getWidth(), 1248);

    struct Case { const char* name; float amplitude; int top; };   // top -1: nothing drawn
    // Amplitude 2048 stands for 0 dB, so 2.048 is -60 dB, 30 of the 90 dB above the bottom: 187 /
    // 3 rounds to 62 rows, which puts the top at row 173.
    const Case cases[] = {
        { "0 dB: the top edge", 2048.0f, areaY },
        { "-60 dB: a third of the height", 2.048f, areaY + areaH - (int) std::lround (areaH / 3.0) },
        { "the floor: nothing", std::pow (10.0f, -4.5f), -1 },
        { "zero: nothing, clamped", 0.0f, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        f.showLevel (c.amplitude);
        const auto tops = topRows (f.page->readNextFrame(), reference);
        EXPECT_EQ (f.page->minAlpha.load(), 255) << "the translucent spectrum leaves the frame opaque";
        for (int x : { 10, 500, 990 })
        {
            if (c.top < 0)
                EXPECT_EQ (tops[(size_t) x], areaY + areaH) << x;
            else
                EXPECT_NEAR (tops[(size_t) x], c.top, 2) << x;
        }
    }

    // Idle: nothing, whatever the frames hold.
    f.showLevel (2048.0f);
    // The frames still hold the full level here, so only the idle flag can blank the spectrum.
    const auto idle = topRows (f.idleFrame(), reference);
    EXPECT_EQ (idle[500], areaY + areaH);
}

TEST (EQSpectrum, AShaderThatDoesNotBuildLeavesTheSpectrumBlankAndTheCurveEditorWorking)
{
    SKIP_WITHOUT_DISPLAY();
    // The shader source is static and shared with later tests, so it is put back at the end, after
    // the inner scope has destroyed the page and its GL context.
    const auto saved = EQGLCore::fragmentShader_;
    EQGLCore::fragmentShader_ = "void main() { this is not a shader }";
    {
        SpectrumFixture f;
        ASSERT_TRUE (f.page->bringUpGL());
        EXPECT_FALSE (f.view().programReady.load());
        const auto reference = f.idleFrame();
        f.showLevel (2048.0f);
        EXPECT_EQ (topRows (f.page->readNextFrame(), reference)[500], areaY + areaH);

        const auto activated = [&f]
        {
            int n = 0;
            for (int b = 0; b < 8; ++b)
                n += f.band (b).activated ? 1 : 0;
            return n;
        };
        const int before = activated();
        // With all eight bands activated, the double click could not raise the count.
        ASSERT_LT (before, 8);
        f.doubleClick (f.curve(), { 400, 60 });
        EXPECT_EQ (activated(), before + 1);
        EXPECT_GE (f.curve().selectedBand, 0);
    }
    EQGLCore::fragmentShader_ = saved;
}

TEST (EQSpectrum, ASineThroughTheEqualiserPeaksAtItsFrequency)
{
    SKIP_WITHOUT_DISPLAY();
    EQViewFixture f;
    f.switchEverythingOn();
    ASSERT_TRUE (f.view().isWatching());
    ASSERT_TRUE (f.page->bringUpGL());
    // The reference is taken after everything is switched on, so the controls' changed look does
    // not count as spectrum.
    f.view().spectrumIdle = true;
    const auto reference = f.page->readNextFrame();
    f.view().spectrumIdle = false;

    {
        // The scope joins this feed's thread before the next one starts, so two threads never
        // process the same equaliser at once.
        SineFeed feed (f.eq(), { { 1000.0, 0.5f } });
        UiTest::pumpMessages (2500);
        const auto tops = topRows (f.page->readNextFrame(), reference);
        const auto peak = std::min_element (tops.begin(), tops.end()) - tops.begin();
        EXPECT_NEAR ((double) peak, columnOf (1000.0), 5.0) << "x = " << areaX + peak;
        EXPECT_LT (tops[(size_t) peak], areaY + areaH / 2);
    }

    // Two sines 20 dB apart, both on bin centres: their peaks lie 20/90 of
    // the height apart once the smoothing has settled.
    const double bin = 44100.0 / 2048.0, f1 = 46 * bin, f2 = 140 * bin;
    SineFeed feed (f.eq(), { { f1, 0.4f }, { f2, 0.04f } });
    UiTest::pumpMessages (4000);
    const auto tops = topRows (f.page->readNextFrame(), reference);
    const auto peakNear = [&tops] (float column)
    {
        int best = areaY + areaH;
        for (int x = (int) column - 6; x <= (int) column + 6; ++x)
            best = std::min (best, tops[(size_t) x]);
        return best;
    };
    const int top1 = peakNear (columnOf (f1)), top2 = peakNear (columnOf (f2));
    // Rows grow downwards, so the quieter sine has the larger row: 20 / 90 * 187 is about 42 rows.
    EXPECT_NEAR (top2 - top1, 20.0 / 90.0 * areaH, 3.0) << top1 << " " << top2;
}
