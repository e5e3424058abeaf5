// The holes and the mole, drawn in the coordinates of one 42 x 42 cell.
#include "tools/art.h"

namespace {

const Colour DirtLight = Rgb(196, 140, 84);
const Colour DirtDark = Rgb(128, 82, 44);
const Colour DirtEdge = Rgb(78, 48, 26);
const Colour HoleDeep = Rgb(26, 16, 12);
const Colour HoleNear = Rgb(58, 36, 22);
const Colour FurLight = Rgb(150, 104, 70);
const Colour FurDark = Rgb(96, 62, 40);
const Colour FurEdge = Rgb(48, 28, 18);
const Colour Muzzle = Rgb(238, 204, 164);
const Colour Pink = Rgb(246, 128, 146);
// Kept off pure black, which the game reads as transparent, so the eyes stay opaque.
const Colour Ink = Rgb(NearBlack, NearBlack, NearBlack);
const Colour White = Rgb(255, 255, 255);

// The hole: a mound of dirt round a dark opening. The mole stands at
// HoleCentreY, so what lies below that line and outside the opening hides it.
constexpr double HoleCentreX = 21, HoleCentreY = 33.5;
// The mound spans x 0.5 to 41.5 and y 26.5 to 41.5, inside the 42-unit cell. Its centre is half a
// unit lower than the opening's.
constexpr double MoundRx = 20.5, MoundRy = 7.5;
// The opening spans y 28.7 to 38.3; its gradient runs from 29 to 38.
constexpr double OpeningRx = 15, OpeningRy = 4.8;

// Maps cell coordinates onto the canvas.
struct Cell {
    double x, y, s;
    // Cell units are scaled by s and offset by the cell's top-left. At the title's scale of 1.78
    // with x = 6, HoleCentreX 21 lands at 6 + 37.38 = 43.38.
    double X(double cx) const { return x + cx * s; }
    double Y(double cy) const { return y + cy * s; }
    // Radii and widths are scaled too, so a whole mole grows with s.
    ShapePtr Ellipse(double cx, double cy, double rx, double ry) const {
        return ::Ellipse(X(cx), Y(cy), rx * s, ry * s);
    }
    ShapePtr Circle(double cx, double cy, double r) const { return ::Circle(X(cx), Y(cy), r * s); }
    ShapePtr Segment(double xa, double ya, double xb, double yb, double w) const {
        return ::Segment(X(xa), Y(ya), X(xb), Y(yb), w * s);
    }
};

ShapePtr Mound(const Cell& c) { return c.Ellipse(HoleCentreX, HoleCentreY + 0.5, MoundRx, MoundRy); }
ShapePtr Opening(const Cell& c) { return c.Ellipse(HoleCentreX, HoleCentreY, OpeningRx, OpeningRy); }

void DrawMound(Canvas& canvas, const Cell& c) {
    canvas.Fill(Mound(c), DirtEdge);
    // Shrinking the mound by 0.9 units leaves its outline showing as a rim around the dirt.
    ShapePtr inner = Grow(Mound(c), -0.9 * c.s);
    canvas.Fill(inner, VerticalGradient(c.Y(26), DirtLight, c.Y(41), DirtDark));
    // Clods on the mound catch the light.
    for (double cx : {4.5, 9.0, 33.0, 37.5})
        canvas.Fill(c.Circle(cx, cx < 20 ? 31.5 : 32.0, 1.3), Rgb(214, 164, 108));
}

void DrawOpening(Canvas& canvas, const Cell& c) {
    // The opening grown by 0.8 units makes the dark edge around it.
    canvas.Fill(Grow(Opening(c), 0.8 * c.s), DirtEdge);
    canvas.Fill(Opening(c), VerticalGradient(c.Y(29), HoleDeep, c.Y(38), HoleNear));
}

// The front lip of the mound, drawn over the mole's body.
void DrawFrontLip(Canvas& canvas, const Cell& c) {
    // Everything from the hole's middle line down, with two units of margin on each side of the
    // cell.
    ShapePtr lowerHalf = Rect(c.X(-2), c.Y(HoleCentreY), c.X(44), c.Y(44));
    // Only the mound's dirt outside the opening and below the middle line is repainted over the
    // mole's body. The mole then looks as if it stands inside the opening, behind the front dirt.
    ShapePtr lip = Intersect(Subtract(Grow(Mound(c), -0.9 * c.s), Opening(c)), lowerHalf);
    canvas.Fill(lip, VerticalGradient(c.Y(34), DirtLight, c.Y(41), DirtDark));
    // Restores the lower half of the opening's edge, which the mole's body had covered.
    ShapePtr rim = Intersect(Stroke(Opening(c), 1.4 * c.s), lowerHalf);
    canvas.Fill(rim, DirtEdge);
}

void DrawEye(Canvas& canvas, const Cell& c, double cx, double cy) {
    canvas.Fill(c.Ellipse(cx, cy, 1.9, 2.3), Ink);
    // The highlight sits up and to the left of the eye's centre.
    canvas.Fill(c.Circle(cx - 0.6, cy - 0.9, 0.75), White);
}

void DrawCrossEye(Canvas& canvas, const Cell& c, double cx, double cy) {
    canvas.Fill(c.Segment(cx - 2, cy - 2, cx + 2, cy + 2, 1.3), Ink);
    canvas.Fill(c.Segment(cx - 2, cy + 2, cx + 2, cy - 2, 1.3), Ink);
}

void DrawWhiskers(Canvas& canvas, const Cell& c, double cy) {
    for (double side : {-1.0, 1.0}) {
        // Two whiskers on each side, running from 5.5 to 12.5 units off the centre line.
        double x0 = HoleCentreX + side * 5.5, x1 = HoleCentreX + side * 12.5;
        canvas.Fill(c.Segment(x0, cy, x1, cy - 1.6, 0.55), FurEdge, 0.8);
        canvas.Fill(c.Segment(x0, cy + 1.3, x1, cy + 1.8, 0.55), FurEdge, 0.8);
    }
}

// The face, its centre line at HoleCentreX and its eyes at eyeY.
void DrawFace(Canvas& canvas, const Cell& c, double eyeY, bool struck) {
    const double x = HoleCentreX;
    canvas.Fill(c.Ellipse(x, eyeY + 9, 7.5, 5.6), Muzzle);
    for (double side : {-1.0, 1.0})
        canvas.Fill(c.Ellipse(x + side * 8.6, eyeY + 6.2, 2.3, 1.6), Pink, 0.55);
    // A struck mole gets crossed eyes and an open mouth. Any other pose gets round eyes and two
    // front teeth split by a grey line.
    if (struck) {
        DrawCrossEye(canvas, c, x - 5, eyeY);
        DrawCrossEye(canvas, c, x + 5, eyeY);
        // A dazed open mouth with a tongue.
        canvas.Fill(c.Ellipse(x, eyeY + 11.2, 2.6, 2.0), Rgb(120, 30, 40));
        canvas.Fill(c.Ellipse(x + 0.6, eyeY + 12.3, 1.5, 1.0), Pink);
    } else {
        DrawEye(canvas, c, x - 5, eyeY);
        DrawEye(canvas, c, x + 5, eyeY);
        canvas.Fill(c.Segment(x, eyeY + 8.5, x, eyeY + 10.4, 0.6), FurEdge, 0.7);
        canvas.Fill(Rect(c.X(x - 1.6), c.Y(eyeY + 10.4), c.X(x + 1.6), c.Y(eyeY + 12.6)), White);
        canvas.Fill(c.Segment(x, eyeY + 10.6, x, eyeY + 12.4, 0.4), Rgb(190, 180, 170));
    }
    // The nose and whiskers come after either branch, so they lie on top of the muzzle and mouth.
    canvas.Fill(c.Ellipse(x, eyeY + 6.4, 3.1, 2.3), Pink);
    canvas.Fill(c.Ellipse(x - 1, eyeY + 5.6, 1.1, 0.7), Rgb(255, 210, 220));
    DrawWhiskers(canvas, c, eyeY + 7.6);
}

// The body with its face; `top` is where the head's crown stands.
void DrawMoleBody(Canvas& canvas, const Cell& c, double top, bool struck) {
    // The body's ellipse has ry 16 and centre top + 16, so its highest point is exactly `top`.
    // With top 5.5 the body spans 5.5 to 37.5.
    ShapePtr body = c.Ellipse(HoleCentreX, top + 16, 12.5, 16);
    canvas.Fill(Grow(body, 1.0 * c.s), FurEdge);
    canvas.Fill(body, RadialGradient(c.X(HoleCentreX - 4), c.Y(top + 5), 20 * c.s, FurLight, FurDark));
    canvas.Fill(c.Ellipse(HoleCentreX - 5, top + 4.5, 3.5, 1.6), Rgb(178, 132, 96), 0.7);
    if (struck) {
        // A bump rises where the hammer fell.
        ShapePtr bump = c.Ellipse(HoleCentreX + 3, top + 0.8, 4, 3);
        canvas.Fill(Grow(bump, 0.8 * c.s), FurEdge);
        canvas.Fill(bump, Rgb(238, 120, 126));
        canvas.Fill(c.Ellipse(HoleCentreX + 2, top, 1.4, 0.9), Rgb(255, 200, 200));
    }
    // The eyes sit 10 units below the crown.
    DrawFace(canvas, c, top + 10, struck);
}

void DrawPaws(Canvas& canvas, const Cell& c) {
    for (double cx : {11.5, 30.5}) {
        // The paws sit at y 33.6, just below the hole's middle line, resting on the front lip.
        ShapePtr paw = c.Ellipse(cx, 33.6, 4.4, 2.6);
        canvas.Fill(Grow(paw, 0.8 * c.s), FurEdge);
        canvas.Fill(paw, Rgb(250, 176, 170));
        for (double dx : {-2.2, 0.0, 2.2})
            canvas.Fill(c.Segment(cx + dx, 34.4, cx + dx, 35.8, 0.6), Rgb(255, 250, 240));
    }
}

void DrawDizzyStars(Canvas& canvas, const Cell& c) {
    const double points[3][2] = {{6, 6.5}, {36, 6}, {14.5, 2.4}};
    const double sizes[3] = {3.6, 3.4, 2.2};
    for (int i = 0; i < 3; ++i) {
        // Each star's inner radius is 0.45 of its outer radius.
        ShapePtr star = Star(c.X(points[i][0]), c.Y(points[i][1]), sizes[i] * c.s, sizes[i] * 0.45 * c.s);
        canvas.Fill(Grow(star, 0.7 * c.s), Rgb(150, 80, 10));
        canvas.Fill(star, Rgb(255, 236, 70));
    }
}

}  // namespace

void DrawHole(Canvas& canvas, double x, double y, double scale) {
    Cell c{x, y, scale};
    DrawMound(canvas, c);
    DrawOpening(canvas, c);
}

void DrawMoleInHole(Canvas& canvas, double x, double y, double scale, MolePose pose) {
    // A separate layer is needed because the mole is clipped by the mask before the lip goes over
    // it.
    Cell c{x, y, scale};
    DrawHole(canvas, x, y, scale);
    if (pose == MolePose::Hidden) return;
    // The mole rises from inside the opening: it shows above the hole's middle
    // line and inside the opening, and the front lip covers the rest.
    ShapePtr showing = Union({Rect(c.X(-2), c.Y(-2), c.X(44), c.Y(HoleCentreY)), Opening(c)});
    // The layer is the size of the target canvas, which PasteMasked requires.
    Canvas layer(canvas.Width(), canvas.Height());
    // A smaller `top` raises the mole: Peeking at 15 shows only the head above 33.5, Up at 5.5
    // shows the most, and Struck at 7.5 sits two units lower than Up.
    double top = pose == MolePose::Peeking ? 15 : pose == MolePose::Struck ? 7.5 : 5.5;
    DrawMoleBody(layer, c, top, pose == MolePose::Struck);
    canvas.PasteMasked(layer, showing);
    // Order matters: the hole, then the clipped mole, then the front lip over its body. The paws
    // and stars go last so nothing covers them.
    DrawFrontLip(canvas, c);
    if (pose != MolePose::Peeking) DrawPaws(canvas, c);
    if (pose == MolePose::Struck) DrawDizzyStars(canvas, c);
}

Canvas DrawMoleSheet() {
    // The four poses sit left to right in the order Hidden, Peeking, Up, Struck, each at x = i *
    // 42.
    Canvas sheet(4 * MoleSize, MoleSize);
    const MolePose poses[4] = {MolePose::Hidden, MolePose::Peeking, MolePose::Up, MolePose::Struck};
    for (int i = 0; i < 4; ++i) {
        // Drawing each pose on its own 42 x 42 canvas clips it to its cell, even though the mask
        // reaches two units past the cell's edges.
        Canvas piece(MoleSize, MoleSize);
        DrawMoleInHole(piece, 0, 0, 1, poses[i]);
        sheet.Paste(piece, i * MoleSize, 0);
    }
    return sheet;
}
