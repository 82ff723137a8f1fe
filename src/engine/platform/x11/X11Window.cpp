#include "engine/platform/x11/X11Window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

#include "engine/core/Log.h"

namespace Lumek {

namespace {

Display* Connection(void* display) { return static_cast<Display*>(display); }

// Xlib's own handler ends the process on any protocol error. A window that
// another client destroyed makes our next request on it fail (BadWindow)
// before its DestroyNotify is read; the window is gone either way. Other
// errors are logged.
int LogProtocolError(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow) return 0;
    char text[256];
    XGetErrorText(display, error->error_code, text, sizeof text);
    Log::Error(std::string("X11: ") + text);
    return 0;
}

}  // namespace

X11Window::X11Window(int width, int height, const std::string& title) {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') throw X11NoDisplayError("No X display: DISPLAY is not set");
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) throw X11NoDisplayError(std::string("No X display: cannot open ") + name);
    _display = display;
    XSetErrorHandler(LogProtocolError);

    const int screen = DefaultScreen(display);
    _window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), 0, BlackPixel(display, screen),
                                  BlackPixel(display, screen));
    XStoreName(display, _window, title.c_str());
    // Without this, the close button would end the connection (and the process) at once.
    Atom deleteMessage = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, _window, &deleteMessage, 1);
    _deleteMessage = deleteMessage;
    XSelectInput(display, _window, StructureNotifyMask);
    XMapWindow(display, _window);
    // Wait until it is mapped, so that whatever is presented next shows.
    for (XEvent event;;) {
        XNextEvent(display, &event);
        if (event.type == MapNotify && event.xmap.window == _window) break;
    }
}

X11Window::~X11Window() {
    Display* display = Connection(_display);
    if (!_destroyed) XDestroyWindow(display, _window);
    XCloseDisplay(display);
}

std::string X11Window::DisplayName() const { return DisplayString(Connection(_display)); }

void X11Window::ProcessEvents() {
    Display* display = Connection(_display);
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ClientMessage && static_cast<unsigned long>(event.xclient.data.l[0]) == _deleteMessage) {
            _closed = true;
        } else if (event.type == DestroyNotify && event.xdestroywindow.window == _window) {
            _closed = true;
            _destroyed = true;
        }
    }
}

}  // namespace Lumek
