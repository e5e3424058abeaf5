// The playing field: the meadow behind it and the lawn board with its holes.
#include <cmath>

#include "tools/art.h"

namespace {

const Colour SkyTop = Rgb(96, 170, 240);
const Colour SkyLow = Rgb(206, 236, 255);
const Colour Cloud = Rgb(255, 255, 255);
const Colour CloudShade = Rgb(214, 230, 248);
const Colour HillFar = Rgb(128, 196, 120);
const Colour HillNear = Rgb(96, 172, 84);
const Colour MeadowTop = Rgb(120, 196, 86);
const Colour MeadowLow = Rgb(70, 150, 60);
// The wood colours serve both the score sign and the board's frame.
const Colour WoodLight = Rgb(186, 124, 66);
const Colour WoodDark = Rgb(120, 72, 36);
const Colour WoodEdge = Rgb(66, 38, 20);
const Colour LawnA = Rgb(110, 186, 74);
const Colour LawnB = Rgb(96, 170, 64);
const Colour SignInside = Rgb(40, 30, 26);

// A repeatable scatter of points: the same picture on every build.
struct Scatter {
    // A linear congruential step: the seed alone fixes the whole sequence.
    uint32_t state;
    double Next() {
        state = state * 1664525u + 1013904223u;
        // Keeps the top 24 bits of the state, so the result lies in [0, 1). For example, (2^24 -
        // 1) / 2^24 is just under 1.
        return (state >> 8) / double(1u << 24);
    }
};

void DrawCloud(Canvas& canvas, double x, double y, double size) {
    std::vector<ShapePtr> puffs = {
        Circle(x, y, 6 * size), Circle(x + 8 * size, y - 4 * size, 8 * size),
        Circle(x + 18 * size, y - 1 * size, 7 * size), Circle(x + 26 * size, y + 2 * size, 5 * size),
        RoundRect(x - 4 * size, y, x + 30 * size, y + 7 * size, 3.5 * size)};
    ShapePtr cloud = Union(puffs);
    // The shade goes down first, shifted down by 1.5 * size. The white cloud then covers all of it
    // except a shaded lower rim.
    canvas.Fill(Move(cloud, 0, 1.5 * size), CloudShade);
    canvas.Fill(cloud, Cloud);
}

void DrawSky(Canvas& canvas) {
    // Past y = 70 the gradient clamps to SkyLow, down to the bottom of the picture.
    canvas.FillAll(VerticalGradient(0, SkyTop, 70, SkyLow));
    ShapePtr sun = Circle(232, 20, 11);
    // Two faint halos, the larger one first, glow around the sun before the disc itself is drawn.
    canvas.Fill(Grow(sun, 6), Rgb(255, 255, 230), 0.25);
    canvas.Fill(Grow(sun, 3), Rgb(255, 255, 230), 0.35);
    // The gradient's centre sits up and to the left of the sun's centre, so the bright spot is
    // off-centre.
    canvas.Fill(sun, RadialGradient(229, 17, 12, Rgb(255, 255, 230), Rgb(255, 214, 80)));
    DrawCloud(canvas, 16, 20, 0.9);
    DrawCloud(canvas, 130, 14, 0.7);
    DrawCloud(canvas, 186, 40, 0.6);
}

void DrawTree(Canvas& canvas, double x, double y) {
    canvas.Fill(RoundRect(x - 3, y, x + 3, y + 30, 2), VerticalGradient(y, Rgb(140, 92, 52), y + 30, Rgb(100, 62, 34)));
    ShapePtr crown = Union({Circle(x, y - 8, 13), Circle(x - 10, y + 1, 9), Circle(x + 10, y + 1, 9),
                            Circle(x, y + 3, 10)});
    // The crown grown by one pixel in a darker green becomes its outline once the crown is filled
    // over it.
    canvas.Fill(Grow(crown, 1), Rgb(40, 100, 40));
    canvas.Fill(crown, RadialGradient(x - 5, y - 12, 26, Rgb(120, 200, 90), Rgb(50, 130, 50)));
    const double apples[3][2] = {{-6, -6}, {5, -11}, {7, 2}};
    // Apple offsets are relative to the tree's (x, y).
    for (const auto& apple : apples) canvas.Fill(Circle(x + apple[0], y + apple[1], 1.6), Rgb(230, 50, 50));
}

void DrawMeadow(Canvas& canvas) {
    canvas.Fill(Ellipse(40, 96, 110, 38), HillFar);
    canvas.Fill(Ellipse(210, 100, 120, 42), HillFar);
    // The meadow is the top arc of an ellipse centred below the screen. Its top is at 194 - 118 =
    // 76, where the gradient starts.
    canvas.Fill(Ellipse(128, 194, 220, 118), VerticalGradient(76, MeadowTop, 160, MeadowLow));
    DrawTree(canvas, 230, 92);
    Scatter scatter{7};
    const Colour petals[4] = {Rgb(255, 255, 255), Rgb(255, 220, 60), Rgb(255, 140, 180),
                              Rgb(180, 150, 255)};
    // Flowers and grass draw from one Scatter in turn, so changing the flower count moves every
    // grass blade as well.
    for (int i = 0; i < 70; ++i) {
        double x = scatter.Next() * ScreenWidth, y = 96 + scatter.Next() * 64;
        // Petal colours cycle with i % 4.
        canvas.Fill(Circle(x, y, 1.3), petals[i % 4]);
        canvas.Fill(Circle(x, y, 0.5), Rgb(250, 200, 40));
    }
    for (int i = 0; i < 90; ++i) {
        double x = scatter.Next() * ScreenWidth, y = 100 + scatter.Next() * 60;
        canvas.Fill(Segment(x, y, x + 1, y - 3, 0.8), Rgb(64, 140, 54));
    }
}

// The sign behind the score and the time: dark inside for white text, its
// left edge cut by the screen's, its right edge under the board.
void DrawSign(Canvas& canvas) {
    ShapePtr board = RoundRect(-8, 11, 54, 86, 5);
    // A translucent shadow offset down and right, then the dark edge, then the wood shrunk by one
    // pixel inside it.
    canvas.Fill(Move(board, 1, 2), Rgb(30, 60, 24), 0.6);
    canvas.Fill(board, WoodEdge);
    canvas.Fill(Grow(board, -1), VerticalGradient(11, WoodLight, 86, WoodDark));
    // The inside also starts off-screen at x = -8, so only its right-hand corners are rounded on
    // screen.
    ShapePtr inside = RoundRect(-8, 14, 51, 83, 3);
    canvas.Fill(inside, VerticalGradient(14, Rgb(52, 40, 34), 83, SignInside));
}

void DrawBoard(Canvas& canvas) {
    ShapePtr frame = RoundRect(51, 1, 199, 155, 7);
    canvas.Fill(Move(frame, 2, 3), Rgb(30, 60, 24), 0.6);
    canvas.Fill(frame, WoodEdge);
    canvas.Fill(Grow(frame, -1), VerticalGradient(1, WoodLight, 155, WoodDark));
    // The lawn's half-pixel edges put its outline, the lawn grown by one, between the frame and
    // the grass.
    ShapePtr lawn = RoundRect(54.5, 4.5, 195.5, 151.5, 4);
    canvas.Fill(Grow(lawn, 1), WoodEdge);
    // Mown in a checker, one square a hole; the edges fall midway between holes.
    const double xs[4] = {40, 100.5, 148.5, 210}, ys[4] = {0, 52.5, 100.5, 160};
    // Each square is clipped to the lawn; the outer limits 40, 210, 0 and 160 lie beyond it.
    // Column 0's holes end at 55 + 42 = 97 and column 1's start at 104, which puts that edge at
    // 100.5.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            canvas.Fill(Intersect(lawn, Rect(xs[column], ys[row], xs[column + 1], ys[row + 1])),
                        (row + column) % 2 ? LawnB : LawnA);
    // A different seed from the meadow's, so the board's grass tufts follow a pattern of their
    // own.
    Scatter scatter{11};
    for (int i = 0; i < 120; ++i) {
        double x = 56 + scatter.Next() * 138, y = 8 + scatter.Next() * 142;
        canvas.Fill(Segment(x, y, x + 0.8, y - 2.2, 0.7), Rgb(78, 150, 52), 0.8);
    }
}

}  // namespace

Canvas DrawBackground() {
    Canvas canvas(ScreenWidth, ScreenHeight);
    // The sky first, then the meadow painted over its lower part.
    DrawSky(canvas);
    DrawMeadow(canvas);
    return canvas;
}

Canvas DrawTable() {
    Canvas canvas(ScreenWidth, ScreenHeight);
    DrawSign(canvas);  // tucked under the board's frame
    DrawBoard(canvas);
    // The holes are drawn at the mole positions at scale 1, with the same geometry as the mole
    // sheet's pieces, so a piece laid at that point fits its hole.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            DrawHole(canvas, MoleColumnX[column], MoleRowY[row], 1);
    return canvas;
}
