// Whether there is an X display to show the window on. A file of its own:
// Xlib's Window type would clash with the window file's names.

#include <X11/Xlib.h>

#include <cstdlib>
#include <string>

#include "platform/sdl/sdl_internal.h"

std::string WhyNoX11Display() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return "DISPLAY is not set";
    // Refused (no cookie, say) or not there at all: either way no connection.
    Display* display = XOpenDisplay(name);
    if (!display) return "cannot connect to the X server at DISPLAY=" + std::string(name);
    XCloseDisplay(display);
    return "";
}
