#pragma once

#include <juce_opengl/juce_opengl.h>

/** The overlay shader of one OpenGL context: the program that copies a
    bound texture into a rectangle, with its attribute and uniform
    locations. Kept as an associated object of its context under
    associatedName and found by that name; built, used and destroyed on the
    context's render thread with the context current. */
class OverlayShaderProgram : public juce::ReferenceCountedObject
{
public:
    static constexpr const char* associatedName = "znGLComponentOverlayShader";
    static const char* const vertexShaderText;
    static const char* const fragmentShaderText;

    /** Compiles and links the two shaders on context (which must be
        current) and fetches the locations. Link errors are not reported: a
        failed program draws nothing. */
    explicit OverlayShaderProgram (juce::OpenGLContext& context);

    /** The context's program, built and stored on first use. */
    static OverlayShaderProgram& getOrCreate (juce::OpenGLContext& context);

    juce::OpenGLShaderProgram program;
    int position = -1;
    int screenSize = -1;
    int imageTexture = -1;
    int textureBounds = -1;
    int dpiScale = -1;
    int vOffsetAndScale = -1;

private:
    JUCE_DECLARE_NON_COPYABLE (OverlayShaderProgram)
};
