#pragma once

/** A page of the editor that draws with OpenGL while it is shown: the
    editor switches its drawing on a moment after the page became current
    and off as soon as another page is chosen. Message thread only. */
class ZnOpenGLPage
{
public:
    virtual ~ZnOpenGLPage() = default;

    /** Attaches the page's context and starts its drawing. */
    virtual void enableOpenGL() = 0;
    /** Stops the page's drawing; the page then paints without OpenGL. */
    virtual void disableOpenGL() = 0;
};
