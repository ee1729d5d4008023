/*
 * Turns pairs of dB levels into radii and draws them as two triangle bands that hang below their
 * centres. push writes into rings_, and the render pass copies them into renderRings_ before it
 * fills the vertex array. Radii and centres are kept in OpenGL's device units, where the page is 2
 * high. Drawing needs a successful buildProgram first, and releaseProgram returns the panel to its
 * unbuilt state.
 */
#include "fxui/DelayPanel.h"

#include "fxui/GLProgramSupport.h"

#include <algorithm>
#include <cmath>

using namespace juce::gl;

// Index 0 lies left of the centre, 50 straight below it and 100 to its right. Only x is scaled by
// height over width, which keeps the arcs circular on a page that isn't square.
juce::String DelayPanel::vertexShader_ = R"(
attribute float radius;
attribute float angleIndex;
uniform vec2 centerPosition;
uniform float heightOverWidth;
void main()
{
    float angle = angleIndex * 3.14159265358 / 100.0;
    gl_Position = vec4 (centerPosition.x - radius * cos (angle) * heightOverWidth, centerPosition.y - radius * sin (angle), 0.0, 1.0);
}
)";

juce::String DelayPanel::fragmentShader_ = R"(
void main()
{
    gl_FragColor = vec4 (0.0, 0.6902, 0.9255, 0.18);
}
)";

DelayPanel::DelayPanel (juce::OpenGLContext& context, juce::Image background, const juce::Rectangle<int>& page)
    : GLSubComponent (context, std::move (background)),
      rings_ (2, (size_t) pointCount, 0.0f)
{
    setName ("DelayPanel");
    const float w = (float) page.getWidth(), h = (float) page.getHeight();
    heightOverWidth_ = h / w;
    leftCentre_ = { (float) leftCentreX * 2.0f / w - 1.0f, 1.0f - (float) centreY * 2.0f / h };
    rightCentre_ = { (float) rightCentreX * 2.0f / w - 1.0f, 1.0f - (float) centreY * 2.0f / h };
    inner_ = innerPixels * 2.0f / h;
    band_ = outerPixels * 2.0f / h - inner_;
    rings_.fill (0, inner_);
    rings_.fill (1, inner_);
    rings_.take (renderRings_);
    vertices_.resize ((size_t) (4 * pointCount));
    const int n = pointCount;
    // Vertices 0..100 are the outer ring and 101..201 the inner one. Step i = 1 gives 0, 1, 101
    // and 101, 102, 1; the 100 steps make 600 indices, which serve both fans.
    for (int i = 1; i < n; ++i)
        for (int k : { i - 1, i, n + i - 1, n + i - 1, n + i, i })
            indices_.push_back ((juce::uint32) k);
}

DelayPanel::~DelayPanel()
{
    program_.reset();
}

// Adds the linear amplitude times band_ to the inner radius. 0 dB reaches 48 + 127 = 175 pixels,
// -6 dB about half the band, and the cap of 1.2 stops louder levels near 200 pixels. NaN fails
// both comparisons and gives the inner radius.
float DelayPanel::radiusOf (float db) const noexcept
{
    if (db < -80.0f)
        return inner_;
    const float a = db > -100.0f ? std::pow (10.0f, db * 0.05f) : 0.0f;
    return inner_ + std::min (a, saturation) * band_;
}

// Leaves idle_ alone, so the radii show only once setIdle (false) has been called.
void DelayPanel::push (float leftDb, float rightDb)
{
    const float radii[] = { radiusOf (leftDb), radiusOf (rightDb) };
    rings_.pushAll (radii);
}

// With the radii at inner_ the two rings of a fan coincide, so a frame already past the idle check
// draws triangles without area.
void DelayPanel::clearFans()
{
    rings_.fill (0, inner_);
    rings_.fill (1, inner_);
    idle_ = true;
}

float DelayPanel::newestRadius (int fan) const
{
    return rings_.newest (fan == 0 ? 0 : 1);
}

void DelayPanel::releaseProgram()
{
    programReady_ = false;
    GLProgramSupport::deleteBuffers (glContext_, { &vertexBuffer_, &indexBuffer_ });
    program_.reset();
    radius_ = angleIndex_ = centre_u = heightOverWidth_u = -1;
    glContext_ = nullptr;
}

void DelayPanel::buildProgram (juce::OpenGLContext& context)
{
    // Releasing also clears glContext_, so the assignment has to follow it.
    releaseProgram();
    glContext_ = &context;
    auto program = GLProgramSupport::build (context, vertexShader_, fragmentShader_, "echo");
    if (program == nullptr)
        return;
    program->use();
    const auto id = program->getProgramID();
    radius_ = context.extensions.glGetAttribLocation (id, "radius");
    angleIndex_ = context.extensions.glGetAttribLocation (id, "angleIndex");
    centre_u = context.extensions.glGetUniformLocation (id, "centerPosition");
    heightOverWidth_u = context.extensions.glGetUniformLocation (id, "heightOverWidth");
    // A missing attribute has location -1. The local program is then destroyed, program_ stays
    // null and the render pass draws nothing.
    if (radius_ < 0 || angleIndex_ < 0)
        return;
    context.extensions.glGenBuffers (1, &vertexBuffer_);
    context.extensions.glGenBuffers (1, &indexBuffer_);
    program_ = std::move (program);
    programReady_ = true;
}

void DelayPanel::openGLContextClosing()
{
    GLSubComponent::openGLContextClosing();
    releaseProgram();
}

void DelayPanel::renderOverBackground (float)
{
    if (idle_.load() || program_ == nullptr || ! programReady_.load())
        return;
    rings_.take (renderRings_);
    glEnable (GL_MULTISAMPLE);
    glEnable (GL_BLEND);
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The window's alpha stays opaque, or what lies under it shows through.
    glColorMask (GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    program_->use();
    glContext_->extensions.glUniform1f (heightOverWidth_u, heightOverWidth_);
    drawFan (renderRings_[0], leftCentre_);
    drawFan (renderRings_[1], rightCentre_);
    glColorMask (GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glContext_->extensions.glBindBuffer (GL_ARRAY_BUFFER, 0);
    glContext_->extensions.glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, 0);
}

void DelayPanel::drawFan (const std::vector<float>& ring, const std::array<float, 2>& centre)
{
    // Ring A (the history) then ring B (the inner radius), each vertex
    // (radius, angle index).
    const int n = pointCount;
    for (int i = 0; i < n; ++i)
    {
        vertices_[(size_t) (2 * i)] = ring[(size_t) i];
        vertices_[(size_t) (2 * i + 1)] = (float) i;
        vertices_[(size_t) (2 * (n + i))] = inner_;
        vertices_[(size_t) (2 * (n + i) + 1)] = (float) i;
    }
    auto& ext = glContext_->extensions;
    ext.glUniform2f (centre_u, centre[0], centre[1]);
    ext.glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer_);
    // glBufferData copies the vertices, so the second fan can refill the same array and buffer.
    ext.glBufferData (GL_ARRAY_BUFFER, (GLsizeiptr) (vertices_.size() * sizeof (float)), vertices_.data(), GL_STREAM_DRAW);
    ext.glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    ext.glBufferData (GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr) (indices_.size() * sizeof (juce::uint32)), indices_.data(),
                      GL_STREAM_DRAW);
    GLProgramSupport::enableFloatPair (*glContext_, radius_, angleIndex_);
    // Six indices an angle step: its two triangles between the rings.
    glDrawElements (GL_TRIANGLES, (GLsizei) indices_.size(), GL_UNSIGNED_INT, nullptr);
    GLProgramSupport::disableFloatPair (*glContext_, radius_, angleIndex_);
}
