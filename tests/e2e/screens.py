"""What each screen of the game should show, built from the game's own
pictures in its DATA folder, and the means to compare a screenshot with it.

An expectation holds, per pixel, the colour the screen must show there and
whether it is known: a picture drawn with black transparent fixes the pixels
where it is opaque and not black; where nothing fixed a pixel, what shows is
whatever an earlier screen left, so it is not compared.
"""

import numpy as np

from harness import HEIGHT, WIDTH, load_picture

TOLERANCE = 3  # per channel, for colour conversions on the way to the screen

VERSION_TEXT_BOX = (170, 144, WIDTH, HEIGHT)   # x0, y0, x1, y1 of "Vre 1.0.1"
LOADING_TEXT_BOX = (128, 144, WIDTH, HEIGHT)   # where "Now Loading..." grows
HUD_BOX = (0, 16, 55, 80)                      # the four heads-up texts, left of the holes
HUD_BANDS = {"score caption": 16, "score": 32, "time caption": 48, "seconds": 64}
RESULT_TEXT_BOX = (16, 16, WIDTH, 64)          # the score line and the tier's lines

CELL_ORIGINS = {1: (55, 7), 2: (104, 7), 3: (152, 7),
                4: (55, 56), 5: (104, 56), 6: (152, 56),
                7: (55, 104), 8: (104, 104), 9: (152, 104)}
PIECE = 42
EMPTY, RISING, UP, STRUCK = 0, 1, 2, 3   # a cell's look: the mole piece it shows


class Expected:
    def __init__(self, rgb, known):
        self.rgb, self.known = rgb, known

    @staticmethod
    def unknown():
        return Expected(np.zeros((HEIGHT, WIDTH, 3), np.uint8),
                        np.zeros((HEIGHT, WIDTH), bool))

    @staticmethod
    def black_except(*boxes):
        """A cleared screen, except boxes where text of unknown shape stands."""
        expected = Expected(np.zeros((HEIGHT, WIDTH, 3), np.uint8),
                            np.ones((HEIGHT, WIDTH), bool))
        for x0, y0, x1, y1 in boxes:
            expected.known[y0:y1, x0:x1] = False
        return expected

    def copy(self):
        return Expected(self.rgb.copy(), self.known.copy())


def box_mask(*boxes):
    mask = np.zeros((HEIGHT, WIDTH), bool)
    for x0, y0, x1, y1 in boxes:
        mask[y0:y1, x0:x1] = True
    return mask


class Pictures:
    """The run folder's pictures; those in `absent` are ones the game could
    not load (missing or broken files), so it draws nothing for them."""

    def __init__(self, run_dir, absent=()):
        self.run_dir, self.absent, self.cache = run_dir, set(absent), {}

    def get(self, name):
        if name in self.absent:
            return None
        if name not in self.cache:
            self.cache[name] = load_picture(self.run_dir, name)
        return self.cache[name]

    def piece(self, number):
        sheet = self.get("zembit.png")
        return None if sheet is None else sheet[:, PIECE * number:PIECE * (number + 1)]

    def draw(self, expected, layers):
        """`expected` with the layers (picture or name, x, y) drawn over it in order."""
        result = expected.copy()
        for picture, x, y in layers:
            if isinstance(picture, str):
                picture = self.get(picture)
            if picture is not None:
                draw_over(result, picture, x, y)
        return result


def draw_over(expected, picture, x, y):
    """One picture drawn with black transparent; clipped to the screen."""
    height, width = picture.shape[:2]
    x0, y0, x1, y1 = max(x, 0), max(y, 0), min(x + width, WIDTH), min(y + height, HEIGHT)
    if x0 >= x1 or y0 >= y1:
        return
    part = picture[y0 - y:y1 - y, x0 - x:x1 - x]
    rgb, alpha = part[:, :, :3], part[:, :, 3]
    covered = (alpha > 0) & rgb.any(axis=2)
    opaque = covered & (alpha == 255)
    target_rgb, target_known = expected.rgb[y0:y1, x0:x1], expected.known[y0:y1, x0:x1]
    target_rgb[opaque] = rgb[opaque]
    target_known[covered] = opaque[covered]


def mismatch(shot, expected, exclude=None):
    """(pixels compared, pixels that differ, a few differing (x, y, seen, wanted))."""
    compared = expected.known.copy()
    if exclude is not None:
        compared &= ~exclude
    diff = np.abs(shot.astype(int) - expected.rgb.astype(int)).max(axis=2)
    bad = compared & (diff > TOLERANCE)
    ys, xs = np.nonzero(bad)
    samples = [(int(x), int(y), tuple(shot[y, x]), tuple(expected.rgb[y, x]))
               for x, y in list(zip(xs, ys))[:5]]
    return int(compared.sum()), int(bad.sum()), samples


def matches(shot, expected, exclude=None):
    """Every compared pixel as expected (and there are pixels to compare)."""
    compared, bad, _ = mismatch(shot, expected, exclude)
    return compared > 0 and bad == 0


def describe(shot, expected, exclude=None):
    compared, bad, samples = mismatch(shot, expected, exclude)
    return "%d of %d compared pixels differ, e.g. (x, y, seen, wanted) %s" % (
        bad, compared, samples)


def whitish(pixels):
    return pixels.min(axis=2) >= 160


# --- The screens -------------------------------------------------------

def loading_text(shot):
    """The mask of white text in the loading box when the rest of the screen
    is black, as the loading screen shows it; else None."""
    outside = ~box_mask(LOADING_TEXT_BOX)
    if shot[outside].any():
        return None
    x0, y0, x1, y1 = LOADING_TEXT_BOX
    mask = whitish(shot[y0:y1, x0:x1])
    return mask if mask.sum() >= 20 else None


def title_layers(over_end):
    """The title screen's drawing order: the button a click would press last."""
    if over_end:
        buttons = [("start2.png", 0, 82), ("end1.png", 0, 100)]
    else:
        buttons = [("end2.png", 0, 100), ("start1.png", 0, 82)]
    return [("zembit-t.png", 0, 0)] + buttons


def title_expected(pictures, over_end, under=None):
    return pictures.draw(under or Expected.unknown(), title_layers(over_end))


def title_exclude():
    return box_mask(VERSION_TEXT_BOX)


def version_text_pixels(shot):
    """Pixels of the version text's own colour, (1, 1, 1) on a 24-bit display."""
    x0, y0, x1, y1 = VERSION_TEXT_BOX
    return int((shot[y0:y1, x0:x1] == 1).all(axis=2).sum())


def version_text_bottom(shot):
    """The lowest row of the version text's first letter (its V), from the
    top of its box."""
    x0, y0, x1, y1 = VERSION_TEXT_BOX
    rows = np.nonzero((shot[y0:y1, x0:x0 + 8] == 1).all(axis=2).any(axis=1))[0]
    return int(rows.max()) if rows.size else None


def board_expected(pictures):
    """A play frame without moles, sparks or texts: it starts cleared."""
    return pictures.draw(Expected.black_except(), [("back.png", 0, 0), ("table.bmp", 0, 0)])


def cell_box(cell):
    x, y = CELL_ORIGINS[cell]
    return (x, y, x + PIECE, y + PIECE)


def board_exclude():
    """The moles' places and the heads-up texts: what changes during a round."""
    return box_mask(HUD_BOX, *(cell_box(cell) for cell in CELL_ORIGINS))


def cell_looks(pictures, board):
    """Per cell, the expectation of each look (EMPTY or a piece number)."""
    looks = {}
    for cell, (x, y) in CELL_ORIGINS.items():
        looks[cell] = {EMPTY: board}
        for number in (RISING, UP, STRUCK):
            piece = pictures.piece(number)
            if piece is not None:
                looks[cell][number] = pictures.draw(board, [(piece, x, y)])
    return looks


def classify_cell(shot, cell, looks):
    """The look that the cell's box shows, or None when none fits."""
    x0, y0, x1, y1 = cell_box(cell)
    part = shot[y0:y1, x0:x1].astype(int)
    best, best_bad = None, 1.0
    for look, expected in looks[cell].items():
        known = expected.known[y0:y1, x0:x1]
        diff = np.abs(part - expected.rgb[y0:y1, x0:x1]).max(axis=2)
        compared = int(known.sum())
        bad = int((known & (diff > TOLERANCE)).sum())
        if compared and bad / compared < best_bad:
            best, best_bad = look, bad / compared
    return best if best_bad <= 0.03 else None


def classify_grid(shot, looks):
    return {cell: classify_cell(shot, cell, looks) for cell in CELL_ORIGINS}


def text_mask(shot, box, background):
    """White pixels in the box that the background picture does not explain."""
    x0, y0, x1, y1 = box
    part = shot[y0:y1, x0:x1]
    wanted, known = background.rgb[y0:y1, x0:x1], background.known[y0:y1, x0:x1]
    explained = known & (np.abs(part.astype(int) - wanted.astype(int)).max(axis=2) <= TOLERANCE)
    return whitish(part) & ~explained


def hud_band(shot, band, background):
    y = HUD_BANDS[band]
    return text_mask(shot, (HUD_BOX[0], y, HUD_BOX[2], y + 16), background)


def result_expected(pictures, with_button):
    layers = [("back.png", 0, 0), ("waku.bmp", 0, 0)]
    if with_button:
        layers.append(("botan.bmp", 64, 87))
    return pictures.draw(Expected.unknown(), layers)


def result_exclude():
    return box_mask(RESULT_TEXT_BOX)


def result_lines(shot, background):
    """White pixel counts of the score line and the tier's two lines, right
    of where the heads-up texts of the last play frame may still show."""
    return [int(text_mask(shot, (HUD_BOX[2], y, WIDTH, y + 16), background).sum())
            for y in (16, 32, 48)]
