// The title picture with its lettering, and the Start and End buttons.
#include <cmath>

#include "tools/art.h"
#include "tools/pixel_font.h"

namespace {

const Colour Ink = Rgb(NearBlack, NearBlack, NearBlack);

// The lettering's strokes, in a letter box 36 units high (cap top 0, baseline
// 36), each letter starting at x 0; strokes are StrokeWidth wide.
constexpr double StrokeWidth = 7;
// Strokes are centred on their paths, so a path half a stroke in from an edge puts the stroke's
// outer side on that edge.
constexpr double Half = StrokeWidth / 2;
constexpr double XHeight = 14;  // the centre line of a lowercase letter's top
// A baseline stroke's centre at 36 - 3.5 = 32.5 puts its lower side on 36.
constexpr double Base = 36 - Half;

struct Letter {
    // The letter's advance before the gap; the bobbing doesn't change it.
    double width;
    std::vector<ShapePtr> strokes;
};

ShapePtr Line(double xa, double ya, double xb, double yb) {
    return Segment(xa, ya, xb, yb, StrokeWidth);
}

std::vector<Letter> Lettering() {
    const double w = StrokeWidth;
    // The bowl fills the x-height: (32.5 - 14) / 2 = 9.25, so `mid` = 23.25.
    double bowl = (Base - XHeight) / 2;  // radius of a round lowercase bowl
    double mid = XHeight + bowl;
    // The nine letters, in the order of the string below.
    return {
        {20, {Line(Half, XHeight, 20 - Half, XHeight), Line(20 - Half, XHeight, Half, Base),
              Line(Half, Base, 20 - Half, Base)}},
        {22, {Line(Half + 1, mid, 22 - Half - 1, mid), Arc(11, mid, bowl, 0, -310, w)}},
        {31, {Line(Half, XHeight - 1, Half, Base), Arc(Half + 6.5, XHeight + 6.5, 6.5, 180, 360, w),
              Line(Half + 13, XHeight + 6.5, Half + 13, Base),
              Arc(Half + 19.5 - 3, XHeight + 6.5, 6.5, 180, 360, w),
              Line(31 - Half, XHeight + 6.5, 31 - Half, Base)}},
        {23, {Line(Half, Half, Half, Base), Arc(23 - Half - bowl, mid, bowl, 0, 360, w)}},
        {7, {Circle(Half, 4, 4.2), Line(Half, XHeight, Half, Base)}},
        {17, {Line(5.5, 3, 5.5, Base - 5), Arc(11, Base - 5, 5.5, 180, 90, w),
              Line(1, XHeight, 15, XHeight)}},
        {7, {Line(Half, Half, Half, 23), Circle(Half, 32, 4.2)}},
        {34, {Arc(16, 17.5, 14, 0, 360, w), Line(20, 24, 30, Base)}},
        {22, {Line(7, Half, 22 - Half, Half), Line(22 - Half - 3, Half, 22 - Half - 3, 24),
              Arc(22 - Half - 3 - 6.8, 24, 6.8, 0, 150, w)}},
    };
}

// "zembit!QJ" as one shape, its box from (x, y), each letter's strokes
// scaled, the letters bobbing up and down a little like a jingle.
ShapePtr LogoShape(double x, double y, double scale, double gap) {
    std::vector<ShapePtr> parts;
    double left = x;
    int index = 0;
    for (const Letter& letter : Lettering()) {
        // Every second letter drops by 2.5 scaled units.
        double bob = (index++ % 2 == 0 ? 0 : 2.5) * scale;
        for (const ShapePtr& stroke : letter.strokes) {
            // Place scales each stroke about the letter box's origin, then moves it to the
            // letter's left edge and the bobbed top.
            parts.push_back(Place(stroke, scale, left, y + bob));
        }
        left += (letter.width + gap) * scale;
    }
    return Union(std::move(parts));
}

double LogoWidth(double scale, double gap) {
    // Starting at -gap counts one gap fewer than letters. Here the widths add up to 183; with 8
    // gaps of 2.5 the total is 203, times 1.06 gives 215.18.
    double width = -gap;
    for (const Letter& letter : Lettering()) width += letter.width + gap;
    return width * scale;
}

void DrawSunburst(Canvas& canvas, double cx, double cy) {
    canvas.FillAll(VerticalGradient(0, Rgb(110, 190, 255), 130, Rgb(200, 236, 255)));
    // 24 slices of 15 degrees each, with every second one lit, makes 12 rays.
    for (int ray = 0; ray < 24; ray += 2) {
        double a0 = ray * M_PI / 12, a1 = (ray + 1) * M_PI / 12;
        // Each ray reaches 400 pixels out, past every corner of the screen, so no ray ends on
        // screen.
        canvas.Fill(Polygon({cx, cy, cx + 400 * std::cos(a0), cy + 400 * std::sin(a0),
                             cx + 400 * std::cos(a1), cy + 400 * std::sin(a1)}),
                    Rgb(255, 255, 255), 0.22);
    }
}

void DrawHills(Canvas& canvas) {
    canvas.Fill(Ellipse(30, 150, 110, 40), Rgb(120, 200, 104));
    canvas.Fill(Ellipse(236, 146, 100, 36), Rgb(120, 200, 104));
    // The ground's top is at 214 - 92 = 122, where its gradient starts.
    ShapePtr ground = Ellipse(128, 214, 230, 92);
    canvas.Fill(Grow(ground, 1), Rgb(60, 130, 50));
    canvas.Fill(ground, VerticalGradient(122, Rgb(150, 222, 100), 160, Rgb(96, 176, 70)));
}

void DrawLogo(Canvas& canvas) {
    const double scale = 1.06, gap = 2.5;
    // The logo is centred across the screen: (256 - 215.18) / 2 = 20.41.
    double x = (ScreenWidth - LogoWidth(scale, gap)) / 2, y = 9;
    ShapePtr logo = LogoShape(x, y, scale, gap);
    ShapePtr outline = Grow(logo, 2.2);
    // A stack of outline copies, deepest first, shifted 0.6 right for every pixel down, builds a
    // solid extrusion under the letters.
    for (double depth = 4; depth >= 1; --depth)
        canvas.Fill(Move(outline, depth * 0.6, depth), Rgb(150, 40, 30));
    canvas.Fill(outline, Rgb(60, 16, 24));
    canvas.Fill(logo, VerticalGradient(y + 6, Rgb(255, 246, 130), y + 40, Rgb(255, 128, 30)));
    // A glint along the top-left edges of every stroke.
    canvas.Fill(Subtract(logo, Move(logo, 1.2, 1.6)), Rgb(255, 255, 230), 0.9);
}

void DrawToyHammer(Canvas& canvas, double cx, double cy, double degrees) {
    std::vector<ShapePtr> parts;
    ShapePtr handle = RoundRect(cx - 2.5, cy, cx + 2.5, cy + 44, 2.5);
    ShapePtr head = RoundRect(cx - 17, cy - 10, cx + 17, cy + 6, 6);
    ShapePtr capLeft = RoundRect(cx - 19, cy - 11, cx - 12, cy + 7, 3);
    ShapePtr capRight = RoundRect(cx + 12, cy - 11, cx + 19, cy + 7, 3);
    // Every part turns about (cx, cy), the top of the handle inside the head. The gradients are
    // paints in screen coordinates, so they still run straight down the screen.
    auto turned = [&](ShapePtr s) { return Rotate(s, cx, cy, degrees); };
    // One outline around the whole hammer, drawn first, so the parts don't outline each other.
    canvas.Fill(turned(Grow(Union({handle, head, capLeft, capRight}), 1.3)), Rgb(60, 16, 24));
    canvas.Fill(turned(handle), VerticalGradient(cy, Rgb(255, 226, 120), cy + 44, Rgb(220, 160, 60)));
    canvas.Fill(turned(head), VerticalGradient(cy - 10, Rgb(255, 110, 110), cy + 6, Rgb(200, 40, 50)));
    canvas.Fill(turned(RoundRect(cx - 12, cy - 8, cx + 8, cy - 5, 1.5)), Rgb(255, 190, 190));
    for (ShapePtr cap : {capLeft, capRight})
        canvas.Fill(turned(cap), VerticalGradient(cy - 11, Rgb(255, 240, 120), cy + 7, Rgb(240, 180, 40)));
}

void DrawVersionPlate(Canvas& canvas) {
    // The plate reaches y = 164, past the bottom of the screen, so only its top corners are
    // rounded. VersionTextArea lies within it.
    ShapePtr plate = RoundRect(164, 140.5, 251, 164, 4);
    canvas.Fill(plate, Rgb(110, 70, 36));
    canvas.Fill(Grow(plate, -1.2), VerticalGradient(141, Rgb(255, 250, 226), 160, Rgb(240, 226, 186)));
}

Canvas DrawButton(const std::string& label, bool highlighted) {
    Canvas canvas(ButtonPictureWidth, ButtonPictureHeight);
    // The button constants are inclusive, hence the + 1. Pixels 89 through 166 are covered, the
    // last column of the 167-wide picture. Everything left of ButtonLeft stays empty and so
    // transparent.
    ShapePtr face = RoundRect(ButtonLeft, ButtonTop, ButtonRight + 1, ButtonBottom + 1, 4);
    Colour top = highlighted ? Rgb(255, 150, 70) : Rgb(150, 162, 190);
    Colour low = highlighted ? Rgb(222, 60, 36) : Rgb(98, 108, 140);
    canvas.Fill(face, highlighted ? Rgb(90, 20, 16) : Rgb(50, 54, 76));
    canvas.Fill(Grow(face, -1), VerticalGradient(ButtonTop, top, ButtonBottom, low));
    canvas.Fill(RoundRect(ButtonLeft + 3, ButtonTop + 2, ButtonRight - 2, ButtonTop + 5, 1.5),
                Rgb(255, 255, 255), highlighted ? 0.45 : 0.25);
    const double scale = 2;
    // Centres the label across the 78-pixel face and rounds to a whole pixel.
    double x = std::round(ButtonLeft + (ButtonRight + 1 - ButtonLeft - TextWidth(label, scale)) / 2);
    double y = ButtonTop + 2;
    // A shadow one pixel down and right, in a darker shade of the button's colour.
    canvas.Fill(TextShape(label, x + 1, y + 1, scale), highlighted ? Rgb(120, 24, 16) : Rgb(60, 64, 88));
    canvas.Fill(TextShape(label, x, y, scale), highlighted ? Rgb(255, 255, 240) : Rgb(214, 220, 232));
    return canvas;
}

}  // namespace

Canvas DrawTitle() {
    Canvas canvas(ScreenWidth, ScreenHeight);
    DrawSunburst(canvas, 128, 34);
    DrawHills(canvas);
    // At scale 1.78 the mole's cell spans about 75 pixels: x 6 to 80.8, y 70 to 144.8.
    DrawMoleInHole(canvas, 6, 70, 1.78, MolePose::Up);
    DrawToyHammer(canvas, 214, 96, 28);
    // The logo goes on after the mole and hammer so it lies on top of them. The version plate
    // comes last.
    DrawLogo(canvas);
    DrawVersionPlate(canvas);
    return canvas;
}

// Start and End share one drawing and differ only in their label.
Canvas DrawStartButton(bool highlighted) { return DrawButton("Start", highlighted); }

Canvas DrawEndButton(bool highlighted) { return DrawButton("End", highlighted); }
