#pragma once

#include "fxui/RingHandOver.h"
#include "ui/GLSubComponent.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

/** The delay's echo display, drawn with OpenGL over the delay page: two
    half-ring histories (left and right channel) of the echo level. Each fan
    is a band between a fixed inner half-circle (48 pixels) and an outer
    edge whose radius at each of its 101 angles shows one past level; the
    newest level enters at the right end and moves one step left per push.

    The owner (the delay view) pushes and clears on the message thread;
    each render pass copies both rings under a brief lock before it draws,
    so a frame never shows a half-shifted ring. While idle nothing is
    drawn. A shader that fails to build leaves the display blank.

    buildProgram, renderOverBackground and openGLContextClosing run on the
    host's render thread with the context current; the rest on the message
    thread. */
class DelayPanel : public GLSubComponent
{
public:
    static constexpr int pointCount = 101;
    static constexpr int leftCentreX = 327, rightCentreX = 893, centreY = 26;
    static constexpr float innerPixels = 48.0f, outerPixels = 175.0f, saturation = 1.2f;

    DelayPanel (juce::OpenGLContext& context, juce::Image background, const juce::Rectangle<int>& pageBounds);
    ~DelayPanel() override;

    /** Message thread: both fans' rings scroll one step and take the radii
        of the levels (dB) at their right ends. */
    void push (float leftDb, float rightDb);
    /** Message thread: both bands empty, idle. */
    void clearFans();
    void setIdle (bool idle) noexcept { idle_ = idle; }
    bool isIdle() const noexcept { return idle_.load(); }

    /** The radius (vertical device units) a level in dB gives. */
    float radiusOf (float levelDb) const noexcept;
    /** The newest radius of a fan. Any thread. */
    float newestRadius (int fan) const;
    float innerRadius() const noexcept { return inner_; }
    float band() const noexcept { return band_; }

    void buildProgram (juce::OpenGLContext& context);
    void renderOverBackground (float pixelScale) override;
    void openGLContextClosing() override;
    bool hasProgram() const noexcept { return programReady_.load(); }

    static juce::String vertexShader_;
    static juce::String fragmentShader_;

private:
    void releaseProgram();
    void drawFan (const std::vector<float>& ring, const std::array<float, 2>& centre);

    float heightOverWidth_;
    std::array<float, 2> leftCentre_, rightCentre_;
    float inner_, band_;
    std::vector<juce::uint32> indices_;

    RingHandOver rings_;                              // ring A radii, left and right
    std::vector<std::vector<float>> renderRings_;     // render thread only
    std::vector<float> vertices_;                     // render thread only
    std::atomic<bool> idle_ { true };

    juce::OpenGLContext* glContext_ = nullptr;
    std::unique_ptr<juce::OpenGLShaderProgram> program_;
    std::atomic<bool> programReady_ { false };
    GLint radius_ = -1, angleIndex_ = -1, centre_u = -1, heightOverWidth_u = -1;
    GLuint vertexBuffer_ = 0, indexBuffer_ = 0;

    JUCE_DECLARE_NON_COPYABLE (DelayPanel)
};
