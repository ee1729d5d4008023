/*
 * Compiles shader programs, releases vertex buffers and switches a pair of interleaved float
 * attributes on and off. The functions keep no state of their own and work on the context and
 * buffers the caller supplies.
 */
#include "fxui/GLProgramSupport.h"

#include "foundation/ZnTrace.h"

namespace GLProgramSupport
{
std::unique_ptr<juce::OpenGLShaderProgram> build (juce::OpenGLContext& context, const juce::String& vertexSource,
                                                  const juce::String& fragmentSource, const char* what)
{
    auto program = std::make_unique<juce::OpenGLShaderProgram> (context);
    // The chain stops at the first stage that fails, so getLastError() below describes that stage;
    // the unfinished program is freed on return.
    if (! program->addVertexShader (juce::OpenGLHelpers::translateVertexShaderToV3 (vertexSource))
        || ! program->addFragmentShader (juce::OpenGLHelpers::translateFragmentShaderToV3 (fragmentSource))
        || ! program->link())
    {
        TORVELL_TRACE_LOG (juce::String (what) + " shader failed: " + program->getLastError());
        return nullptr;
    }
    return program;
}

void deleteBuffers (juce::OpenGLContext* owner, std::initializer_list<GLuint*> buffers)
{
    // Without a current context no GL call can be made, so the names are just zeroed; that also
    // keeps a second call from deleting the same name twice.
    const bool current = owner != nullptr && juce::OpenGLHelpers::isContextActive();
    for (auto* b : buffers)
    {
        if (current && *b != 0)
            owner->extensions.glDeleteBuffers (1, b);
        *b = 0;
    }
}

void enableFloatPair (juce::OpenGLContext& context, GLint first, GLint second)
{
    using namespace juce::gl;
    auto& ext = context.extensions;
    // The last argument is a byte offset into the array buffer bound at this moment, so bind it
    // before calling. The stride is 8 bytes: one vertex holds both values.
    ext.glVertexAttribPointer ((GLuint) first, 1, GL_FLOAT, GL_FALSE, 2 * sizeof (float), nullptr);
    ext.glVertexAttribPointer ((GLuint) second, 1, GL_FLOAT, GL_FALSE, 2 * sizeof (float),
                               reinterpret_cast<const void*> (sizeof (float)));
    ext.glEnableVertexAttribArray ((GLuint) first);
    ext.glEnableVertexAttribArray ((GLuint) second);
}

void disableFloatPair (juce::OpenGLContext& context, GLint first, GLint second)
{
    context.extensions.glDisableVertexAttribArray ((GLuint) first);
    context.extensions.glDisableVertexAttribArray ((GLuint) second);
}
} // namespace GLProgramSupport
