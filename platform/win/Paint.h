// Painting: invalidation, begin/end paint, and the painter that draws with
// cairo and pango. Every paint goes to an off-screen surface first and is
// copied to the window at the end, so a window never shows half a paint.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/win/Types.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _PangoLayout PangoLayout;

namespace plat {

// DrawText formats (the phone's values).
constexpr std::uint32_t DT_LEFT = 0x0000;
constexpr std::uint32_t DT_CENTER = 0x0001;
constexpr std::uint32_t DT_RIGHT = 0x0002;
constexpr std::uint32_t DT_VCENTER = 0x0004;
constexpr std::uint32_t DT_BOTTOM = 0x0008;
constexpr std::uint32_t DT_WORDBREAK = 0x0010;
constexpr std::uint32_t DT_SINGLELINE = 0x0020;
constexpr std::uint32_t DT_NOCLIP = 0x0100;
constexpr std::uint32_t DT_CALCRECT = 0x0400;
constexpr std::uint32_t DT_NOPREFIX = 0x0800;
constexpr std::uint32_t DT_END_ELLIPSIS = 0x8000;

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

struct Font {
  std::u16string face = u"WenQuanYi Micro Hei";
  int height = 0;  // pixels; 0 is the system font's size
  int weight = 400;
  bool italic = false;
  bool underline = false;
  bool operator==(const Font&) const = default;
};
// The system font: the face above at 12 pixels per 96 dpi.
Font GetSystemFont();

// A picture (icon or bitmap): premultiplied ARGB, drawn at its size with
// its transparency.
class Image {
 public:
  // Null on a bad PNG.
  static Image* FromPng(const void* data, std::size_t size);
  static Image* Create(int width, int height);  // transparent
  ~Image();
  int Width() const;
  int Height() const;
  Image* Scaled(int width, int height) const;
  // Rows of 0xAARRGGBB (premultiplied); for the tray icon's transfer.
  std::uint32_t* Pixels();
  cairo_surface_t* Surface() const { return surface_; }

 private:
  explicit Image(cairo_surface_t* s) : surface_(s) {}
  cairo_surface_t* surface_;
};

class Painter {
 public:
  // Draws on a cairo surface; origin is the surface's (0,0) shifted by the
  // origin given.
  Painter(cairo_surface_t* target, Point origin = {});
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  void FillRect(const Rect& r, Color c);
  void FrameRect(const Rect& r, Color c, int width = 1);
  void SetPixel(int x, int y, Color c);
  Color GetPixel(int x, int y);  // of an off-screen painter; 0 otherwise
  void Line(int x1, int y1, int x2, int y2, Color c, int width = 1);
  void MoveTo(int x, int y);
  void LineTo(int x, int y);  // with the pen colour
  void SetPenColor(Color c) { pen_ = c; }

  void SetTextColor(Color c) { textColor_ = c; }
  Color GetTextColor() const { return textColor_; }
  void SetBkMode(int mode) { bkMode_ = mode; }
  int GetBkMode() const { return bkMode_; }
  void SetBkColor(Color c) { bkColor_ = c; }
  void SelectFont(const Font& f) { font_ = f; }
  const Font& GetFont() const { return font_; }

  // Draws text in a rectangle with DT_ flags; returns the text's height.
  // DT_CALCRECT only measures: r gets the text's extent.
  int DrawText(std::u16string_view text, Rect& r, std::uint32_t format);
  int DrawText(std::u16string_view text, const Rect& r, std::uint32_t format) {
    Rect copy = r;
    return DrawText(text, copy, format);
  }
  void TextOut(int x, int y, std::u16string_view text);
  Size GetTextExtent(std::u16string_view text);

  void DrawImage(int x, int y, const Image& image);
  // Copies part of another painter's surface (double buffering).
  void Blit(int x, int y, int width, int height, Painter& source, int sx, int sy);

  void SetClip(const Rect& r);
  cairo_t* Cairo() const { return cr_; }

 private:
  void Source(Color c);
  PangoLayout* Layout(std::u16string_view text, std::uint32_t format, int width);
  cairo_t* cr_;
  Point origin_;
  Color pen_ = 0;
  Color textColor_ = 0;
  Color bkColor_ = 0x00FFFFFF;
  int bkMode_ = OPAQUE;
  Font font_;
  Point pos_;
};

// An off-screen surface with its painter (a memory DC and its bitmap).
class MemorySurface {
 public:
  // withAlpha: starts transparent, so what is left unpainted stays as it was
  // where the surface is copied (the window's paint buffer).
  MemorySurface(int width, int height, bool withAlpha = false);
  ~MemorySurface();
  Painter& GetPainter() { return *painter_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  cairo_surface_t* Surface() const { return surface_; }

 private:
  int width_, height_;
  cairo_surface_t* surface_;
  std::unique_ptr<Painter> painter_;
};

struct PaintStruct {
  Painter* painter = nullptr;
  Rect paint;          // the invalid area, client coordinates
  bool erase = false;  // true when WM_ERASEBKGND was not handled
  std::unique_ptr<MemorySurface> buffer;
};

// BeginPaint clears the window's invalid area, sends WM_ERASEBKGND when an
// erase was asked for, and gives a painter clipped to the area. EndPaint
// copies the result to the window. Null for a window of another process.
Painter* BeginPaint(Hwnd hwnd, PaintStruct& ps);
void EndPaint(Hwnd hwnd, PaintStruct& ps);

// A null rectangle is the whole client area. A window of another program
// is asked through the server to repaint (false when it is gone).
bool InvalidateRect(Hwnd hwnd, const Rect* rect, bool erase);
bool ValidateRect(Hwnd hwnd, const Rect* rect);
bool GetUpdateRect(Hwnd hwnd, Rect& out);

}  // namespace plat
