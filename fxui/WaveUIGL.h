#pragma once

#include "fxui/RingHandOver.h"
#include "ui/GLSubComponent.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

/** The compressor's three scrolling histories, drawn with OpenGL inside
    the history area of its view: input and output levels as translucent
    areas with outlines, the gain reduction as a red line. 0 dB is the
    area's top edge, -60 dB its bottom edge; the newest point is at the
    right edge and older points lie 2 pixels apart to its left.

    The owner (the compressor view) scrolls and clears the histories on
    the message thread; each render pass copies all three under a brief
    lock before it draws, so a frame never shows a half-shifted history.
    While the cleared flag is set nothing is drawn. A shader that fails to
    build leaves the area blank.

    buildProgram, renderOverBackground and openGLContextClosing run on the
    host's render thread with the context current; everything else on the
    message thread. */
class WaveUIGL : public GLSubComponent
{
public:
    struct CPVertex
    {
        float amplitude;   // dB
        float pointX;      // normalised device x
    };

    static inline const juce::Rectangle<int> waveArea_ { 316, 48, 662, 187 };
    static constexpr float floorDb = -61.0f;
    static constexpr float pointSpacing = 2.0f;

    /** viewBounds: the view's rectangle (the effects page area), which
        fixes the normalised geometry. */
    WaveUIGL (juce::OpenGLContext& context, juce::Image background, const juce::Rectangle<int>& viewBounds);
    ~WaveUIGL() override;

    /** Message thread: every history moves one point left and takes its
        new value at the right edge. */
    void scrollHistories (float gainReductionDb, float inputDb, float outputDb);
    /** Message thread: gain reduction 0 dB, input and output at the floor,
        and the cleared flag set. */
    void clearHistories();
    /** Message thread: lets the next frames draw. */
    void setCleared (bool cleared) noexcept { cleared_ = cleared; }
    bool isCleared() const noexcept { return cleared_.load(); }

    /** The newest values of the three histories (gain reduction, input,
        output), as the next frame would draw them. Any thread. */
    std::array<float, 3> newestValues() const;

    /** Render thread: (re)builds the history program for context. */
    void buildProgram (juce::OpenGLContext& context);
    void renderOverBackground (float pixelScale) override;
    void openGLContextClosing() override;

    /** True once the program linked for the current context. Any thread. */
    bool hasProgram() const noexcept { return programReady_.load(); }

    const int historyPointCount;

    static juce::String vertexShader_;
    static juce::String fragmentShader_;

private:
    void releaseProgram();
    void drawFilled (const std::vector<CPVertex>& vertices, const std::array<float, 4>& colour);
    void drawLine (const CPVertex* vertices, const std::array<float, 4>& colour, float width);

    std::array<float, 2> yRange_;
    std::array<int, 2> fragYRange_;
    std::vector<juce::uint32> indices_;

    enum Row { gainReductionRow = 0, inputRow = 1, outputRow = 2 };
    RingHandOver history_;                                          // amplitudes, one row per history
    std::vector<std::vector<float>> taken_;                         // render thread only
    std::vector<CPVertex> renderGR_, renderInput_, renderOutput_;   // render thread only
    std::atomic<bool> cleared_ { true };

    juce::OpenGLContext* glContext_ = nullptr;
    std::unique_ptr<juce::OpenGLShaderProgram> program_;
    std::atomic<bool> programReady_ { false };
    GLint amplitude_ = -1, pointX_ = -1, sourceColour_ = -1, yRange_u = -1, fragYRange_u = -1;
    GLuint vertexBuffer_ = 0, indexBuffer_ = 0;

    JUCE_DECLARE_NON_COPYABLE (WaveUIGL)
};
