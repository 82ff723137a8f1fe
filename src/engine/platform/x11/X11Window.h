#pragma once
#include <stdexcept>
#include <string>

namespace Lumek {

// No X server could be reached (DISPLAY unset, or naming no running server).
class X11NoDisplayError : public std::runtime_error {
public:
    explicit X11NoDisplayError(const std::string& message) : std::runtime_error(message) {}
};

// A top-level window on the X server that $DISPLAY names, for a player to
// present its screen into (Screen::AttachWindow). The player's EGL display
// connects to the same server, so the window id is all it needs.
class X11Window {
public:
    // Opens $DISPLAY and maps a window of that size with that title. Throws
    // X11NoDisplayError when no server can be reached.
    X11Window(int width, int height, const std::string& title);
    // Destroys the window unless another client did.
    ~X11Window();
    X11Window(const X11Window&) = delete;
    X11Window& operator=(const X11Window&) = delete;

    // The window as EGL takes it on X11 (EGLNativeWindowType): its id.
    void* NativeWindow() const { return reinterpret_cast<void*>(_window); }
    unsigned long Id() const { return _window; }
    // The server's name, such as ":1".
    std::string DisplayName() const;

    // Handles the events that have arrived without waiting. The window is
    // closed once its close button was pressed (the window manager's
    // WM_DELETE_WINDOW) or another client destroyed it.
    void ProcessEvents();
    bool Closed() const { return _closed; }

private:
    void* _display;  // Display*
    unsigned long _window;
    unsigned long _deleteMessage;  // the WM_DELETE_WINDOW atom
    bool _closed = false;
    bool _destroyed = false;
};

}  // namespace Lumek
