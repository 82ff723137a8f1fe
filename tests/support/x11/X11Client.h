#pragma once
#include <functional>
#include <string>

#include "engine/image/Image.h"

namespace Lumek::Testing {

// A test's own connection to the X server that DISPLAY names, to look at and
// handle windows as any other client (or a window manager) would.
class X11Client {
public:
    X11Client();
    ~X11Client();
    X11Client(const X11Client&) = delete;
    X11Client& operator=(const X11Client&) = delete;

    // What the server shows in the window now (XGetImage), top row first,
    // alpha 255.
    Lumek::Image Capture(unsigned long window);
    // Captures until `showing` holds for what the window shows, for at most
    // about 10 s, and returns the last capture. The player draws through its
    // own connection, whose requests the server may take after this one's.
    Lumek::Image CaptureWhen(unsigned long window, const std::function<bool(const Lumek::Image&)>& showing);
    // The window's size as the server has it.
    std::pair<int, int> Size(unsigned long window);
    void Resize(unsigned long window, int width, int height);
    void Move(unsigned long window, int x, int y);
    // What a window manager sends when the window's close button is pressed.
    void Close(unsigned long window);
    void Destroy(unsigned long window);

private:
    void* _display;  // Display*
};

// How many pixels of two pictures of one size differ in colour (alpha is left
// out: windows have none) by more than `tolerance` in any channel; -1 when the
// sizes differ.
int DifferingPixels(const Lumek::Image& a, const Lumek::Image& b, int tolerance = 0);

}  // namespace Lumek::Testing
