/*
 * Describes every shape as a signed distance function: negative inside, zero on the edge, positive
 * outside, in canvas pixels. Each shape also carries a box that bounds it. The builders and
 * combinators each return a new Lambda that holds the shapes it was built from, so a finished
 * picture part is a tree of shared shapes evaluated point by point. A Paint maps a point to a
 * colour. Canvas::Fill samples a shape's distance at pixel centres inside its box to get
 * antialiased coverage, then blends in the paint. Paste and PasteMasked composite whole canvases,
 * and ToRgb turns the floats into bytes, with pure black standing for transparent.
 */
#include "tools/draw.h"

#include <algorithm>
#include <cmath>

// Channels stay as doubles on the 0..255 scale, so blending and gradients never round until ToRgb.
Colour Rgb(int r, int g, int b) { return {double(r), double(g), double(b)}; }

// Linear blend with no clamping here: t = 0 gives a, t = 1 gives b, and t = 0.25 from 0 to 200
// gives 50. The gradient paints clamp t before calling.
Colour Mix(Colour a, Colour b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour Scaled(Colour c, double factor) { return {c.r * factor, c.g * factor, c.b * factor}; }

namespace {

double Length(double x, double y) { return std::sqrt(x * x + y * y); }

// The smallest box holding both boxes.
Box Merge(Box a, Box b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
            std::max(a.y1, b.y1)};
}

Box Widen(Box box, double by) { return {box.x0 - by, box.y0 - by, box.x1 + by, box.y1 + by}; }

// A shape from a distance function and its bounds.
class Lambda : public Shape {
public:
    // Every shape made in this file is one of these. Fill only samples inside the box, so the box
    // must hold every point whose distance is below 0.5.
    Lambda(std::function<double(double, double)> distance, Box bounds)
        : distance_(std::move(distance)), bounds_(bounds) {}
    double Distance(double x, double y) const override { return distance_(x, y); }
    Box Bounds() const override { return bounds_; }

private:
    std::function<double(double, double)> distance_;
    Box bounds_;
};

ShapePtr Make(std::function<double(double, double)> distance, Box bounds) {
    return std::make_shared<Lambda>(std::move(distance), bounds);
}

// Projects the point onto the line through a and b, then clamps t so the nearest point stays on
// the segment. For the segment (0,0)-(10,0) and the point (15,3), t = 1.5 clamps to 1, giving the
// distance to (10,0): about 5.83. A zero-length segment gets t = 0, the distance to a.
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
    double dx = bx - ax, dy = by - ay;
    double lengthSquared = dx * dx + dy * dy;
    double t = lengthSquared > 0 ? ((px - ax) * dx + (py - ay) * dy) / lengthSquared : 0;
    t = std::clamp(t, 0.0, 1.0);
    return Length(px - ax - t * dx, py - ay - t * dy);
}

}  // namespace

// Exact distance. With radius 5 and centre (0,0), the point (3,0) gives -2 and the point (8,0)
// gives 3.
ShapePtr Circle(double cx, double cy, double radius) {
    return Make([=](double x, double y) { return Length(x - cx, y - cy) - radius; },
                {cx - radius, cy - radius, cx + radius, cy + radius});
}

ShapePtr Ellipse(double cx, double cy, double rx, double ry) {
    // A close approximation of the true distance, good enough for an edge.
    return Make(
        [=](double x, double y) {
            double px = x - cx, py = y - cy;
            // k0 is the point's radius in units of the ellipse, 1 on the edge. k1 scales the
            // slope, so k0 * (k0 - 1) / k1 is close to a pixel distance near the edge, which is
            // all Fill's one-pixel ramp needs.
            double k0 = Length(px / rx, py / ry);
            double k1 = Length(px / (rx * rx), py / (ry * ry));
            // At the exact centre k1 is zero. Returning minus the smaller radius avoids a division
            // by zero and still reads as deep inside.
            if (k1 == 0) return -std::min(rx, ry);
            return k0 * (k0 - 1.0) / k1;
        },
        {cx - rx, cy - ry, cx + rx, cy + ry});
}

ShapePtr RoundRect(double x0, double y0, double x1, double y1, double radius) {
    double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    double hx = (x1 - x0) / 2, hy = (y1 - y0) / 2;
    // The radius is capped at half the shorter side. An oversized radius then gives a capsule
    // instead of corners that overlap.
    radius = std::min({radius, hx, hy});
    return Make(
        [=](double x, double y) {
            // q is measured from the corner circles' centres. Outside, the Length term is the
            // distance to the rounded corner or side. Inside, the min term gives the negative
            // distance to the nearest side.
            double qx = std::abs(x - cx) - hx + radius, qy = std::abs(y - cy) - hy + radius;
            double outside = Length(std::max(qx, 0.0), std::max(qy, 0.0));
            return outside + std::min(std::max(qx, qy), 0.0) - radius;
        },
        {x0, y0, x1, y1});
}

ShapePtr Rect(double x0, double y0, double x1, double y1) { return RoundRect(x0, y0, x1, y1, 0); }

// Takes points as flat x, y pairs. The box starts inverted so that the first vertex sets it.
ShapePtr Polygon(std::vector<double> points) {
    Box box{1e9, 1e9, -1e9, -1e9};
    for (size_t i = 0; i + 1 < points.size(); i += 2)
        box = Merge(box, {points[i], points[i + 1], points[i], points[i + 1]});
    return Make(
        [points](double x, double y) {
            size_t n = points.size() / 2;
            double nearest = 1e9;
            bool inside = false;
            // j trails i, so each pass takes the edge from the previous vertex to the current one;
            // the first pass takes the closing edge from the last vertex back to the first.
            for (size_t i = 0, j = n - 1; i < n; j = i++) {
                double ax = points[2 * j], ay = points[2 * j + 1];
                double bx = points[2 * i], by = points[2 * i + 1];
                nearest = std::min(nearest, SegmentDistance(x, y, ax, ay, bx, by));
                // Even-odd crossing test: a ray going right from the point flips inside at each
                // edge it crosses. The distance's magnitude is always the nearest edge's, and only
                // its sign comes from this test.
                if ((by > y) != (ay > y) && x < (ax - bx) * (y - by) / (ay - by) + bx)
                    inside = !inside;
            }
            return inside ? -nearest : nearest;
        },
        box);
}

// A capsule: every point within width / 2 of the segment, so the ends are round.
ShapePtr Segment(double xa, double ya, double xb, double yb, double width) {
    double half = width / 2;
    return Make(
        [=](double x, double y) { return SegmentDistance(x, y, xa, ya, xb, yb) - half; },
        {std::min(xa, xb) - half, std::min(ya, yb) - half, std::max(xa, xb) + half,
         std::max(ya, yb) + half});
}

// Corners alternate between outer and inner radius, 180 / points degrees apart, starting straight
// up. With y pointing down, -90 degrees is up. With 4 points that makes 8 corners, 45 degrees
// apart.
ShapePtr Star(double cx, double cy, double outer, double inner, int points) {
    std::vector<double> corners;
    for (int i = 0; i < 2 * points; ++i) {
        double angle = M_PI * i / points - M_PI / 2;
        double radius = i % 2 == 0 ? outer : inner;
        corners.push_back(cx + radius * std::cos(angle));
        corners.push_back(cy + radius * std::sin(angle));
    }
    return Polygon(corners);
}

// Inside either part means the smallest distance of all parts. The box starts from the first part
// and grows to hold them all.
ShapePtr Union(std::vector<ShapePtr> parts) {
    Box box = parts.front()->Bounds();
    for (const ShapePtr& part : parts) box = Merge(box, part->Bounds());
    return Make(
        [parts](double x, double y) {
            double d = 1e9;
            for (const ShapePtr& part : parts) d = std::min(d, part->Distance(x, y));
            return d;
        },
        box);
}

// Inside both parts means the larger distance. Where the boxes don't overlap the box comes out
// inverted, and Fill then draws nothing.
ShapePtr Intersect(ShapePtr a, ShapePtr b) {
    Box ba = a->Bounds(), bb = b->Bounds();
    Box box{std::max(ba.x0, bb.x0), std::max(ba.y0, bb.y0), std::min(ba.x1, bb.x1),
            std::min(ba.y1, bb.y1)};
    return Make([a, b](double x, double y) { return std::max(a->Distance(x, y), b->Distance(x, y)); },
                box);
}

// Negating the cut's distance turns its inside into outside. a's own box is enough, because
// cutting only removes area.
ShapePtr Subtract(ShapePtr a, ShapePtr cut) {
    return Make(
        [a, cut](double x, double y) { return std::max(a->Distance(x, y), -cut->Distance(x, y)); },
        a->Bounds());
}

// A negative `by` shrinks the shape, which gives the inner fills inside an outline. The box is
// widened only when the shape grows.
ShapePtr Grow(ShapePtr shape, double by) {
    return Make([shape, by](double x, double y) { return shape->Distance(x, y) - by; },
                Widen(shape->Bounds(), std::max(by, 0.0)));
}

// A band straddling the edge, width / 2 on each side of it.
ShapePtr Stroke(ShapePtr shape, double width) {
    double half = width / 2;
    return Make([shape, half](double x, double y) { return std::abs(shape->Distance(x, y)) - half; },
                Widen(shape->Bounds(), half));
}

ShapePtr Move(ShapePtr shape, double dx, double dy) {
    Box b = shape->Bounds();
    return Make([shape, dx, dy](double x, double y) { return shape->Distance(x - dx, y - dy); },
                {b.x0 + dx, b.y0 + dy, b.x1 + dx, b.y1 + dy});
}

// Scales about the origin, then shifts. Multiplying the distance back by scale keeps it in canvas
// pixels for Fill's ramp. At scale 1.06, an edge 1 unit away in letter space reads as 1.06 pixels.
ShapePtr Place(ShapePtr shape, double scale, double dx, double dy) {
    Box b = shape->Bounds();
    return Make(
        [shape, scale, dx, dy](double x, double y) {
            return shape->Distance((x - dx) / scale, (y - dy) / scale) * scale;
        },
        {b.x0 * scale + dx, b.y0 * scale + dy, b.x1 * scale + dx, b.y1 * scale + dy});
}

// Samples the original shape at the point turned back by `degrees`, so the shape itself appears
// turned by `degrees`. Because y points down, positive angles turn it clockwise on screen.
ShapePtr Rotate(ShapePtr shape, double cx, double cy, double degrees) {
    double c = std::cos(degrees * M_PI / 180), s = std::sin(degrees * M_PI / 180);
    Box b = shape->Bounds();
    // The turned box's bounds: the farthest corner from the centre bounds it all.
    double reach = 0;
    for (double x : {b.x0, b.x1})
        for (double y : {b.y0, b.y1}) reach = std::max(reach, Length(x - cx, y - cy));
    return Make(
        [=](double x, double y) {
            double dx = x - cx, dy = y - cy;
            return shape->Distance(cx + dx * c + dy * s, cy - dx * s + dy * c);
        },
        {cx - reach, cy - reach, cx + reach, cy + reach});
}

// Angles are in degrees, 0 pointing right and increasing clockwise on screen. When toDegrees is
// smaller than fromDegrees, the arc runs the other way.
ShapePtr Arc(double cx, double cy, double radius, double fromDegrees, double toDegrees,
             double width) {
    // A polyline fine enough that its corners never show.
    int steps = std::max(4, int(std::abs(toDegrees - fromDegrees) / 6));
    std::vector<ShapePtr> pieces;
    double px = 0, py = 0;
    for (int i = 0; i <= steps; ++i) {
        double a = (fromDegrees + (toDegrees - fromDegrees) * i / steps) * M_PI / 180;
        double x = cx + radius * std::cos(a), y = cy + radius * std::sin(a);
        if (i > 0) pieces.push_back(Segment(px, py, x, y, width));
        px = x, py = y;
    }
    return Union(std::move(pieces));
}

Paint Solid(Colour c) {
    return [c](double, double) { return c; };
}

// Clamped, so everything above y0 is c0 and everything below y1 is c1. x is ignored.
Paint VerticalGradient(double y0, Colour c0, double y1, Colour c1) {
    return [=](double, double y) { return Mix(c0, c1, std::clamp((y - y0) / (y1 - y0), 0.0, 1.0)); };
}

// c0 at the centre, fading to c1 at `radius` and beyond.
Paint RadialGradient(double cx, double cy, double radius, Colour c0, Colour c1) {
    return [=](double x, double y) {
        return Mix(c0, c1, std::clamp(Length(x - cx, y - cy) / radius, 0.0, 1.0));
    };
}

// Four floats per pixel: red, green and blue premultiplied by coverage, then the coverage. All
// zero means nothing has been drawn there.
Canvas::Canvas(int width, int height)
    : width_(width), height_(height), pixels_(size_t(width) * height * 4, 0.0f) {}

void Canvas::Fill(const ShapePtr& shape, const Paint& paint, double opacity) {
    Box box = shape->Bounds();
    // Visits only the shape's box plus one pixel of margin for the ramp, clipped to the canvas.
    int x0 = std::max(0, int(std::floor(box.x0)) - 1), y0 = std::max(0, int(std::floor(box.y0)) - 1);
    int x1 = std::min(width_, int(std::ceil(box.x1)) + 1);
    int y1 = std::min(height_, int(std::ceil(box.y1)) + 1);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            double cx = x + 0.5, cy = y + 0.5;
            // Coverage from the distance at the pixel's centre: a one-pixel ramp.
            double cover = std::clamp(0.5 - shape->Distance(cx, cy), 0.0, 1.0) * opacity;
            // A distance of -0.5 or less covers a pixel fully, 0 covers it half, and a centre 0.2
            // outside the edge gets 0.3, before opacity.
            if (cover <= 0) continue;
            Colour c = paint(cx, cy);
            float* p = &pixels_[(size_t(y) * width_ + x) * 4];
            // "Over" blending on premultiplied values: the old value keeps 1 - cover and the new
            // colour adds cover of itself. A red of 200 at cover 0.5 over an empty pixel stores
            // 100 with coverage 0.5.
            p[0] = float(p[0] * (1 - cover) + c.r * cover);
            p[1] = float(p[1] * (1 - cover) + c.g * cover);
            p[2] = float(p[2] * (1 - cover) + c.b * cover);
            p[3] = float(p[3] * (1 - cover) + cover);
        }
    }
}

void Canvas::Fill(const ShapePtr& shape, Colour colour, double opacity) {
    Fill(shape, Solid(colour), opacity);
}

void Canvas::FillAll(const Paint& paint) {
    // A rectangle the size of the canvas covers every pixel fully.
    Fill(Rect(0, 0, width_, height_), paint);
}

// Replaces the pixel with a fully covered colour, ignoring points off the canvas.
void Canvas::Plot(int x, int y, Colour colour) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    float* p = &pixels_[(size_t(y) * width_ + x) * 4];
    p[0] = float(colour.r), p[1] = float(colour.g), p[2] = float(colour.b), p[3] = 1.0f;
}

// Undoes the premultiplication by dividing by coverage. An empty pixel gives the zero colour.
Colour Canvas::ColourAt(int x, int y) const {
    double cover = CoverageAt(x, y);
    if (cover <= 0) return {};
    const float* p = &pixels_[(size_t(y) * width_ + x) * 4];
    return {p[0] / cover, p[1] / cover, p[2] / cover};
}

double Canvas::CoverageAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return pixels_[(size_t(y) * width_ + x) * 4 + 3];
}

// Places `other` with its top-left at (x, y), clipping at the edges. The source is already
// premultiplied, so it is added as it stands onto the destination scaled by 1 - source coverage.
void Canvas::Paste(const Canvas& other, int x, int y) {
    for (int sy = 0; sy < other.height_; ++sy)
        for (int sx = 0; sx < other.width_; ++sx) {
            int tx = x + sx, ty = y + sy;
            if (tx < 0 || ty < 0 || tx >= width_ || ty >= height_) continue;
            const float* from = &other.pixels_[(size_t(sy) * other.width_ + sx) * 4];
            float* to = &pixels_[(size_t(ty) * width_ + tx) * 4];
            for (int i = 0; i < 4; ++i) to[i] = to[i] * (1 - from[3]) + from[i];
        }
}

// Indexes `layer` with this canvas's width and height, so the layer must be exactly the same size
// as this canvas.
void Canvas::PasteMasked(const Canvas& layer, const ShapePtr& mask) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            // The mask's coverage, with the same one-pixel ramp that Fill uses.
            double keep = std::clamp(0.5 - mask->Distance(x + 0.5, y + 0.5), 0.0, 1.0);
            if (keep <= 0) continue;
            const float* from = &layer.pixels_[(size_t(y) * width_ + x) * 4];
            float* to = &pixels_[(size_t(y) * width_ + x) * 4];
            float a = float(from[3] * keep);
            // The layer's colour is premultiplied, so scaling it by keep also scales its weight,
            // matching `a` for the destination.
            for (int i = 0; i < 3; ++i) to[i] = float(to[i] * (1 - a) + from[i] * keep);
            to[3] = to[3] * (1 - a) + a;
        }
}

std::vector<uint8_t> Canvas::ToRgb() const {
    // The buffer starts at zero, pure black, which is what every pixel below half coverage stays
    // as: transparent to the game.
    std::vector<uint8_t> rgb(size_t(width_) * height_ * 3, 0);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            if (CoverageAt(x, y) < 0.5) continue;
            Colour c = ColourAt(x, y);
            uint8_t* out = &rgb[(size_t(y) * width_ + x) * 3];
            out[0] = uint8_t(std::clamp(std::lround(c.r), 0L, 255L));
            out[1] = uint8_t(std::clamp(std::lround(c.g), 0L, 255L));
            out[2] = uint8_t(std::clamp(std::lround(c.b), 0L, 255L));
            // An opaque pixel that rounds to pure black would be read as transparent, so it is
            // lifted to NearBlack.
            if (out[0] == 0 && out[1] == 0 && out[2] == 0) out[0] = out[1] = out[2] = NearBlack;
        }
    return rgb;
}
