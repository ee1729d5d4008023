#pragma once

#include "editor/ZnEmptySlot.h"
#include "editor/ZnOpenGLPage.h"

/** The effects page's place until the page itself exists: an empty slot
    that takes the editor's OpenGL switch and counts the calls, so that the
    switching can be seen. Message thread only. */
class ZnFXPageStandIn : public ZnEmptySlot, public ZnOpenGLPage
{
public:
    ZnFXPageStandIn() : ZnEmptySlot ("effects page") {}
    ~ZnFXPageStandIn() override = default;

    void enableOpenGL() override
    {
        ++enableCalls;
        openGLOn = true;
    }

    void disableOpenGL() override
    {
        ++disableCalls;
        openGLOn = false;
    }

    int enableCalls = 0;
    int disableCalls = 0;
    bool openGLOn = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnFXPageStandIn)
};
