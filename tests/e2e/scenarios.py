#!/usr/bin/python3
"""The game played end to end in a real window: each scenario starts the
built game from its run folder under X, plays it with xdotool, and checks
what it shows, what it prints and how it exits.

    scenarios.py --game <build>/run/zembit --shots <build>/e2e-shots SCENARIO

Screenshots land in <shots>/<scenario>/. With DISPLAY unset an Xvfb of the
scenario's own is started.
"""

import argparse
import os
import re
import shutil
import sys
import tempfile
import time

import numpy as np

sys.dont_write_bytecode = True  # keep the source tree clean
import harness
import screens
from harness import Failure, Game, Screen, check, release_pack, wait_for
from screens import EMPTY, RISING, STRUCK, UP, Expected, Pictures

START_SIDE = (200, 40)   # a pointer position well away from the End area
FILE_OPEN_ERROR = b"    File open Error!!\n"


class Run:
    """One scenario's world: the screen, the run folder, its screenshots and
    everything to clean up afterwards."""

    def __init__(self, game_path, shots_dir, name, docs_dir=None):
        self.screen = Screen()
        self.docs_dir, self.docs_round = docs_dir, None
        self.run_dir = os.path.dirname(os.path.abspath(game_path))
        self.shots = os.path.join(shots_dir, name)
        shutil.rmtree(self.shots, ignore_errors=True)
        os.makedirs(self.shots)
        self.count, self.games, self.temporary = 0, [], []
        # The user's runtime folder of this scenario alone: what the game keeps
        # there (its one-copy lock) is not shared with test runs beside it.
        self.runtime = tempfile.mkdtemp(prefix="zembit-e2e-runtime-")
        self.temporary.append(self.runtime)

    def start(self, run_dir=None, name="game", **options):
        """Starts the game with the pointer where its centred window will be,
        so that the window gets the focus that follows the pointer."""
        width, height = self.screen.size()
        harness.pointer_to_screen(width // 2, height // 2)
        game = Game(self.screen, run_dir or self.run_dir, self.shots, name, self.runtime,
                    **options)
        self.games.append(game)
        return game

    def private_run_folder(self):
        folder = harness.copy_run_folder(self.run_dir)
        self.temporary.append(folder)
        return folder

    def save(self, shot, name):
        self.count += 1
        harness.save_png(shot, os.path.join(self.shots, "%02d-%s.png" % (self.count, name)))
        return shot

    def save_docs(self, name, shot):
        """The README's pictures: the window alone, when asked for."""
        if self.docs_dir:
            harness.save_png(shot, os.path.join(self.docs_dir, name + ".png"))

    def cleanup(self):
        for game in self.games:
            game.kill()
        for folder in self.temporary:
            shutil.rmtree(folder, ignore_errors=True)


def wait_screen(run, game, expected, what, exclude=None, timeout=10):
    """Waits until the window shows `expected`; saves that screenshot."""
    last = [None]

    def probe():
        last[0] = game.shot()
        return screens.matches(last[0], expected, exclude)
    seen = wait_for(probe, timeout)
    run.save(last[0], re.sub(r"[^a-z0-9]+", "-", what.lower()).strip("-"))
    if not seen:
        raise Failure("%s not shown: %s" % (what, screens.describe(last[0], expected, exclude)))
    check(True, what + " shown, pixel for pixel as its pictures put it")
    return last[0]


def expect_exit(game, code, timeout, what):
    seen = game.wait_exit(timeout)
    check(seen == code, "%s: exit code %s (wanted %d within %d s)" % (what, seen, code, timeout))


# --- Start-up and the title screen ---------------------------------------

def check_window(run, game):
    window, screen = game.window, run.screen
    check(screen.text_property(window, "WM_NAME", 0) == harness.TITLE
          and screen.text_property(window, "_NET_WM_NAME", screen.atom("UTF8_STRING"))
          == harness.TITLE, "the window's title is %r" % harness.TITLE)
    geometry = window.get_geometry()
    check((geometry.width, geometry.height) == (harness.WIDTH, harness.HEIGHT),
          "client area %d x %d" % (geometry.width, geometry.height))
    hints = window.get_wm_normal_hints()
    limits = hints and (hints.min_width, hints.min_height, hints.max_width, hints.max_height)
    check(limits == (256, 160, 256, 160),
          "the window cannot be resized (min and max size %s)" % (limits,))
    origin = window.translate_coords(screen.root, 0, 0)
    width, height = screen.size()
    centre = ((width - 256) // 2, (height - 160) // 2)
    check(abs(-origin.x - centre[0]) <= 1 and abs(-origin.y - centre[1]) <= 1,
          "the window is centred on the desktop (at %d, %d)" % (-origin.x, -origin.y))


def hold_packs(folder, names):
    """Puts FIFOs in place of music packs: opening one blocks the game until
    we open its other end, so the loading screen can be seen stage by stage."""
    paths = [os.path.join(folder, "MUSIC", name) for name in names]
    for path in paths:
        if os.path.exists(path):
            os.remove(path)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        os.mkfifo(path)
    return paths




def loading_stage(run, game, longer_than=None, timeout=10):
    """Waits for the loading screen, the text longer than `longer_than`."""
    def probe():
        shot = game.shot()
        mask = screens.loading_text(shot)
        if mask is not None and (longer_than is None or mask.sum() > longer_than.sum()):
            run.save(shot, "loading")
            return (mask,)
        return None
    seen = wait_for(probe, timeout)
    check(seen is not None, "the loading screen: white text at (128, 144), the rest black")
    return seen[0]


def check_loading(run, game, held):
    first = loading_stage(run, game)
    time.sleep(0.3)
    check(np.array_equal(screens.loading_text(game.shot()), first),
          "\"Now Loading\" stays while the staff-roll pack loads")
    release_pack(held[0])
    second = loading_stage(run, game, longer_than=first)
    columns = lambda mask: np.nonzero(mask.any(axis=0))[0]
    check(not (first & ~second).any() and columns(second).max() > columns(first).max(),
          "the next text is drawn over the last, one dot longer")
    release_pack(held[1])
    return first


HOVER_CASES = [  # pointer (x, y), over the End area
    ((127, 123), True), ((89, 115), True), ((166, 132), True), ((166, 115), True),
    ((88, 120), False), ((167, 120), False), ((120, 114), False), ((120, 133), False),
    ((0, 0), False), ((255, 159), False),
]


def check_hover(run, game, pictures, shown):
    """Each pointer position draws the pair of the button it would press;
    `shown` is what the screen held before, as the title never clears."""
    for (x, y), over_end in HOVER_CASES:
        game.move(x, y)
        shown = screens.title_expected(pictures, over_end, under=shown)
        wait_screen(run, game, shown, "title with the %s pair, pointer at (%d, %d)"
                    % ("End" if over_end else "Start", x, y), screens.title_exclude(), timeout=3)
    return shown


def scenario_startup(run):
    """Window, loading screen stage by stage, title screen, the button pairs
    as the pointer moves, and End at the corner of its area."""
    folder = run.private_run_folder()
    held = hold_packs(folder, ["KUD00002.lzs", "WEP00005.lzs"])
    game = run.start(folder)
    game.find_window()
    check_window(run, game)
    loading = check_loading(run, game, held)
    pictures = Pictures(folder)
    game.move(*START_SIDE)
    shown = screens.title_expected(pictures, False,
                                   under=Expected.black_except(screens.LOADING_TEXT_BOX))
    shot = wait_screen(run, game, shown, "title screen", screens.title_exclude(), timeout=30)
    check_version_text(shot)
    check_baselines(shot, loading)
    check_loading_text_kept(shot, loading, pictures)
    check_pointer_shown(run, game, "on the title screen")
    check_hover(run, game, pictures, shown)
    game.click_at(166, 132)
    expect_exit(game, 0, 5, "End clicked at (166, 132)")


def check_pointer_shown(run, game, where):
    """The pointer over the window shows: what the server draws there is
    not the blank image of a hidden pointer."""
    game.move(*START_SIDE)
    origin = game.window.translate_coords(run.screen.root, 0, 0)
    inside = (START_SIDE[0] - origin.x, START_SIDE[1] - origin.y)

    def shown_there():
        at, shown = run.screen.pointer_image()
        return at == inside and shown > 0
    seen = wait_for(shown_there, 5)
    at, shown = run.screen.pointer_image()
    check(seen, "the pointer over the window %s shows: %d pixels of its image at %s "
          "(the window's %s is at %s)" % (where, shown, at, START_SIDE, inside))


def check_baselines(title_shot, loading):
    """Both texts stand at y 144 in one font, so the first letters of "Now
    Loading" and "Vre 1.0.1" end on the same row."""
    n_bottom = int(np.nonzero(loading[:, :8].any(axis=1))[0].max())
    version_bottom = screens.version_text_bottom(title_shot)
    check(n_bottom == version_bottom,
          "the loading text and the version text share the baseline of y 144 "
          "(rows %s and %s below it)" % (n_bottom, version_bottom))


def check_loading_text_kept(shot, loading, pictures):
    """The title screen never clears: each pixel of the loading text (left
    of the version text) shows the title's pictures where they draw over it,
    and stays white where they leave it undrawn. The shipped title picture
    has no black pixel, so it covers the whole text; without it all shows."""
    x0, y0, x1, y1 = screens.LOADING_TEXT_BOX
    box = shot[y0:y1, x0:x1]
    title = screens.title_expected(pictures, False)
    drawn, wanted = title.known[y0:y1, x0:x1], title.rgb[y0:y1, x0:x1]
    text = loading & ~screens.title_exclude()[y0:y1, x0:x1]
    covered = text & drawn & (np.abs(box.astype(int) - wanted).max(axis=2) <= screens.TOLERANCE)
    kept = text & ~drawn & screens.whitish(box)
    check(text.any() and (covered | kept).sum() == text.sum(),
          "the loading text's %d pixels left of the version text: %d show the title "
          "picture over them, %d stay white, %d show something else"
          % (text.sum(), covered.sum(), kept.sum(), text.sum() - (covered | kept).sum()))


def first_title(run, game, pictures):
    """Waits for the window and the first title screen, pointer on the Start side."""
    game.find_window()
    game.move(*START_SIDE)
    shown = screens.title_expected(pictures, False,
                                   under=Expected.black_except(screens.LOADING_TEXT_BOX))
    shot = wait_screen(run, game, shown, "title screen", screens.title_exclude(), timeout=30)
    check_version_text(shot)
    return shot


def check_version_text(shot):
    check(screens.version_text_pixels(shot) >= 20,
          "the version text is drawn at (170, 144) in the colour (1, 1, 1)")


def end_from_title(run, game, pictures, under):
    click_end(run, game, pictures, under)
    check(game.stdout() == b"", "nothing on standard output")


def click_end(run, game, pictures, under):
    game.move(127, 123)
    wait_screen(run, game, screens.title_expected(pictures, True, under=under),
                "title with the End pair", screens.title_exclude(), timeout=3)
    game.click()
    expect_exit(game, 0, 5, "End clicked")


# --- One copy at a time -----------------------------------------------------

def scenario_second_copy(run):
    """A second copy exits with -1 before showing a window; the first goes on."""
    pictures = Pictures(run.run_dir)
    first = run.start(name="first")
    first_title(run, first, pictures)
    run.screen.watch_new_windows()
    second = Game(run.screen, run.run_dir, run.shots, "second", run.runtime)
    run.games.append(second)
    expect_exit(second, 255, 10, "the second copy")
    shown = [w for w in run.screen.mapped_since_watch()
             if not someone_elses(run.screen, w, second.process.pid)]
    check(not shown, "the second copy showed no window (%d windows mapped)" % len(shown))
    check(second.stdout() == b"", "nothing on the second copy's standard output")
    check(first.running() and run.screen.titled_windows() == [first.window],
          "the first copy still runs, with the only window")
    end_from_title(run, first, pictures, Expected.unknown())


def scenario_no_display(run):
    """Started where there is no display, the game says so and exits with -1
    at once instead of playing in a window nobody sees; a video driver named
    by the user that cannot start is told in SDL's own words. Once the
    display is there it starts, so the failed starts left no lock behind."""
    dead = ":%d" % next(n for n in range(900, 2000)
                        if not os.path.exists("/tmp/.X11-unix/X%d" % n))
    no_display = "no display to show the window on: "
    cases = [(None, None, no_display + "DISPLAY is not set"),
             ("", None, no_display + "DISPLAY is not set"),
             (dead, None, no_display + "cannot connect to the X server at DISPLAY=" + dead),
             (None, "", no_display + "DISPLAY is not set"),  # SDL_VIDEODRIVER=$DRV, DRV unset
             (None, "x11", "cannot start video: x11 not available")]
    for display, driver, why in cases:
        game = run.start(name="no-display",
                         environment={"DISPLAY": display, "SDL_VIDEODRIVER": driver})
        expect_exit(game, 255, 20, "started with DISPLAY %r and SDL_VIDEODRIVER %r"
                    % (display, driver))
        said = "%s: %s" % (harness.TITLE, why)
        check(game.stderr() == said, "standard error says %r (wanted %r)" % (game.stderr(), said))
    pictures = Pictures(run.run_dir)
    game = run.start()
    first_title(run, game, pictures)
    end_from_title(run, game, pictures, Expected.unknown())


def someone_elses(screen, window, pid):
    """True for a window of another program than the game; one already gone
    when asked may have been the game's, so it is not."""
    try:
        name = screen.text_property(window, "WM_NAME", 0)
        return name != harness.TITLE and screen.pid_of(window) != pid
    except harness.XError:
        return False


# --- Rounds ---------------------------------------------------------------------

ALLOWED_CHANGES = {(EMPTY, RISING), (RISING, UP), (RISING, EMPTY), (UP, EMPTY),
                   (UP, STRUCK), (STRUCK, EMPTY)}
SPARKS_GONE = 0.4   # seconds after a click: sparks live at most 15 frames


class RoundWatch:
    """Watches a round frame by frame: the board must show its pictures, each
    hole must go through the looks a mole or a decoy can take, and a mole
    shows struck only after a click on it."""

    def __init__(self, run, game, pictures):
        self.run, self.game = run, game
        self.board = screens.board_expected(pictures)
        self.looks = screens.cell_looks(pictures, self.board)
        self.exclude = screens.board_exclude()
        self.looks_now = {cell: EMPTY for cell in screens.CELL_ORIGINS}
        self.seen, self.clicked, self.last_click = set(), {}, -1e9
        self.hits, self.misses, self.sparks_seen, self.scores = 0, 0, 0, []

    def begin(self, timeout=10):
        """Waits for the round's first frame: empty holes, a score of 0, 60
        seconds; returns its time."""
        shot = wait_screen(self.run, self.game, self.board, "round's first frame",
                           self.exclude, timeout)
        self.started = time.monotonic()
        grid = screens.classify_grid(shot, self.looks)
        check(all(look == EMPTY for look in grid.values()), "the holes are empty at first")
        for band in screens.HUD_BANDS:
            check(screens.hud_band(shot, band, self.board).sum() >= 8,
                  "the heads-up %s is drawn in white" % band)
        self.scores.append(screens.hud_band(shot, "score", self.board))
        self.first_seconds = screens.hud_band(shot, "seconds", self.board)
        return self.started

    def seconds_counted(self, shot):
        """The seconds shown are no longer those of the first frame."""
        return not np.array_equal(screens.hud_band(shot, "seconds", self.board),
                                  self.first_seconds)

    def quiet(self):
        return time.monotonic() - self.last_click > SPARKS_GONE

    def observe(self, shot=None):
        shot = shot if shot is not None else self.game.shot()
        quiet = self.quiet()
        grid = screens.classify_grid(shot, self.looks)
        if quiet:
            self.check_board(shot, grid)
        elif not screens.matches(shot, self.board, self.exclude):
            self.sparks_seen += 1
        for cell, look in grid.items():
            if look is not None and look != self.looks_now[cell]:
                self.check_change(shot, cell, self.looks_now[cell], look)
                self.looks_now[cell] = look
                self.seen.add(look)
        return shot, grid

    def check_board(self, shot, grid):
        if not screens.matches(shot, self.board, self.exclude) or None in grid.values():
            self.run.save(shot, "unexpected-round-frame")
            raise Failure("a round frame shows something else than the board, its moles and "
                          "its texts: %s; holes %s"
                          % (screens.describe(shot, self.board, self.exclude), grid))

    def check_change(self, shot, cell, before, after):
        allowed = (before, after) in ALLOWED_CHANGES
        if after == STRUCK:
            allowed = allowed and time.monotonic() - self.clicked.get(cell, -1e9) < 1.0
        if not allowed:
            self.run.save(shot, "unexpected-hole-%d" % cell)
            raise Failure("hole %d went from look %s to %s" % (cell, before, after))

    def click_cell(self, cell):
        x, y = screens.CELL_ORIGINS[cell]
        self.game.click_at(x + screens.PIECE // 2, y + screens.PIECE // 2)
        self.clicked[cell] = self.last_click = time.monotonic()

    def strike(self, cell):
        """Clicks a mole that was up; True when it shows struck (it may have
        gone down in the meantime: a miss)."""
        self.click_cell(cell)

        def settled():
            shot, grid = self.observe()
            return (shot, grid[cell]) if grid[cell] in (STRUCK, EMPTY) else None
        outcome = wait_for(settled, 1.0, interval=0.01)
        hit = outcome is not None and outcome[1] == STRUCK
        if hit and self.hits == 0:
            self.run.save(outcome[0], "struck")
        self.hits, self.misses = self.hits + hit, self.misses + (not hit)
        return hit

    def score_after_sparks(self):
        time.sleep(max(0.0, SPARKS_GONE - (time.monotonic() - self.last_click)))
        shot, _ = self.observe()
        return screens.hud_band(shot, "score", self.board)


def click_start(run, game, pictures):
    game.click_at(*START_SIDE)
    return RoundWatch(run, game, pictures)


def watch_moles_come_up(watch, timeout=15):
    """Moles rise, come up, and the seconds count down."""
    def probe():
        watch.observe()
        return UP in watch.seen and time.monotonic() - watch.started > 2.5
    wait_for(probe, timeout, interval=0.01)
    check(RISING in watch.seen and UP in watch.seen,
          "moles come up: looks seen %s" % sorted(watch.seen))
    shot, _ = watch.observe()
    watch.run.save(shot, "round")
    check(watch.seconds_counted(shot), "the seconds count down")


def check_empty_hole_click(watch):
    """A click on an empty hole scores nothing."""
    before = watch.score_after_sparks()
    empty = [cell for cell, look in watch.looks_now.items() if look == EMPTY]
    check(empty, "an empty hole to click")
    watch.click_cell(empty[0])
    for _ in range(10):
        watch.observe()
    check(np.array_equal(watch.score_after_sparks(), before),
          "a click on empty hole %d leaves the score as it was" % empty[0])


def close_in_round(watch):
    watch.game.close()
    closed = time.monotonic()
    expect_exit(watch.game, 0, 10, "window closed during the round")
    print("exit %.2f s after the close" % (time.monotonic() - closed))


def scenario_close_in_round(run):
    """A click on the Start side starts a round: board, texts, moles; closing
    the window then ends the program at once."""
    pictures = Pictures(run.run_dir)
    game = run.start()
    first_title(run, game, pictures)
    watch = click_start(run, game, pictures)
    watch.begin()
    watch_moles_come_up(watch)
    check_empty_hole_click(watch)
    close_in_round(watch)


def scenario_escape(run):
    """Escape on the title screen starts a round."""
    pictures = Pictures(run.run_dir)
    game = run.start()
    first_title(run, game, pictures)
    game.press_escape()
    watch = RoundWatch(run, game, pictures)
    watch.begin()
    watch_moles_come_up(watch)
    close_in_round(watch)


def scenario_close_on_title(run):
    """Closed on the title screen, the game ends (on the first frame of the
    round that the title screen then starts)."""
    game = run.start()
    first_title(run, game, Pictures(run.run_dir))
    game.close()
    expect_exit(game, 0, 5, "window closed on the title screen")


# --- A whole round in real time -------------------------------------------

HITS_WANTED = 10   # keeps the score in the low tier, so no staff roll


def play_round(watch, result_seen, timeout=75):
    """Plays until `result_seen(shot)`: strikes moles that are up, checks the
    score changes with every hit; returns the result screen's shot."""
    while time.monotonic() - watch.started < timeout:
        shot = watch.game.shot()
        if result_seen(shot):
            return shot
        _, grid = watch.observe(shot)
        up = [cell for cell, look in grid.items() if look == UP]
        if len(up) >= 3 and watch.run.docs_round is None:
            watch.run.docs_round = watch.run.save(shot, "moles-up")
        if up and watch.hits < HITS_WANTED and watch.quiet():
            strike_and_score(watch, up[0])
    raise Failure("no result screen %d s into the round" % timeout)


def strike_and_score(watch, cell):
    hit = watch.strike(cell)
    score = watch.score_after_sparks()
    if hit:
        check(not any(np.array_equal(score, old) for old in watch.scores),
              "hit %d on hole %d: the mole shows struck and the score shows a new number"
              % (watch.hits, cell))
        watch.scores.append(score)
    else:
        check(np.array_equal(score, watch.scores[-1]),
              "a mole gone down before the click: the score stays")


def scenario_full_round(run):
    """A round played to its end: hits score, the result screen comes about
    60 s after the start, then the button picture, then a click brings back
    the title screen."""
    pictures = Pictures(run.run_dir)
    game = run.start()
    run.save_docs("title", first_title(run, game, pictures))
    watch = click_start(run, game, pictures)
    watch.begin()
    check_pointer_shown(run, game, "during the round")
    result = screens.result_expected(pictures, with_button=False)
    seen = lambda shot: (screens.matches(shot, result, screens.result_exclude())
                         and not screens.matches(shot, watch.board, watch.exclude))
    shot = play_round(watch, seen)
    ended = time.monotonic()
    run.save(shot, "result")
    print("round: %.1f s, %d hits, %d misses, sparks in %d frames"
          % (ended - watch.started, watch.hits, watch.misses, watch.sparks_seen))
    check(ended - watch.started >= 59.0, "the round lasted about 60 s (%.1f s)"
          % (ended - watch.started))
    check(watch.hits >= 3 and watch.sparks_seen > 0, "moles were struck, with sparks")
    check(min(screens.result_lines(shot, result)) >= 8,
          "the result screen shows the score line and two lines of its tier")
    if run.docs_round is not None:
        run.save_docs("round", run.docs_round)
    button_and_back(run, game, pictures, ended)


def button_and_back(run, game, pictures, result_time):
    with_button = screens.result_expected(pictures, with_button=True)
    wait_screen(run, game, with_button, "button picture", screens.result_exclude(), timeout=10)
    waited = time.monotonic() - result_time
    check(waited >= 4.5, "the results stood for five seconds (%.1f s)" % waited)
    game.move(*START_SIDE)
    time.sleep(0.2)
    game.click()
    shown = screens.title_expected(pictures, False, under=with_button)
    wait_screen(run, game, shown, "title screen again", screens.title_exclude())
    end_from_title(run, game, pictures, shown)


# --- Files missing or broken ---------------------------------------------

def scenario_music_missing(run):
    """With MUSIC empty, three open errors on standard output, and the game
    still comes to its title screen."""
    folder = run.private_run_folder()
    for name in os.listdir(os.path.join(folder, "MUSIC")):
        os.remove(os.path.join(folder, "MUSIC", name))
    game = run.start(folder)
    first_title(run, game, Pictures(folder))
    game.move(127, 123)
    time.sleep(0.2)
    game.click()
    expect_exit(game, 0, 5, "End clicked")
    check(game.stdout() == FILE_OPEN_ERROR * 3,
          "standard output holds the open error three times: %r" % game.stdout())


MOST_MEMORY = 1 << 30   # bytes the game may allocate in the closed-pipes run


def scenario_closed_pipes(run):
    """With standard output and error pipes whose reader has gone, writing
    to them fails and the game goes on: an allocation error (a sparse pack
    larger than the game may allocate), an open error (a pack missing) and
    libpng's complaint about a damaged button picture."""
    folder = run.private_run_folder()
    music = lambda name: os.path.join(folder, "MUSIC", name)
    with open(music("KUD00002.lzs"), "r+b") as pack:
        pack.truncate(4 * MOST_MEMORY)
    os.remove(music("Z02KUD0008.lzs"))
    button = os.path.join(folder, "DATA", "end2.png")
    os.truncate(button, os.path.getsize(button) // 2)
    pictures = Pictures(folder, absent=["end2.png"])
    game = run.start(folder, closed_pipes=True, most_memory=MOST_MEMORY)
    first_title(run, game, pictures)
    time.sleep(1)
    check(game.running(), "the game still runs a second after its title screen")
    click_end(run, game, pictures, Expected.unknown())


def break_pictures(folder, variant):
    """Removes or damages pictures in a run folder; the names of those broken."""
    data = lambda name: os.path.join(folder, "DATA", name)
    if variant == "missing":
        broken = ["zembit-t.png", "table.bmp", "zembit.png"]
        for name in broken:
            os.remove(data(name))
        return broken
    damage = {"zembit-t.png": lambda b: b[:len(b) // 2],       # truncated
              "start1.png": lambda b: bytes(reversed(b)),      # garbage
              "back.png": lambda b: b[:33],                    # a header only
              "table.bmp": lambda b: b[:100],                  # truncated
              "end1.png": lambda b: b""}                       # empty
    for name, change in damage.items():
        with open(data(name), "rb") as f:
            content = f.read()
        with open(data(name), "wb") as f:
            f.write(change(content))
    return list(damage)


def pictures_broken(run, variant):
    """Both variants break the title picture, so the loading text shows
    under the first title screen."""
    folder = run.private_run_folder()
    broken = break_pictures(folder, variant)
    pictures = Pictures(folder, absent=broken)
    held = hold_packs(folder, ["WEP00005.lzs"])
    game = run.start(folder)
    game.find_window()
    loading = loading_stage(run, game)
    release_pack(held[0])
    check_loading_text_kept(first_title(run, game, pictures), loading, pictures)
    game.press_escape()
    watch = RoundWatch(run, game, pictures)
    watch.begin()
    if pictures.get("zembit.png") is not None:
        watch_moles_come_up(watch)
    else:
        watch_round_without_moles(watch)
    close_in_round(watch)


def watch_round_without_moles(watch, timeout=15):
    """The round goes on, its seconds counting down, and no mole shows."""
    def probe():
        shot, _ = watch.observe()
        return watch.seconds_counted(shot) and time.monotonic() - watch.started > 3
    going_on = wait_for(probe, timeout, interval=0.01)
    watch.run.save(watch.game.shot(), "round")
    check(going_on, "the round goes on: its seconds count down within %d s" % timeout)
    check(watch.seen <= {EMPTY}, "without the mole sheet no mole is drawn")


def scenario_pictures_missing(run):
    """Without the title picture, the table and the mole sheet the game runs."""
    pictures_broken(run, "missing")


def scenario_pictures_corrupt(run):
    """Truncated, garbled and empty pictures are not drawn, and the game runs."""
    pictures_broken(run, "corrupt")


# --- Running ---------------------------------------------------------------

def report_games(run):
    for game in run.games:
        if game.window is not None and game.running():
            try:
                run.save(game.shot(), "at-failure")
            except harness.XError:
                pass
        print("%s: exit code %s, stderr: %s" % (game.name, game.process.poll(), game.stderr()))


SCENARIOS = {name[len("scenario_"):]: value for name, value in globals().items()
             if name.startswith("scenario_")}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", required=True)
    parser.add_argument("--shots", required=True)
    parser.add_argument("--docs", help="also write the README's screenshots here")
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    args = parser.parse_args()
    with harness.OwnXvfb():
        run = Run(args.game, args.shots, args.scenario, args.docs)
        try:
            SCENARIOS[args.scenario](run)
        except (Failure, harness.XError) as failure:
            print("FAIL:", repr(failure) if isinstance(failure, harness.XError) else failure,
                  flush=True)
            report_games(run)
            return 1
        finally:
            run.cleanup()
    print("PASS", args.scenario)
    return 0


if __name__ == "__main__":
    sys.exit(main())
