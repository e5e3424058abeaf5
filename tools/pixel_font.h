// A small 5 x 7 pixel font for the few words on the pictures. Each glyph
// advances 6 pixels; each font pixel is drawn as a scale x scale block.
#pragma once

#include <string>

#include "tools/draw.h"

constexpr int GlyphWidth = 5;
constexpr int GlyphHeight = 7;
constexpr int GlyphAdvance = 6;

// The text's blocks as one shape, top-left at (x, y). Characters the font
// lacks take their advance and draw nothing.
ShapePtr TextShape(const std::string& text, double x, double y, double scale);
// Width in pixels, from the first glyph's left edge to the last one's right.
double TextWidth(const std::string& text, double scale);
