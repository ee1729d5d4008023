/*
 * Builds the shader program that maps pixel positions to the screen and to texture coordinates,
 * and keeps one per context. Callers go through getOrCreate, then set the uniforms through the
 * stored locations.
 */
#include "ui/OverlayShaderProgram.h"

using namespace juce::gl;

// On an 800-pixel-wide screen x = 200 becomes 0.5 - 1 = -0.5, and y = 0 lands at the top, 1.0. A
// vOffsetAndScale of (1, -1) flips the texture vertically; (0, 1) leaves it. Screen size, texture
// size and dpiScale are divisors, so none may be zero.
const char* const OverlayShaderProgram::vertexShaderText =
    "attribute  vec2 position;uniform  vec2 screenSize;uniform  float textureBounds[4];uniform  vec2 vOffsetAndScale;"
    "uniform  float dpiScale;varying  vec2 texturePos;void main(){ vec2 scaled = position / (0.5 * screenSize.xy);"
    "gl_Position = vec4 (scaled.x - 1.0, 1.0 - scaled.y, 0, 1.0);"
    "texturePos = (position - vec2 (textureBounds[0], textureBounds[1])) / vec2 (textureBounds[2], textureBounds[3])"
    "/vec2(dpiScale, dpiScale);texturePos = vec2 (texturePos.x, vOffsetAndScale.x + vOffsetAndScale.y * texturePos.y);}";

const char* const OverlayShaderProgram::fragmentShaderText =
    "uniform sampler2D imageTexture;varying  vec2 texturePos;void main(){gl_FragColor = texture2D (imageTexture, texturePos);}";

OverlayShaderProgram::OverlayShaderProgram (juce::OpenGLContext& context) : program (context)
{
    program.addVertexShader (juce::OpenGLHelpers::translateVertexShaderToV3 (vertexShaderText));
    program.addFragmentShader (juce::OpenGLHelpers::translateFragmentShaderToV3 (fragmentShaderText));
    if (! program.link())
        return;   // the locations stay -1 and nothing is drawn

    const auto id = program.getProgramID();
    // These names must match the shader text, because GL returns -1 for an unknown name.
    position = glGetAttribLocation (id, "position");
    screenSize = glGetUniformLocation (id, "screenSize");
    imageTexture = glGetUniformLocation (id, "imageTexture");
    textureBounds = glGetUniformLocation (id, "textureBounds");
    dpiScale = glGetUniformLocation (id, "dpiScale");
    vOffsetAndScale = glGetUniformLocation (id, "vOffsetAndScale");
}

OverlayShaderProgram& OverlayShaderProgram::getOrCreate (juce::OpenGLContext& context)
{
    if (auto* existing = dynamic_cast<OverlayShaderProgram*> (context.getAssociatedObject (associatedName)))
        return *existing;
    auto* made = new OverlayShaderProgram (context);
    // A program that failed to link is stored too, so it is not rebuilt on each call.
    context.setAssociatedObject (associatedName, made);   // the context keeps the only reference
    return *made;
}
