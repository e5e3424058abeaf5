// A tiny drawing toolkit for the game's pictures: shapes given as signed
// distances (so edges come out antialiased for free), paints, and a canvas that
// composites them. Coordinates are in pixels, pixel (x, y) covering the square
// from (x, y) to (x + 1, y + 1).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct Colour {
    double r = 0, g = 0, b = 0;  // 0..255
};
Colour Rgb(int r, int g, int b);
// a when t = 0, b when t = 1.
Colour Mix(Colour a, Colour b, double t);
Colour Scaled(Colour c, double factor);

struct Box {
    double x0, y0, x1, y1;
};

// A region of the plane: Distance is negative inside, positive outside, and
// about the distance to the edge near it. Bounds holds every inside point.
class Shape {
public:
    virtual ~Shape() = default;
    virtual double Distance(double x, double y) const = 0;
    virtual Box Bounds() const = 0;
};
using ShapePtr = std::shared_ptr<const Shape>;

ShapePtr Circle(double cx, double cy, double radius);
ShapePtr Ellipse(double cx, double cy, double rx, double ry);
// The rectangle from (x0, y0) to (x1, y1) with corners rounded by radius.
ShapePtr RoundRect(double x0, double y0, double x1, double y1, double radius);
ShapePtr Rect(double x0, double y0, double x1, double y1);
// A closed polygon through the points (x0, y0, x1, y1, ...).
ShapePtr Polygon(std::vector<double> points);
// A stroke of the given width along the segment, with round ends.
ShapePtr Segment(double xa, double ya, double xb, double yb, double width);
// A five-pointed star (points = 5) or any other count, first point straight up.
ShapePtr Star(double cx, double cy, double outer, double inner, int points = 5);

ShapePtr Union(std::vector<ShapePtr> parts);
ShapePtr Intersect(ShapePtr a, ShapePtr b);
ShapePtr Subtract(ShapePtr a, ShapePtr cut);
// The shape widened by `by` pixels on every side (narrowed when negative).
ShapePtr Grow(ShapePtr shape, double by);
// The band of the given width centred on the shape's edge.
ShapePtr Stroke(ShapePtr shape, double width);
ShapePtr Move(ShapePtr shape, double dx, double dy);
// The shape scaled by `scale` about the origin, then moved by (dx, dy).
ShapePtr Place(ShapePtr shape, double scale, double dx, double dy);
// The shape turned by `degrees` (clockwise on screen) about (cx, cy).
ShapePtr Rotate(ShapePtr shape, double cx, double cy, double degrees);
// A stroke of the given width along a circular arc, from `fromDegrees` to
// `toDegrees` (0 points right, 90 down), round ends.
ShapePtr Arc(double cx, double cy, double radius, double fromDegrees, double toDegrees,
             double width);

// The colour at a point.
using Paint = std::function<Colour(double x, double y)>;
Paint Solid(Colour c);
// c0 at y0 to c1 at y1, held beyond them.
Paint VerticalGradient(double y0, Colour c0, double y1, Colour c1);
// c0 at the centre to c1 at the radius and beyond.
Paint RadialGradient(double cx, double cy, double radius, Colour c0, Colour c1);

// RGBA pixels, premultiplied. Starts fully transparent.
class Canvas {
public:
    Canvas(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Paints the shape over what is there, `opacity` 0..1.
    void Fill(const ShapePtr& shape, const Paint& paint, double opacity = 1.0);
    void Fill(const ShapePtr& shape, Colour colour, double opacity = 1.0);
    // Paints every pixel, opaque.
    void FillAll(const Paint& paint);
    // Sets one pixel, opaque; outside the canvas does nothing.
    void Plot(int x, int y, Colour colour);
    // The colour and coverage (0..1) of a pixel, coverage 0 outside.
    Colour ColourAt(int x, int y) const;
    double CoverageAt(int x, int y) const;
    // Copies another canvas over this one with its top-left at (x, y).
    void Paste(const Canvas& other, int x, int y);
    // Composites a same-sized layer over this one where `mask` covers.
    void PasteMasked(const Canvas& layer, const ShapePtr& mask);

    // 8-bit RGB rows, top first. Pixels less than half covered become pure
    // black, the colour the game never draws; a covered pixel never does.
    std::vector<uint8_t> ToRgb() const;

private:
    int width_, height_;
    std::vector<float> pixels_;  // r, g, b, a per pixel
};

// Pure black (0, 0, 0) is the transparent colour; opaque pixels that should
// look black use this instead.
constexpr uint8_t NearBlack = 16;
