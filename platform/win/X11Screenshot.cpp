/*
 * Captures the screen, or one window's rectangle on it, into a 32-bit image, reads single pixels
 * back as colours, and writes an image to a PNG file. CaptureScreen clips the wanted rectangle to
 * the root's size, syncs with the server, reads the area as one XImage and copies it pixel by
 * pixel into the image's cairo surface, row by row at that surface's stride.
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include "platform/win/Screen.h"
#include "platform/win/Screenshot.h"
#include "platform/win/Window.h"
#include "platform/win/X11Display.h"

namespace plat {

std::unique_ptr<Image> CaptureScreen(Hwnd hwnd) {
  Display* dpy = x11::Dpy();
  if (!dpy) return nullptr;
  Rect area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (hwnd && !GetWindowRect(hwnd, area)) return nullptr;
  // From the root, so the picture is what is on screen, overlaps included.
  XWindowAttributes root;
  x11::ErrorTrap trap;
  XGetWindowAttributes(dpy, x11::Root(), &root);
  area = IntersectRect(area, {0, 0, root.width, root.height});
  if (area.IsEmpty()) return nullptr;
  XSync(dpy, False);
  XImage* xi = XGetImage(dpy, x11::Root(), area.left, area.top, area.Width(), area.Height(), AllPlanes, ZPixmap);
  if (!xi) return nullptr;
  std::unique_ptr<Image> out(Image::Create(area.Width(), area.Height()));
  std::uint32_t* px = out->Pixels();
  // Cairo gives the stride in bytes; each pixel is four bytes, and a row may hold more pixels than
  // the image is wide.
  int stride = cairo_image_surface_get_stride(out->Surface()) / 4;
  for (int y = 0; y < area.Height(); ++y)
    for (int x = 0; x < area.Width(); ++x) {
      unsigned long p = XGetPixel(xi, x, y);
      // The low 24 bits of the server's pixel are kept as they come, and alpha is set to 0xFF, so
      // every pixel is opaque.
      px[y * stride + x] = 0xFF000000u | static_cast<std::uint32_t>(p & 0xFFFFFF);
    }
  cairo_surface_mark_dirty(out->Surface());
  XDestroyImage(xi);
  return out;
}

Color ImagePixel(Image& image, int x, int y) {
  if (x < 0 || y < 0 || x >= image.Width() || y >= image.Height()) return 0;
  int stride = cairo_image_surface_get_stride(image.Surface()) / 4;
  std::uint32_t argb = image.Pixels()[y * stride + x];
  return Rgb((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

bool SavePng(Image& image, const std::string& hostPath) {
  return cairo_surface_write_to_png(image.Surface(), hostPath.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace plat
