#pragma once

#include "dsp/EQHistoryData.h"
#include "fxui/SpectrumHandOver.h"

#include <juce_opengl/juce_opengl.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

/** The live spectra behind an equaliser's curves, drawn with OpenGL: the
    equaliser's input and output spectra as translucent areas with brighter
    outlines, 20 Hz to 20 kHz on a log10 axis across the spectrum area,
    -90 dB on its bottom edge to 0 dB on its top edge.

    The view fills inputFrame and outputFrame on the message thread (top
    rows: the first pointCount amplitudes) and then calls publishFrames(),
    which copies both under a brief lock; renderGL copies the published
    frames under the same lock into buffers of its own, so that a pass
    never reads a half-written frame. The idle flag, set and cleared by the
    view, stops the drawing.

    initGL, renderGL and releaseGL run on the host's render thread with the
    context current. A shader that fails to build leaves the spectrum
    blank; nothing else depends on it. */
class EQGLCore
{
public:
    /** spectrumArea inside a host of hostBounds (pixels); fftLength: the
        analysis length, which divides the amplitudes. */
    EQGLCore (const juce::Rectangle<int>& spectrumArea, const juce::Rectangle<int>& hostBounds, int fftLength);
    virtual ~EQGLCore() = default;

    /** Builds the program and the buffers for the current context. */
    void initGL (juce::OpenGLContext& context);
    /** Draws the published frames, nothing while idle or without a program. */
    void renderGL (juce::OpenGLContext& context, float pixelScale);
    /** Deletes the program and buffers (owner context current). */
    void releaseGL();

    /** Message thread: hands the frames to the render thread. */
    void publishFrames();
    /** Message thread: the top rows of both frames at the floor amplitude,
        published, and the idle flag set. */
    void clearToFloor();

    /** The amplitude of the floor level: 10^(floor / 20), 0 at -100 dB or below. */
    float floorAmplitude() const noexcept;
    /** The number of fill indices, 6 per segment. */
    size_t fillIndexCount() const noexcept { return fillIndices_.size(); }

    const juce::Rectangle<int> spectrumArea;
    const juce::Rectangle<int> hostBounds;
    const int pointCount;
    const int fftLength;
    float spectrumFloor = -90.0f;
    /** Message thread writes, render thread reads. */
    std::atomic<bool> spectrumIdle { false };
    /** True once a program linked for the current context. */
    std::atomic<bool> programReady { false };
    /** Vertices 0..n-1 the top row, n..2n-1 the floor row. Message thread. */
    std::vector<EQHistoryData> inputFrame, outputFrame;

    /** The shader sources; tests may replace them before a context is made. */
    static juce::String vertexShader_;
    static juce::String fragmentShader_;

private:
    using Vertex = SpectrumHandOver::Vertex;
    void drawFrame (const std::vector<Vertex>& frame, const std::array<float, 4>& fill, const std::array<float, 4>& outline);

    std::vector<juce::uint32> fillIndices_;
    std::array<float, 2> xRange_, yRange_;
    int fragBottom_, fragTop_;

    SpectrumHandOver handOver_;
    std::vector<Vertex> renderInput_, renderOutput_;          // render thread only

    juce::OpenGLContext* glContext_ = nullptr;
    std::unique_ptr<juce::OpenGLShaderProgram> program_;
    GLint amplitudeAttribute_ = -1, frequencyAttribute_ = -1;
    GLint sourceColour_ = -1, xRange_u = -1, yRange_u = -1, freqRange_u = -1, fftLength_u = -1, fragYRange_u = -1;
    GLuint vertexBuffer_ = 0, indexBuffer_ = 0;
};
