// Prints the colour of screen pixels: screen_probe X Y [X Y ...] writes one "R G B" line per point of the
// root window of $DISPLAY. The end-to-end run checks its screenshots at a few probe pixels with it;
// screen_probe --png FILE keeps the whole screen as a picture for a person to look at when a check fails.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/graphics/png_file.h"

int main(int argc, char** argv)
{
    if (argc < 3 || argc % 2 != 1)
    {
        std::fprintf(stderr, "usage: screen_probe X Y [X Y ...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display)
    {
        std::fprintf(stderr, "screen_probe: no display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image)
    {
        std::fprintf(stderr, "screen_probe: could not read the screen\n");
        XCloseDisplay(display);
        return 1;
    }
    int status = 0;
    if (std::strcmp(argv[1], "--png") == 0)
    {
        std::vector<unsigned char> rgba(static_cast<std::size_t>(attributes.width) * attributes.height * 4);
        for (int y = 0; y < attributes.height; ++y)
            for (int x = 0; x < attributes.width; ++x)
            {
                const unsigned long pixel = XGetPixel(image, x, y);
                unsigned char* p = &rgba[(static_cast<std::size_t>(y) * attributes.width + x) * 4];
                p[0] = static_cast<unsigned char>((pixel & image->red_mask) >> 16);
                p[1] = static_cast<unsigned char>((pixel & image->green_mask) >> 8);
                p[2] = static_cast<unsigned char>(pixel & image->blue_mask);
                p[3] = 255;
            }
        if (!WritePngFile(argv[2], attributes.width, attributes.height, rgba.data()))
            status = 1;
        XDestroyImage(image);
        XCloseDisplay(display);
        return status;
    }
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const int x = std::atoi(argv[i]);
        const int y = std::atoi(argv[i + 1]);
        if (x < 0 || y < 0 || x >= attributes.width || y >= attributes.height)
        {
            std::printf("-1 -1 -1\n");
            status = 1;
            continue;
        }
        const unsigned long pixel = XGetPixel(image, x, y);
        std::printf("%lu %lu %lu\n", (pixel & image->red_mask) >> 16, (pixel & image->green_mask) >> 8,
                    pixel & image->blue_mask);
    }
    XDestroyImage(image);
    XCloseDisplay(display);
    return status;
}
