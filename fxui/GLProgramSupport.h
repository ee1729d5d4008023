#pragma once

#include <juce_opengl/juce_opengl.h>

#include <array>
#include <initializer_list>
#include <memory>

/** Small steps the effect views' GL drawing shares. Render thread, with
    the context current. */
namespace GLProgramSupport
{
/** A program from legacy-dialect sources, translated to the context's
    version and linked; null (and a trace) when a stage fails. */
std::unique_ptr<juce::OpenGLShaderProgram> build (juce::OpenGLContext& context, const juce::String& vertexSource,
                                                  const juce::String& fragmentSource, const char* what);

/** Deletes the buffers that are not 0 when owner is set and a context is
    current; every buffer is 0 afterwards. */
void deleteBuffers (juce::OpenGLContext* owner, std::initializer_list<GLuint*> buffers);

/** Points two float attributes at the bound array buffer's vertices of
    two floats (first at offset 0, second at 4) and enables both. */
void enableFloatPair (juce::OpenGLContext& context, GLint first, GLint second);
void disableFloatPair (juce::OpenGLContext& context, GLint first, GLint second);

/** The colours (RGBA) of an input and an output trace, filled and outlined,
    alike in every view that draws both. */
inline constexpr std::array<float, 4> inputFill { 1.0f, 1.0f, 1.0f, 0.06f }, inputOutline { 1.0f, 1.0f, 1.0f, 0.15f },
                                      outputFill { 1.0f, 1.0f, 1.0f, 0.03f }, outputOutline { 1.0f, 1.0f, 1.0f, 0.5f };
} // namespace GLProgramSupport
