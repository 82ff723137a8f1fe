/*
 * Looks at and steers windows through a separate Xlib connection, opened in the constructor and
 * closed in the destructor. Capture reads a window's pixels and converts them to RGBA by the
 * colour masks of the returned image; CaptureWhen repeats that until a predicate holds or its
 * attempts run out. The requests that change a window end with XSync, so the server has processed
 * them on return, though the window's owner may not have reacted yet.
 */
#include "x11/X11Client.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <stdexcept>

namespace Lumek::Testing {

namespace {

Display* Connection(void* display) { return static_cast<Display*>(display); }

// One channel of a pixel as 0 to 255, whatever the visual's mask.
std::uint8_t Channel(unsigned long pixel, unsigned long mask) {
    // A zero mask would give a shift as wide as the type and then a division by zero.
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const unsigned long maximum = mask >> shift;
    // Scales the field to the full range: mask 0xF800 gives shift 11 and maximum 31, so a field of
    // 16 becomes 16 * 255 / 31 = 131.
    return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255 / maximum);
}

}  // namespace

X11Client::X11Client() : _display(XOpenDisplay(nullptr)) {
    if (_display == nullptr) throw std::runtime_error("X11Client: no X display");
}

X11Client::~X11Client() { XCloseDisplay(Connection(_display)); }

std::pair<int, int> X11Client::Size(unsigned long window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(Connection(_display), window, &attributes);
    return {attributes.width, attributes.height};
}

Lumek::Image X11Client::Capture(unsigned long window) {
    Display* display = Connection(_display);
    XSync(display, False);
    const auto [width, height] = Size(window);
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (image == nullptr) throw std::runtime_error("X11Client: XGetImage failed");
    Lumek::Image picture{width, height, {}};
    picture.rgba.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            picture.rgba.push_back(Channel(pixel, image->red_mask));
            picture.rgba.push_back(Channel(pixel, image->green_mask));
            picture.rgba.push_back(Channel(pixel, image->blue_mask));
            picture.rgba.push_back(255);
        }
    }
    XDestroyImage(image);
    return picture;
}

Lumek::Image X11Client::CaptureWhen(unsigned long window, const std::function<bool(const Lumek::Image&)>& showing) {
    Lumek::Image picture = Capture(window);
    // The predicate runs before each wait, so a first capture that already matches returns without
    // sleeping. The capture after the 500th wait is returned untested, so the caller must check
    // the picture itself.
    for (int attempt = 0; attempt < 500 && !showing(picture); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        picture = Capture(window);
    }
    return picture;
}

int DifferingPixels(const Lumek::Image& a, const Lumek::Image& b, int tolerance) {
    if (a.width != b.width || a.height != b.height) return -1;
    int differing = 0;
    for (std::size_t i = 0; i + 3 < a.rgba.size(); i += 4)
        for (std::size_t c = 0; c < 3; ++c)
            if (std::abs(a.rgba[i + c] - b.rgba[i + c]) > tolerance) {
                // One channel is enough: the pixel counts once even when all three differ.
                ++differing;
                break;
            }
    return differing;
}

void X11Client::Resize(unsigned long window, int width, int height) {
    XResizeWindow(Connection(_display), window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(Connection(_display), False);
}

void X11Client::Move(unsigned long window, int x, int y) {
    XMoveWindow(Connection(_display), window, x, y);
    XSync(Connection(_display), False);
}

void X11Client::Close(unsigned long window) {
    Display* display = Connection(_display);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    // With an empty event mask the server delivers the message to the client that created the
    // window; the window stays until that client acts on it.
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

void X11Client::Destroy(unsigned long window) {
    XDestroyWindow(Connection(_display), window);
    XSync(Connection(_display), False);
}

}  // namespace Lumek::Testing
