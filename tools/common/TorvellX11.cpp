/*
 * Turns on Xlib's locking, which has to come before any other Xlib call, and replaces the default
 * error handler, which would end the process.
 */
#include "tools/common/TorvellX11.h"

#include <X11/Xlib.h>
#include <cstdlib>

namespace
{
int ignoreXError (Display*, XErrorEvent*) { return 0; }
} // namespace

void torvellInitX11()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return;
    XInitThreads();
    XSetErrorHandler (ignoreXError);
}
