/*
 * Turns three rows of decibel values into OpenGL geometry and draws them over the background. The
 * constructor works out horizontal positions, vertical ranges and triangle indices once, so a
 * frame replaces nothing but amplitudes. Values enter through history_, are copied by the render
 * pass into taken_ and then into the vertex arrays, which drawFilled and drawLine upload through
 * one shared vertex buffer. Drawing needs a successful buildProgram and a false cleared_;
 * releaseProgram undoes buildProgram and also runs at its start.
 */
#include "fxui/WaveUIGL.h"

#include "fxui/GLProgramSupport.h"

#include <algorithm>

using namespace juce::gl;

// Maps amplitude linearly onto yRange: 0 dB gives factor 1 and the top, -30 dB gives 0.5 and the
// middle, -60 dB gives 0 and the bottom. Nothing is clamped, so floorDb (-61) lands just below the
// bottom edge.
juce::String WaveUIGL::vertexShader_ = R"(
attribute float amplitude;
attribute float pointX;
uniform vec2 yRange;
uniform vec4 sourceColour;
varying vec4 destinationColour;
void main()
{
    destinationColour = sourceColour;
    gl_Position = vec4 (pointX, yRange.x + (amplitude / 60.0 + 1.0) * (yRange.y - yRange.x), 0.0, 1.0);
}
)";

// Drops fragments at or below the area's bottom edge, measured in window pixels from below. This
// hides outlines resting at -61 dB and the strip of fill under -60 dB.
juce::String WaveUIGL::fragmentShader_ = R"(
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
constexpr std::array<float, 4> gainReductionColour { 0.93333f, 0.0f, 0.22353f, 0.75f };
}

// The point count is 662 / 2 = 331. It must stay declared before history_ in the class, because
// history_ is sized from it and members initialise in declaration order.
WaveUIGL::WaveUIGL (juce::OpenGLContext& context, juce::Image background, const juce::Rectangle<int>& view)
    : GLSubComponent (context, std::move (background)),
      historyPointCount ((int) ((float) waveArea_.getWidth() / pointSpacing)),
      history_ (3, (size_t) historyPointCount, floorDb)
{
    setName ("WaveUIGL");
    const int n = historyPointCount;
    const float w = (float) view.getWidth(), h = (float) view.getHeight();
    const auto& a = waveArea_;
    // Bottom and top edge in normalised device coordinates, where y grows upwards. In a view 300
    // high, the edges at 235 and 48 become about -0.567 and 0.68.
    yRange_ = { 1.0f - 2.0f * (float) a.getBottom() / h, 1.0f - 2.0f * (float) a.getY() / h };
    // The same edges as pixel rows counted from the bottom, before scaling: 64 and 251 in a view
    // 300 high.
    fragYRange_ = { view.getHeight() - a.getBottom() - 1, view.getHeight() - a.getY() - 1 };

    // Two pixels in normalised units, since the full width w spans 2. The loop walks from the
    // newest point at the right edge (x = 978) back to the oldest at 318.
    const float step = 2.0f * pointSpacing / w;
    std::vector<float> xs ((size_t) n);
    float x = 2.0f * (float) a.getRight() / w - 1.0f;
    for (int i = n - 1; i >= 0; --i, x -= step)
        xs[(size_t) i] = x;

    history_.fill (gainReductionRow, 0.0f);
    renderGR_.resize ((size_t) n);
    renderInput_.resize ((size_t) (2 * n));
    // Entries 0 to n - 1 are the curve, n to 2n - 1 the floor line at the same x positions. Render
    // passes leave the floor half untouched.
    for (int i = 0; i < n; ++i)
    {
        renderGR_[(size_t) i] = { 0.0f, xs[(size_t) i] };
        renderInput_[(size_t) i] = renderInput_[(size_t) (n + i)] = { floorDb, xs[(size_t) i] };
    }
    renderOutput_ = renderInput_;
    // Sizes taken_ here, so render passes copy into existing storage.
    history_.take (taken_);

    // Two triangles join points i - 1 and i to the floor points below them. With n = 331, i = 1
    // gives 0, 1, 331 and 331, 332, 1.
    for (int i = 1; i < n; ++i)
        for (int k : { i - 1, i, n + i - 1, n + i - 1, n + i, i })
            indices_.push_back ((juce::uint32) k);
}

WaveUIGL::~WaveUIGL()
{
    // The host detaches its context (and so leaves this view) before it
    // destroys its views; only the CPU side remains here.
    program_.reset();
}

void WaveUIGL::scrollHistories (float gr, float in, float out)
{
    // The order must match the Row enum, as pushAll pairs values with rows by index.
    const float values[] = { gr, in, out };
    history_.pushAll (values);
}

void WaveUIGL::clearHistories()
{
    history_.fill (gainReductionRow, 0.0f);
    history_.fill (inputRow, floorDb);
    history_.fill (outputRow, floorDb);
    cleared_ = true;
}

std::array<float, 3> WaveUIGL::newestValues() const
{
    return { history_.newest (gainReductionRow), history_.newest (inputRow), history_.newest (outputRow) };
}

void WaveUIGL::releaseProgram()
{
    programReady_ = false;
    // Deleting the buffers needs the context, so glContext_ is reset last.
    GLProgramSupport::deleteBuffers (glContext_, { &vertexBuffer_, &indexBuffer_ });
    program_.reset();
    amplitude_ = pointX_ = sourceColour_ = yRange_u = fragYRange_u = -1;
    glContext_ = nullptr;
}

void WaveUIGL::buildProgram (juce::OpenGLContext& context)
{
    releaseProgram();
    glContext_ = &context;
    auto program = GLProgramSupport::build (context, vertexShader_, fragmentShader_, "history");
    if (program == nullptr)
        return;
    program->use();
    const auto id = program->getProgramID();
    amplitude_ = context.extensions.glGetAttribLocation (id, "amplitude");
    pointX_ = context.extensions.glGetAttribLocation (id, "pointX");
    sourceColour_ = context.extensions.glGetUniformLocation (id, "sourceColour");
    yRange_u = context.extensions.glGetUniformLocation (id, "yRange");
    fragYRange_u = context.extensions.glGetUniformLocation (id, "fragYRange");
    // A missing attribute leaves program_ null and nothing is drawn. Missing uniforms are not
    // checked for, as OpenGL ignores writes to location -1.
    if (amplitude_ < 0 || pointX_ < 0)
        return;
    context.extensions.glGenBuffers (1, &vertexBuffer_);
    context.extensions.glGenBuffers (1, &indexBuffer_);
    program_ = std::move (program);
    programReady_ = true;
}

void WaveUIGL::openGLContextClosing()
{
    GLSubComponent::openGLContextClosing();
    releaseProgram();
}

void WaveUIGL::renderOverBackground (float scale)
{
    if (cleared_.load() || program_ == nullptr || ! programReady_.load())
        return;
    history_.take (taken_);
    // Only amplitudes change per frame; pointX keeps the constructor's values.
    for (size_t i = 0; i < (size_t) historyPointCount; ++i)
    {
        renderGR_[i].amplitude = taken_[gainReductionRow][i];
        renderInput_[i].amplitude = taken_[inputRow][i];
        renderOutput_[i].amplitude = taken_[outputRow][i];
    }
    glEnable (GL_MULTISAMPLE);
    glEnable (GL_BLEND);
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The window's alpha stays opaque, or what lies under it shows through.
    glColorMask (GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    program_->use();
    auto& ext = glContext_->extensions;
    ext.glUniform2f (yRange_u, yRange_[0], yRange_[1]);
    // The shader compares against physical pixels, hence the scale: row 64 becomes 128 at scale 2.
    ext.glUniform2f (fragYRange_u, (float) fragYRange_[0] * scale, (float) fragYRange_[1] * scale);

    // Later draws land on top: input, then output, then gain reduction.
    drawFilled (renderInput_, inputFill);
    drawLine (renderInput_.data(), inputOutline, 1.0f);
    drawFilled (renderOutput_, outputFill);
    drawLine (renderOutput_.data(), outputOutline, 2.0f);
    drawLine (renderGR_.data(), gainReductionColour, 2.0f);

    glColorMask (GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glLineWidth (1.0f);
    ext.glBindBuffer (GL_ARRAY_BUFFER, 0);
    ext.glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, 0);
}

void WaveUIGL::drawFilled (const std::vector<CPVertex>& vertices, const std::array<float, 4>& colour)
{
    auto& ext = glContext_->extensions;
    ext.glUniform4f (sourceColour_, colour[0], colour[1], colour[2], colour[3]);
    ext.glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer_);
    // The vertex buffer is shared by all the draws, so each one uploads its own data again.
    ext.glBufferData (GL_ARRAY_BUFFER, (GLsizeiptr) (vertices.size() * sizeof (CPVertex)), vertices.data(), GL_STREAM_DRAW);
    ext.glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    ext.glBufferData (GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr) (indices_.size() * sizeof (juce::uint32)), indices_.data(),
                      GL_STREAM_DRAW);
    GLProgramSupport::enableFloatPair (*glContext_, amplitude_, pointX_);
    // Six indices a column: its two triangles between curve and floor.
    glDrawElements (GL_TRIANGLES, (GLsizei) indices_.size(), GL_UNSIGNED_INT, nullptr);
    GLProgramSupport::disableFloatPair (*glContext_, amplitude_, pointX_);
}

// Draws the first historyPointCount vertices without indices, so an area's array yields its curve
// and not its floor.
void WaveUIGL::drawLine (const CPVertex* vertices, const std::array<float, 4>& colour, float width)
{
    auto& ext = glContext_->extensions;
    ext.glUniform4f (sourceColour_, colour[0], colour[1], colour[2], colour[3]);
    ext.glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer_);
    ext.glBufferData (GL_ARRAY_BUFFER, (GLsizeiptr) ((size_t) historyPointCount * sizeof (CPVertex)), vertices,
                      GL_STREAM_DRAW);
    GLProgramSupport::enableFloatPair (*glContext_, amplitude_, pointX_);
    glLineWidth (width);
    glDrawArrays (GL_LINE_STRIP, 0, historyPointCount);
    GLProgramSupport::disableFloatPair (*glContext_, amplitude_, pointX_);
}
