// The sparks of a hit, the result screen's frame and its "go on" button.
#include <cmath>
#include <string>

#include "tools/art.h"
#include "tools/pixel_font.h"

namespace {

// An 11 x 11 picture, with its centre at 5.5.
constexpr int SparkSize = 11;

void DrawTextWithShadow(Canvas& canvas, const std::string& text, double x, double y, double scale,
                        Colour colour, Colour shadow) {
    // The shadow is the text grown by one pixel all round, which makes an outline rather than an
    // offset shadow.
    canvas.Fill(Grow(TextShape(text, x, y, scale), 1), shadow);
    canvas.Fill(TextShape(text, x, y, scale), colour);
}

void DrawFramePanel(Canvas& canvas) {
    // The panel covers the top of the screen from y 5 to 81. ResultTextArea, 16..236 by 16..64,
    // lies within its dark inside.
    ShapePtr panel = RoundRect(3, 5, 253, 81, 9);
    // A shadow offset down and right, then the brown edge, then the gold shrunk by 1.2 inside it.
    canvas.Fill(Move(panel, 2, 3), Rgb(24, 40, 20), 0.7);
    canvas.Fill(panel, Rgb(70, 36, 10));
    canvas.Fill(Grow(panel, -1.2), VerticalGradient(5, Rgb(255, 226, 110), 81, Rgb(206, 136, 40)));
    ShapePtr inside = RoundRect(8, 10, 248, 76, 5);
    // The inside grown by 1.2 makes the brown groove between the gold and the dark blue.
    canvas.Fill(Grow(inside, 1.2), Rgb(90, 50, 16));
    canvas.Fill(inside, VerticalGradient(10, Rgb(36, 40, 86), 76, Rgb(22, 22, 50)));
    // Rivets in the gold.
    for (double x : {7.5, 248.5})
        for (double y : {9.0, 77.0}) {
            canvas.Fill(Circle(x, y, 1.6), Rgb(120, 70, 20));
            canvas.Fill(Circle(x - 0.4, y - 0.4, 0.9), Rgb(255, 250, 210));
        }
    // A few faint stars in the dark, clear of the text lines.
    const double stars[][2] = {{242, 18}, {243, 44}, {224, 70}, {120, 71}};
    for (const auto& s : stars) canvas.Fill(Star(s[0], s[1], 2.6, 1.0, 4), Rgb(120, 130, 200), 0.8);
}

}  // namespace

Canvas DrawSpark(int number) {
    const Colour colours[5] = {Rgb(255, 70, 70), Rgb(255, 224, 40), Rgb(70, 240, 90),
                               Rgb(60, 210, 255), Rgb(250, 90, 250)};
    // Numbers 1 to 5 pick the five colours in order, and 6 wraps to the first.
    Colour colour = colours[(number - 1) % 5];
    Canvas canvas(SparkSize, SparkSize);
    double c = SparkSize / 2.0;
    // A four-pointed star over a round core.
    ShapePtr sparkle = Union({Star(c, c, 5.6, 1.5, 4), Circle(c, c, 2.9)});
    // White at the centre, fading to the spark's colour 3.2 pixels out.
    canvas.Fill(sparkle, RadialGradient(c, c, 3.2, Rgb(255, 255, 255), colour));
    canvas.Fill(Circle(c, c, 1.4), Rgb(255, 255, 255));
    return canvas;
}

Canvas DrawResultFrame() {
    Canvas canvas(ScreenWidth, ScreenHeight);
    DrawFramePanel(canvas);
    // A mole pops up beside the results to cheer.
    DrawMoleInHole(canvas, 206, 104, 1, MolePose::Up);
    return canvas;
}

Canvas DrawGoOnButton() {
    Canvas canvas(128, 40);
    ShapePtr face = RoundRect(0, 0, 128, 40, 9);
    canvas.Fill(face, Rgb(70, 20, 12));
    canvas.Fill(Grow(face, -1.5), VerticalGradient(0, Rgb(255, 170, 70), 40, Rgb(226, 70, 40)));
    // A translucent white band near the top reads as a glossy highlight.
    canvas.Fill(RoundRect(6, 3, 122, 10, 3.5), Rgb(255, 255, 255), 0.35);
    const std::string big = "CLICK!", small = "OR PRESS A KEY";
    // Each line is centred in the 128-pixel width and rounded to a whole pixel.
    DrawTextWithShadow(canvas, big, std::round((128 - TextWidth(big, 2)) / 2), 6, 2,
                       Rgb(255, 255, 240), Rgb(110, 26, 16));
    DrawTextWithShadow(canvas, small, std::round((128 - TextWidth(small, 1)) / 2), 26, 1,
                       Rgb(255, 240, 200), Rgb(120, 34, 18));
    return canvas;
}
