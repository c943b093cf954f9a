// The lines a multi-line text box shows: its text broken at line breaks and
// wrapped to the box's width, at a space where the line has one, else
// between any two characters (Chinese text has no spaces).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct TextLine {
  int start = 0;   // offset of the line's first character in the text
  int length = 0;  // characters shown, without the line break
};

// `measure` gives the width in pixels of a piece of text. Always at least
// one line; a text ending in a line break ends with an empty line.
std::vector<TextLine> WrapText(std::u16string_view text, int width,
                               const std::function<int(std::u16string_view)>& measure);

// The line holding a text offset (a caret at a wrap point belongs to the
// line it starts).
int LineOfOffset(const std::vector<TextLine>& lines, int offset);
