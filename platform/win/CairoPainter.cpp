// The painter on cairo and pango, images and off-screen surfaces.
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstring>

#include "platform/base/Text.h"
#include "platform/win/Paint.h"
#include "platform/win/Screen.h"

namespace plat {
namespace {

// A read cursor over a PNG held in memory, passed to cairo as the stream's closure.
struct PngReader {
  const unsigned char* data;
  std::size_t size;
  std::size_t pos;
};

cairo_status_t ReadPng(void* closure, unsigned char* out, unsigned int length) {
  auto* r = static_cast<PngReader*>(closure);
  // Comparing the remaining bytes with length avoids overflowing pos + length. A request past the
  // end fails the decode rather than reading outside the buffer.
  if (r->size - r->pos < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(out, r->data + r->pos, length);
  r->pos += length;
  return CAIRO_STATUS_SUCCESS;
}

// Removes '&' prefixes: "&&" is one '&', "&x" is x.
// The text without its "&" marks ("&&" is a plain "&"); `mnemonic` gets the
// index in the result of the letter a single "&" marks, or npos.
std::u16string StripPrefixes(std::u16string_view text, std::size_t& mnemonic) {
  std::u16string out;
  mnemonic = std::u16string::npos;
  // A "&" as the last character has nothing to mark and is kept as text. Only the first single "&"
  // sets mnemonic: "Save &As" gives "Save As" with 5, and "A&&B" gives "A&B" with npos.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != u'&' && mnemonic == std::u16string::npos) mnemonic = out.size();
    }
    out += text[i];
  }
  return out;
}

}  // namespace

Font GetSystemFont() {
  Font f;
  // Only height is set, scaled from 12 for the display's DPI; the other fields keep their
  // defaults.
  f.height = ScaleForDpi(12);
  return f;
}

Image* Image::FromPng(const void* data, std::size_t size) {
  PngReader reader{static_cast<const unsigned char*>(data), size, 0};
  // cairo pulls the PNG through ReadPng. reader can live on this stack frame because decoding
  // finishes inside this call.
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(ReadPng, &reader);
  // A failed decode still returns a surface object, in an error state, which is destroyed before
  // nullptr is returned.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  if (cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32) {
    // Every image is ARGB so that pixels and transparency read one way.
    cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(s),
                                                       cairo_image_surface_get_height(s));
    // Other formats are painted onto a new ARGB32 surface of the same size, and the decoded
    // surface is released.
    cairo_t* cr = cairo_create(argb);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    s = argb;
  }
  // The returned Image owns the surface and destroys it in its destructor; the caller owns the
  // Image.
  return new Image(s);
}

Image* Image::Create(int width, int height) {
  // Non-positive sizes give nullptr instead of a surface.
  if (width <= 0 || height <= 0) return nullptr;
  return new Image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
}

Image::~Image() { cairo_surface_destroy(surface_); }
int Image::Width() const { return cairo_image_surface_get_width(surface_); }
int Image::Height() const { return cairo_image_surface_get_height(surface_); }

Image* Image::Scaled(int width, int height) const {
  Image* out = Create(width, height);
  if (!out) return nullptr;
  cairo_t* cr = cairo_create(out->surface_);
  // Scale factors are target size over source size: 100x50 into 50x50 scales x by 0.5 and y by
  // 1.0, so the whole image fills the new one.
  cairo_scale(cr, static_cast<double>(width) / Width(), static_cast<double>(height) / Height());
  cairo_set_source_surface(cr, surface_, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  return out;
}

std::uint32_t* Image::Pixels() {
  // Flushing finishes pending cairo drawing so the returned pixels are current. They are cairo's
  // ARGB32 words, premultiplied by alpha.
  cairo_surface_flush(surface_);
  return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface_));
}

Painter::Painter(cairo_surface_t* target, Point origin) : cr_(cairo_create(target)), origin_(origin) {
  // Coordinates are in the space where origin is the target's top-left pixel: drawing at origin
  // lands at target (0, 0).
  cairo_translate(cr_, -origin.x, -origin.y);
  font_ = GetSystemFont();
}

Painter::~Painter() { cairo_destroy(cr_); }

// Only the red, green and blue channels are used, so every fill is opaque.
void Painter::Source(Color c) { cairo_set_source_rgb(cr_, RedOf(c) / 255.0, GreenOf(c) / 255.0, BlueOf(c) / 255.0); }

void Painter::FillRect(const Rect& r, Color c) {
  if (r.IsEmpty()) return;
  Source(c);
  cairo_rectangle(cr_, r.left, r.top, r.Width(), r.Height());
  cairo_fill(cr_);
}

void Painter::FrameRect(const Rect& r, Color c, int width) {
  if (r.IsEmpty()) return;
  // The four strips lie inside r and overlap at the corners. r {0,0,10,10} with width 2 fills
  // {0,0,10,2}, {0,8,10,10}, {0,0,2,10} and {8,0,10,10}.
  FillRect({r.left, r.top, r.right, r.top + width}, c);
  FillRect({r.left, r.bottom - width, r.right, r.bottom}, c);
  FillRect({r.left, r.top, r.left + width, r.bottom}, c);
  FillRect({r.right - width, r.top, r.right, r.bottom}, c);
}

void Painter::SetPixel(int x, int y, Color c) { FillRect({x, y, x + 1, y + 1}, c); }

// Reads the target's buffer directly, so only image surfaces answer; anything else returns 0.
Color Painter::GetPixel(int x, int y) {
  cairo_surface_t* s = cairo_get_target(cr_);
  if (cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE) return 0;
  cairo_surface_flush(s);
  // The cairo translation does not apply to raw buffer reads, so the origin is removed by hand.
  // Points outside the surface return 0.
  x -= origin_.x;
  y -= origin_.y;
  if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(s) || y >= cairo_image_surface_get_height(s)) return 0;
  auto* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
  std::uint32_t argb = reinterpret_cast<std::uint32_t*>(row)[x];
  // The alpha byte is dropped and the channels are returned as stored.
  return Rgb((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

void Painter::Line(int x1, int y1, int x2, int y2, Color c, int width) {
  Source(c);
  cairo_set_line_width(cr_, width);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_SQUARE);
  // Pixel centres, so a one-pixel line covers whole pixels.
  double off = (width % 2) ? 0.5 : 0.0;
  // For an odd width the stroke runs through pixel centres. Width 1 from (0,0) to (4,0) strokes
  // along y 0.5 and, with square caps reaching x 0 to 5, covers pixels 0 to 4 of row 0.
  cairo_move_to(cr_, x1 + off, y1 + off);
  cairo_line_to(cr_, x2 + off, y2 + off);
  cairo_stroke(cr_);
}

void Painter::MoveTo(int x, int y) { pos_ = {x, y}; }

void Painter::LineTo(int x, int y) {
  // Draws from the MoveTo or last LineTo point in the pen_ colour, then moves the point to the
  // line's end.
  Line(pos_.x, pos_.y, x, y, pen_);
  pos_ = {x, y};
}

namespace {

// What pango takes from a cairo context: the transformation without its
// translation, and the target's font options. Told the same again, pango
// would still count a change and lay every text out anew.
struct ContextFacts {
  // Only the linear part of the matrix is kept, so painters that differ only in origin count as
  // the same context.
  double xx = 0, yx = 0, xy = 0, yy = 0;
  // Font options are compared by their hash.
  unsigned long options = 0;
  bool operator==(const ContextFacts&) const = default;
};

ContextFacts FactsOf(cairo_t* cr) {
  ContextFacts f;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  f.xx = m.xx;
  f.yx = m.yx;
  f.xy = m.xy;
  f.yy = m.yy;
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_surface_get_font_options(cairo_get_target(cr), options);
  // The options object exists only to read the target surface's options, and is destroyed right
  // after hashing.
  f.options = cairo_font_options_hash(options);
  cairo_font_options_destroy(options);
  return f;
}

// One pango context and layout per thread, kept: making them for every
// painter (every paint) costs more than laying out the text they draw, and
// the same text in the same font and format is not laid out again.
struct ThreadText {
  // contextSet stays false until the first painter has told the context its facts.
  bool contextSet = false;
  ContextFacts facts;
  PangoContext* context = nullptr;
  PangoLayout* layout = nullptr;
  bool holds = false;  // the layout holds what the fields below say
  std::u16string text;
  Font font;
  std::uint32_t format = 0;
  int width = 0;
  // The layout and context are released when the thread ends.
  ~ThreadText() {
    if (layout) g_object_unref(layout);
    if (context) g_object_unref(context);
  }
};

ThreadText& TheThreadText() {
  // Each thread gets its own copy, and its context and layout are made on the first call on that
  // thread.
  thread_local ThreadText held;
  if (!held.context) {
    held.context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    held.layout = pango_layout_new(held.context);
  }
  return held;
}

}  // namespace

PangoLayout* Painter::Layout(std::u16string_view text, std::uint32_t format, int width) {
  ThreadText& kept = TheThreadText();
  // The context follows this painter's target (its font options and
  // transformation); a layout whose context changed lays itself out again.
  const ContextFacts facts = FactsOf(cr_);
  // The context is updated only when the facts changed, which keeps pango from laying out cached
  // text again for every painter.
  if (!kept.contextSet || !(facts == kept.facts)) {
    pango_cairo_update_context(cr_, kept.context);
    kept.facts = facts;
    kept.contextSet = true;
  }
  PangoLayout* layout = kept.layout;
  // A layout is reused only when text, font, format and width all match what it last held.
  if (kept.holds && kept.format == format && kept.width == width && kept.font == font_ && kept.text == text)
    return layout;
  // holds is cleared while the layout is being rebuilt and set again once every setting is
  // applied.
  kept.holds = false;
  PangoFontDescription* desc = pango_font_description_new();
  std::string face = WideToUtf8(font_.face);
  pango_font_description_set_family(desc, face.c_str());
  // The size is absolute, in pixels times PANGO_SCALE. A height of 0 or less uses the system
  // font's height.
  pango_font_description_set_absolute_size(desc, (font_.height > 0 ? font_.height : GetSystemFont().height) * PANGO_SCALE);
  pango_font_description_set_weight(desc, static_cast<PangoWeight>(font_.weight));
  pango_font_description_set_style(desc, font_.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);

  std::size_t mnemonic = std::u16string::npos;
  // With DT_NOPREFIX the text is shown as given, and mnemonic stays npos.
  std::u16string shown = (format & DT_NOPREFIX) ? std::u16string(text) : StripPrefixes(text, mnemonic);
  // One line stays one line: every line and paragraph break is a space.
  if (format & DT_SINGLELINE)
    for (auto& c : shown)
      if (c == u'\r' || c == u'\n' || c == u'\u2028' || c == u'\u2029') c = u' ';
  std::string utf8 = WideToUtf8(shown);
  pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));

  PangoAttrList* attrs = pango_attr_list_new();
  if (font_.underline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  // When the whole font is underlined the mark would add nothing, so it is skipped.
  if (mnemonic != std::u16string::npos && !font_.underline) {
    // The letter a "&" marks is underlined.
    PangoAttribute* mark = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
    // Pango attribute indices are UTF-8 byte offsets, so the UTF-16 mnemonic index is converted.
    // In "Save As" with mnemonic 5, the mark spans bytes 5 to 6.
    mark->start_index = static_cast<guint>(WideToUtf8(std::u16string_view(shown).substr(0, mnemonic)).size());
    mark->end_index = static_cast<guint>(WideToUtf8(std::u16string_view(shown).substr(0, mnemonic + 1)).size());
    pango_attr_list_insert(attrs, mark);
  }
  pango_layout_set_attributes(layout, attrs);
  pango_attr_list_unref(attrs);

  bool wrap = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE);
  // A width is given only for wrapping or an end ellipsis, and only when the width is positive. -1
  // lays the text out unbounded.
  pango_layout_set_width(layout, (wrap || (format & DT_END_ELLIPSIS)) && width > 0 ? width * PANGO_SCALE : -1);
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_ellipsize(layout, (format & DT_END_ELLIPSIS) ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE);
  // Pango's alignment needs a layout width; without one, DrawText places the text itself.
  pango_layout_set_alignment(layout, (format & DT_CENTER)  ? PANGO_ALIGN_CENTER
                                      : (format & DT_RIGHT) ? PANGO_ALIGN_RIGHT
                                                            : PANGO_ALIGN_LEFT);
  kept.holds = true;
  // The key stores the text as passed, before prefixes were stripped, so the same input matches
  // next time.
  kept.text.assign(text);
  kept.font = font_;
  kept.format = format;
  kept.width = width;
  return layout;
}

int Painter::DrawText(std::u16string_view text, Rect& r, std::uint32_t format) {
  // r's width is the wrap width, and for DT_CALCRECT r's top-left corner anchors the measured box.
  PangoLayout* layout = Layout(text, format, r.Width());
  int w, h;
  pango_layout_get_pixel_size(layout, &w, &h);
  // DT_CALCRECT only measures: r is resized to the text's pixel size and nothing is drawn.
  if (format & DT_CALCRECT) {
    r.right = r.left + w;
    r.bottom = r.top + h;
    return h;
  }
  int x = r.left;
  bool laidOutToWidth = pango_layout_get_width(layout) > 0;
  if (!laidOutToWidth) {
    // Unbounded layouts are placed here. For r 100 wide and text 40 wide, centred text starts 30
    // in and right-aligned text starts 60 in.
    if (format & DT_CENTER) x = r.left + (r.Width() - w) / 2;
    if (format & DT_RIGHT) x = r.right - w;
  }
  int y = r.top;
  // Vertical placement applies only to single-line text; other text starts at r.top.
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) y = r.top + (r.Height() - h) / 2;
    if (format & DT_BOTTOM) y = r.bottom - h;
  }
  // save and restore keep this clip to this one call.
  cairo_save(cr_);
  if (!(format & DT_NOCLIP)) {
    cairo_rectangle(cr_, r.left, r.top, r.Width(), r.Height());
    cairo_clip(cr_);
  }
  if (bkMode_ == OPAQUE) {
    // The opaque background spans r's width when the layout was given a width; otherwise it covers
    // just the text.
    int bw = laidOutToWidth ? r.Width() : w;
    FillRect({laidOutToWidth ? r.left : x, y, (laidOutToWidth ? r.left : x) + bw, y + h}, bkColor_);
  }
  Source(textColor_);
  cairo_move_to(cr_, x, y);
  pango_cairo_show_layout(cr_, layout);
  cairo_restore(cr_);
  return h;
}

void Painter::TextOut(int x, int y, std::u16string_view text) {
  // A box of 0x3FFF on each side leaves room for the single line, and DT_NOCLIP draws it without
  // clipping.
  Rect r{x, y, x + 0x3FFF, y + 0x3FFF};
  DrawText(text, r, DT_NOPREFIX | DT_SINGLELINE | DT_NOCLIP);
}

Size Painter::GetTextExtent(std::u16string_view text) {
  int w, h;
  // Width 0 gives an unbounded single-line layout, so the extent is the whole text's size.
  pango_layout_get_pixel_size(Layout(text, DT_NOPREFIX | DT_SINGLELINE, 0), &w, &h);
  return {w, h};
}

void Painter::DrawImage(int x, int y, const Image& image) {
  // Drawn with cairo's default operator, so the image's alpha blends onto what is already there.
  cairo_set_source_surface(cr_, image.Surface(), x, y);
  cairo_paint(cr_);
}

void Painter::Blit(int x, int y, int width, int height, Painter& source, int sx, int sy) {
  cairo_surface_t* s = cairo_get_target(source.cr_);
  cairo_save(cr_);
  // SOURCE replaces the destination pixels, alpha included, instead of blending.
  cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  // The offset puts the source's point (sx, sy), in its own coordinates, at (x, y) here. With x
  // 10, sx 5 and a source origin of 0, the source surface is placed at 5.
  cairo_set_source_surface(cr_, s, x - sx + source.origin_.x, y - sy + source.origin_.y);
  cairo_rectangle(cr_, x, y, width, height);
  cairo_fill(cr_);
  cairo_restore(cr_);
}

void Painter::SetClip(const Rect& r) {
  // The reset makes r replace the old clip instead of intersecting with it.
  cairo_reset_clip(cr_);
  cairo_rectangle(cr_, r.left, r.top, r.Width(), r.Height());
  cairo_clip(cr_);
}

// Sizes below 1 become 1, so the surface and its painter always exist.
MemorySurface::MemorySurface(int width, int height, bool withAlpha)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      surface_(cairo_image_surface_create(withAlpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width_, height_)),
      painter_(std::make_unique<Painter>(surface_)) {}

MemorySurface::~MemorySurface() {
  // The painter's cairo context is destroyed before this surface reference is released.
  painter_.reset();
  cairo_surface_destroy(surface_);
}

}  // namespace plat

// Fontconfig keeps its font caches until the process ends; the leak checker
// of sanitised builds is told so rather than every test being told.
extern "C" __attribute__((used, visibility("default"))) const char* __lsan_default_suppressions() {
  // LeakSanitizer reads this function's result as suppression rules, one per line, each hiding
  // leaks reported in the named library.
  return "leak:libfontconfig.so\nleak:libpango-1.0.so\nleak:libpangoft2-1.0.so\n";
}
