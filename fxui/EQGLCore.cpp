/*
 * Draws two published spectra as OpenGL triangles and lines. The constructor works out once what
 * depends only on the geometry: the fill's index list, the frequency of each column, and the
 * area's edges in clip and window coordinates. Amplitudes stay linear on the CPU side; the vertex
 * shader converts them to decibels and places them. A render pass copies the latest published
 * frames, sets the uniforms, then draws input and output, each as a fill with its top row traced
 * over it.
 */
#include "fxui/EQGLCore.h"

#include "dsp/EQParamsRange.h"
#include "fxui/GLProgramSupport.h"
#include "foundation/ZnTrace.h"

#include <algorithm>
#include <cmath>

using namespace juce::gl;

// An amplitude equal to fftLength is 0 dB and lies on the top edge; -45 dB lies halfway up. The
// clamp keeps a zero amplitude out of the logarithm: it comes out at -600 dB, far below the bottom
// edge.
juce::String EQGLCore::vertexShader_ = R"(
attribute float frequency;
attribute float amplitude;
uniform float fftLength;
uniform vec2 xRange;
uniform vec2 yRange;
uniform vec2 freqInLog10Range;
uniform vec4 sourceColour;
varying vec4 destinationColour;
void main()
{
    destinationColour = sourceColour;
    float level = log2 (max (amplitude / fftLength, 1.0e-30)) / log2 (10.0) * 20.0;
    float y = yRange.x + ((level + 90.0) / 90.0) * (yRange.y - yRange.x);
    float x = xRange.x + (xRange.y - xRange.x) * (frequency - freqInLog10Range.x) / (freqInLog10Range.y - freqInLog10Range.x);
    gl_Position = vec4 (x, y, 0.0, 1.0);
}
)";

// Levels under -90 dB land below the area, so the fill is cut off here. With an fftLength of 4096,
// for example, the floor row's -90 dB drops to about -162 dB after the division.
juce::String EQGLCore::fragmentShader_ = R"(
varying vec4 destinationColour;
uniform vec2 fragYRange;
void main()
{
    if (gl_FragCoord.y <= fragYRange.x)
        discard;
    gl_FragColor = destinationColour;
}
)";

namespace
{
using GLProgramSupport::inputFill, GLProgramSupport::inputOutline, GLProgramSupport::outputFill,
    GLProgramSupport::outputOutline;
}

EQGLCore::EQGLCore (const juce::Rectangle<int>& area, const juce::Rectangle<int>& host, int fft)
    : spectrumArea (area), hostBounds (host), pointCount ((int) (area.getWidth() * 0.5)), fftLength (fft),
      handOver_ ((size_t) (2 * pointCount))
{
    const int n = pointCount;
    // Two triangles join columns i - 1 and i. With n = 4 and i = 1 the indices are 0, 1, 4 and 4,
    // 5, 1, where 4 and 5 are floor vertices.
    for (int i = 1; i < n; ++i)
        for (int k : { i - 1, i, n + i - 1, n + i - 1, n + i, i })
            fillIndices_.push_back ((juce::uint32) k);

    const float floor = floorAmplitude();
    inputFrame.resize ((size_t) (2 * n));
    const float lo = EQParamsRange::minFreqInLog10, hi = EQParamsRange::maxFreqInLog10;
    for (int i = 0; i < n; ++i)
    {
        // Even steps in log10 from the lowest to the highest frequency; jmax avoids dividing by
        // zero when there is a single point.
        const float f = lo + (float) i * (hi - lo) / (float) juce::jmax (1, n - 1);
        inputFrame[(size_t) i] = { f, floor };
        inputFrame[(size_t) (n + i)] = { f, floor };
    }
    outputFrame = inputFrame;

    const float w = (float) host.getWidth(), h = (float) host.getHeight();
    xRange_ = { 2.0f * (float) area.getX() / w - 1.0f, 2.0f * (float) area.getRight() / w - 1.0f };
    // Clip space runs from -1 to 1 with y upwards, so the rows are flipped: in a host 100 high, a
    // bottom edge at row 90 becomes -0.8.
    yRange_ = { 1.0f - 2.0f * (float) area.getBottom() / h, 1.0f - 2.0f * (float) area.getY() / h };
    // Window rows count from the bottom as well. With the same numbers this is 9, one row under
    // the area's edge, so the edge itself is kept.
    fragBottom_ = host.getHeight() - area.getBottom() - 1;
    fragTop_ = host.getHeight() - area.getY() - 1;
    publishFrames();
}

float EQGLCore::floorAmplitude() const noexcept
{
    return spectrumFloor > -100.0f ? std::pow (10.0f, spectrumFloor * 0.05f) : 0.0f;
}

void EQGLCore::publishFrames()
{
    handOver_.publish (inputFrame, outputFrame);
}

void EQGLCore::clearToFloor()
{
    const float floor = floorAmplitude();
    for (auto* frame : { &inputFrame, &outputFrame })
        for (int i = 0; i < pointCount && i < (int) frame->size(); ++i)
            (*frame)[(size_t) i].y = floor;
    // Published before the flag is set, so that drawing resumes from the floor and not from an old
    // spectrum.
    publishFrames();
    spectrumIdle = true;
}

void EQGLCore::releaseGL()
{
    programReady = false;
    GLProgramSupport::deleteBuffers (glContext_, { &vertexBuffer_, &indexBuffer_ });
    program_.reset();
    amplitudeAttribute_ = frequencyAttribute_ = -1;
    sourceColour_ = xRange_u = yRange_u = freqRange_u = fftLength_u = fragYRange_u = -1;
    glContext_ = nullptr;
}

void EQGLCore::initGL (juce::OpenGLContext& context)
{
    // Starting from the released state lets a repeated call replace the program and buffers.
    releaseGL();
    glContext_ = &context;
    auto program = GLProgramSupport::build (context, vertexShader_, fragmentShader_, "spectrum");
    if (program == nullptr)
        return;
    program->use();
    amplitudeAttribute_ = context.extensions.glGetAttribLocation (program->getProgramID(), "amplitude");
    frequencyAttribute_ = context.extensions.glGetAttribLocation (program->getProgramID(), "frequency");
    const auto uniform = [&] (const char* name) { return context.extensions.glGetUniformLocation (program->getProgramID(), name); };
    sourceColour_ = uniform ("sourceColour");
    xRange_u = uniform ("xRange");
    yRange_u = uniform ("yRange");
    freqRange_u = uniform ("freqInLog10Range");
    fftLength_u = uniform ("fftLength");
    fragYRange_u = uniform ("fragYRange");
    // Both attributes are required. A uniform that was not found stays at -1, which OpenGL ignores
    // when it is set.
    if (amplitudeAttribute_ < 0 || frequencyAttribute_ < 0)
        return;
    context.extensions.glGenBuffers (1, &vertexBuffer_);
    context.extensions.glGenBuffers (1, &indexBuffer_);
    program_ = std::move (program);
    TORVELL_TRACE_LOG ("GLSL: v" + juce::String (juce::OpenGLShaderProgram::getLanguageVersion(), 2));
    programReady = true;
}

void EQGLCore::renderGL (juce::OpenGLContext& context, float scale)
{
    if (spectrumIdle.load() || program_ == nullptr || ! programReady.load())
        return;
    handOver_.take (renderInput_, renderOutput_);
    glEnable (GL_MULTISAMPLE);
    glEnable (GL_BLEND);
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The frame stays opaque: a window whose pixels lose alpha shows what
    // lies under it there, and the translucent spectrum would vanish.
    glColorMask (GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    // The program must be current before the uniforms are set, as glUniform calls act on the
    // program in use.
    program_->use();
    auto& ext = context.extensions;
    ext.glUniform2f (yRange_u, yRange_[0], yRange_[1]);
    ext.glUniform2f (xRange_u, xRange_[0], xRange_[1]);
    ext.glUniform2f (freqRange_u, EQParamsRange::minFreqInLog10, EQParamsRange::maxFreqInLog10);
    ext.glUniform1f (fftLength_u, (float) fftLength);
    // gl_FragCoord counts physical pixels, hence the scale: row 9 becomes 18 at a scale of 2.
    ext.glUniform2f (fragYRange_u, (float) fragBottom_ * scale, (float) fragTop_ * scale);
    drawFrame (renderInput_, inputFill, inputOutline);
    drawFrame (renderOutput_, outputFill, outputOutline);
    // The mask is context state; restoring it lets later drawing write alpha again.
    glColorMask (GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    ext.glBindBuffer (GL_ARRAY_BUFFER, 0);
    ext.glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, 0);
}

void EQGLCore::drawFrame (const std::vector<Vertex>& frame, const std::array<float, 4>& fill, const std::array<float, 4>& outline)
{
    if ((int) frame.size() < 2 * pointCount)
        return;
    auto& ext = glContext_->extensions;
    ext.glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer_);
    ext.glBufferData (GL_ARRAY_BUFFER, (GLsizeiptr) (frame.size() * sizeof (Vertex)), frame.data(), GL_STREAM_DRAW);
    static_assert (sizeof (Vertex) == 2 * sizeof (float), "a vertex is frequency, then amplitude");
    GLProgramSupport::enableFloatPair (*glContext_, frequencyAttribute_, amplitudeAttribute_);

    ext.glUniform4f (sourceColour_, fill[0], fill[1], fill[2], fill[3]);
    ext.glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    ext.glBufferData (GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr) (fillIndices_.size() * sizeof (juce::uint32)),
                      fillIndices_.data(), GL_STREAM_DRAW);
    // With the index buffer bound, the null pointer means offset 0 in that buffer.
    glDrawElements (GL_TRIANGLES, (GLsizei) fillIndices_.size(), GL_UNSIGNED_INT, nullptr);

    ext.glUniform4f (sourceColour_, outline[0], outline[1], outline[2], outline[3]);
    glLineWidth (1.0f);
    // The first pointCount vertices are the top row, so the strip leaves out the floor.
    glDrawArrays (GL_LINE_STRIP, 0, pointCount);

    GLProgramSupport::disableFloatPair (*glContext_, frequencyAttribute_, amplitudeAttribute_);
}
