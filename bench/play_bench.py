#!/usr/bin/python3
"""The real program under X, measured from outside as a player meets it:

- start-up: from starting the process to its first title frame on the
  screen (screenshots taken every few milliseconds), the median of a few
  runs;
- processor use through a whole round: the process's user and system time
  over the wall time, from the round's first frame to its result screen,
  with the share of each of its threads;
- peak resident memory (VmHWM) over the start-up and that round.

    play_bench.py --game <build>/run/zembit [--hits N] [--startups N] [--json out.json]

During the round it strikes moles that are up, as a player would, until it
has N hits (few enough to stay below the staff roll). With DISPLAY unset it
starts an Xvfb of its own.
"""

import argparse
import json
import os
import statistics
import sys
import tempfile
import time

# Nothing of ours or the harness's is compiled into the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

import harness  # noqa: E402
import screens  # noqa: E402
from harness import Failure, Game, Screen, blank_screen, press, wait_for  # noqa: E402
from screens import UP, Pictures  # noqa: E402

START_SIDE = (200, 40)
END_BUTTON = (127, 123)
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(stat_path):
    """User plus system time of a process or thread, in seconds."""
    with open(stat_path) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def thread_times(pid):
    """{thread name (tid): cpu seconds} for every thread of the process."""
    times = {}
    task_dir = "/proc/%d/task" % pid
    for tid in os.listdir(task_dir):
        try:
            with open(os.path.join(task_dir, tid, "comm")) as f:
                name = f.read().strip()
            times["%s (%s)" % (name, tid)] = cpu_seconds(os.path.join(task_dir, tid, "stat"))
        except OSError:
            pass
    return times


def peak_resident_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return None






def click_at(game, x, y):
    game.move(x, y)
    time.sleep(0.05)
    press()


def first_title_frame(game, pictures, timeout=30):
    """Seconds from the process's start to the first screenshot that shows
    the title screen; polls without the harness's settling delay."""
    expected = screens.title_expected(pictures, False)

    def probe():
        window = game.mapped_window()
        if window is None:
            return None
        game.window = window
        try:
            shot = game.shot()
        except harness.XError:
            return None
        return screens.matches(shot, expected, screens.title_exclude()) and time.monotonic()
    seen = wait_for(probe, timeout, interval=0.003)
    if not seen:
        raise Failure("no title screen within %d s" % timeout)
    return seen - game.started


def play_round(game, pictures, hits_wanted, log_dir, timeout=80):
    """From the Start click to the result screen: strikes up to `hits_wanted`
    moles; returns (round start, processor and thread times there, hits)."""
    board = screens.board_expected(pictures)
    looks = screens.cell_looks(pictures, board)
    result = screens.result_expected(pictures, with_button=False)
    click_at(game, *START_SIDE)
    if not wait_for(lambda: screens.matches(game.shot(), board, screens.board_exclude()), 10):
        shot = game.shot()
        harness.save_png(shot, os.path.join(log_dir, "play-bench-last.png"))
        raise Failure("the round did not begin: %s"
                      % screens.describe(shot, board, screens.board_exclude()))
    began = (time.monotonic(), cpu_seconds("/proc/%d/stat" % game.process.pid),
             thread_times(game.process.pid))
    hits, last_click = 0, 0.0
    while time.monotonic() - began[0] < timeout:
        shot = game.shot()
        if (screens.matches(shot, result, screens.result_exclude())
                and not screens.matches(shot, board, screens.board_exclude())):
            return began, hits
        grid = screens.classify_grid(shot, looks)
        up = [cell for cell, look in grid.items() if look == UP]
        if up and hits < hits_wanted and time.monotonic() - last_click > 0.4:
            x, y = screens.CELL_ORIGINS[up[0]]
            click_at(game, x + screens.PIECE // 2, y + screens.PIECE // 2)
            hits, last_click = hits + 1, time.monotonic()
        time.sleep(0.05)
    harness.save_png(shot, os.path.join(log_dir, "play-bench-last.png"))
    raise Failure("no result screen %d s into the round: %s"
                  % (timeout, screens.describe(shot, result, screens.result_exclude())))


def back_to_title_and_end(game, pictures):
    """Button picture, a click, the title screen; then End. Returns VmHWM."""
    with_button = screens.result_expected(pictures, with_button=True)
    if not wait_for(lambda: screens.matches(game.shot(), with_button,
                                            screens.result_exclude()), 15):
        raise Failure("no button picture")
    game.move(*END_BUTTON)
    time.sleep(0.1)
    press()
    title = screens.title_expected(pictures, True)
    if not wait_for(lambda: screens.matches(game.shot(), title, screens.title_exclude()), 10):
        raise Failure("the title screen did not come back")
    peak = peak_resident_kib(game.process.pid)
    press()
    code = game.wait_exit(10)
    if code != 0:
        raise Failure("exit code %s after End" % code)
    return peak


def start_game(screen, run_dir, log_dir):
    """The program started as a person starts it, the pointer where its
    centred window will come, over a screen with nothing left of a game."""
    blank_screen(screen)
    width, height = screen.size()
    harness.pointer_to_screen(width // 2, height // 2)
    return Game(screen, run_dir, log_dir, "play-bench")


def measure_startups(screen, run_dir, pictures, log_dir, count):
    """Seconds to the first title frame, in `count` runs of their own."""
    seconds = []
    for _ in range(count):
        game = start_game(screen, run_dir, log_dir)
        try:
            seconds.append(first_title_frame(game, pictures))
        finally:
            game.kill()
    return seconds


def measure_round(screen, run_dir, pictures, hits_wanted, log_dir):
    game = start_game(screen, run_dir, log_dir)
    try:
        first_title_frame(game, pictures)
        game.move(*START_SIDE)
        (began, cpu_before, threads_before), hits = play_round(game, pictures, hits_wanted, log_dir)
        wall = time.monotonic() - began
        pid = game.process.pid
        cpu = cpu_seconds("/proc/%d/stat" % pid) - cpu_before
        threads = {name: seconds - threads_before.get(name, 0.0)
                   for name, seconds in thread_times(pid).items()}
        peak = back_to_title_and_end(game, pictures)
    finally:
        game.kill()
    return {"round_wall_s": wall, "round_cpu_s": cpu, "round_cpu_share": cpu / wall,
            "round_hits": hits,
            "round_threads_cpu_share": {name: seconds / wall
                                        for name, seconds in sorted(threads.items())},
            "peak_rss_kib": peak}


def measure(game_path, hits_wanted, startups, log_dir):
    run_dir = os.path.dirname(os.path.abspath(game_path))
    pictures = Pictures(run_dir)
    screen = Screen()
    seconds = measure_startups(screen, run_dir, pictures, log_dir, startups)
    figures = {"startup_s": statistics.median(seconds), "startup_runs_s": seconds}
    figures.update(measure_round(screen, run_dir, pictures, hits_wanted, log_dir))
    return figures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", required=True)
    parser.add_argument("--hits", type=int, default=20)
    parser.add_argument("--startups", type=int, default=5)
    parser.add_argument("--logs", default="/tmp")
    parser.add_argument("--json", help="also write the figures here")
    args = parser.parse_args()
    # A one-copy lock of our own: a game or a test running beside the
    # benchmark must not make its copy refuse to start.
    os.environ["XDG_RUNTIME_DIR"] = tempfile.mkdtemp(prefix="zembit-bench-")
    with harness.OwnXvfb():
        try:
            figures = measure(args.game, args.hits, args.startups, args.logs)
        except (Failure, harness.XError) as failure:
            print("play_bench failed:", failure, file=sys.stderr)
            return 1
    print(json.dumps(figures, indent=2))
    if args.json:
        with open(args.json, "w") as f:
            json.dump(figures, f, indent=2)
    return 0


if __name__ == "__main__":
    sys.exit(main())
