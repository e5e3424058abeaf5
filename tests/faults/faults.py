#!/usr/bin/python3
"""The real program, in its fast-clock build, against broken files and a
closed window. Each variant runs in a copy of the run folder of its own;
variants run side by side in worker processes, each with an Xvfb and a
one-copy lock folder of its own, so that their pointers and locks never meet.

    faults.py --fast <build>/run/zembit_fast --logs DIR [--jobs N] SUITE [VARIANT...]

files:  each of the twenty run-time files missing, replaced by garbage, and
        cut to half its length: the title screen, a round to its end, the
        result screen with its button picture, the title screen again, End;
        only that picture or sound is absent, the exit code is 0, and
        standard output holds the open error only for a missing music pack.
closes: the window closed during the loading screen, the title screen, the
        chime, a round, the result screen's wait, the button picture and the
        button sound: the program ends with exit code 0.

No variant may end by a signal or leave a sanitizer's report on standard
error.
"""

import argparse
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

# Nothing of ours or the harness's is compiled into the source tree.
sys.dont_write_bytecode = True
E2E = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e")
sys.path.insert(0, E2E)

import harness  # noqa: E402
import screens  # noqa: E402
from harness import Failure, Game, Screen, blank_screen, press, release_pack, wait_for  # noqa: E402
from screens import Pictures  # noqa: E402

PICTURES = ["back.png", "table.bmp", "botan.bmp", "waku.bmp", "zembit.png",
            "ctama01.png", "ctama02.png", "ctama03.png", "ctama04.png", "ctama05.png",
            "zembit-t.png", "start1.png", "start2.png", "end1.png", "end2.png"]
SOUNDS = ["piki-n1.wav", "chime2.wav"]
MUSIC = ["botan.wav", "KUD00002.lzs", "Z02KUD0008.lzs", "WEP00005.lzs"]
DAMAGES = ["missing", "garbage", "truncated"]
STAGES = ["loading", "title", "chime", "round", "results", "button", "button_sound"]

START_SIDE = (200, 40)
END_BUTTON = (127, 123)
FILE_OPEN_ERROR = b"    File open Error!!\n"
SANITIZER_MARKS = ("Sanitizer", "runtime error:")


def file_path(folder, name):
    return os.path.join(folder, "MUSIC" if name in MUSIC else "DATA", name)


def damage(path, how):
    """Removes the file, or fills it with bytes of its own length that no
    decoder can take, or cuts it to half its length."""
    if how == "missing":
        os.remove(path)
        return
    with open(path, "rb") as f:
        content = f.read()
    if how == "garbage":
        content = random.Random(os.path.basename(path)).randbytes(len(content))
    else:
        content = content[:len(content) // 2]
    with open(path, "wb") as f:
        f.write(content)


def hold_pack(folder, name):
    """A FIFO in place of a music pack: opening it blocks the game on its
    loading screen until release_pack."""
    path = file_path(folder, name)
    os.remove(path)
    os.mkfifo(path)
    return path




# --- Driving one run ----------------------------------------------------------




def wait_shown(game, expected, exclude, what, timeout, unless=None):
    """Waits until the window shows `expected` (and not `unless`); the shot."""
    last = [None]

    def probe():
        last[0] = game.shot()
        return (screens.matches(last[0], expected, exclude)
                and not (unless and screens.matches(last[0], *unless)))
    if not wait_for(probe, timeout, interval=0.01):
        raise Failure("%s not shown within %d s: %s"
                      % (what, timeout, screens.describe(last[0], expected, exclude)))
    return last[0]


class Screens:
    """What each screen shows, from the pictures that the game can load."""

    def __init__(self, pictures):
        self.title = screens.title_expected(pictures, False)
        self.title_over_end = screens.title_expected(pictures, True)
        self.board = screens.board_expected(pictures)
        self.result = screens.result_expected(pictures, with_button=False)
        self.button = screens.result_expected(pictures, with_button=True)

    def wait_title(self, game, over_end=False, timeout=30):
        expected = self.title_over_end if over_end else self.title
        return wait_shown(game, expected, screens.title_exclude(), "the title screen", timeout)

    def wait_round(self, game, timeout=15):
        return wait_shown(game, self.board, screens.board_exclude(), "a round", timeout)

    def wait_results(self, game, with_button, timeout=15):
        expected = self.button if with_button else self.result
        what = "the result screen" + (" with the button picture" if with_button else "")
        return wait_shown(game, expected, screens.result_exclude(), what, timeout,
                          unless=(self.board, screens.board_exclude()))


def start_round(game, shown):
    game.find_window()
    game.move(*START_SIDE)
    shown.wait_title(game)
    press()
    shown.wait_round(game)


def play_through(game, shown):
    """A round to its end, the button, the title screen again, End."""
    start_round(game, shown)
    shown.wait_results(game, with_button=True)
    # The five seconds (a quarter of one here) are over once the button
    # picture shows; input before that would not be read.
    time.sleep(0.5)
    game.move(*END_BUTTON)
    time.sleep(0.1)
    press()
    shown.wait_title(game, over_end=True, timeout=15)
    press_end(game)


def press_end(game, tries=3):
    """The End click; pressed again when a busy machine let the game miss it
    (a press no frame saw down is no click), but never once the game ends."""
    for _ in range(tries):
        press()
        if game.wait_exit(3) is not None:
            return


def close_at(game, shown, folder, stage):
    """Drives the game to `stage` and closes its window there."""
    if stage == "loading":
        game.find_window()
        if not wait_for(lambda: screens.loading_text(game.shot()) is not None, 15):
            raise Failure("no loading screen")
        game.close()
        release_pack(file_path(folder, "KUD00002.lzs"))
        return
    if stage == "title":
        game.find_window()
        shown.wait_title(game)
        game.close()
        return
    if stage == "chime":
        game.find_window()
        game.move(*START_SIDE)
        shown.wait_title(game)
        press()
        time.sleep(0.2)
        if screens.matches(game.shot(), shown.board, screens.board_exclude()):
            raise Failure("the round began before the chime could be closed")
        game.close()
        return
    start_round(game, shown)
    if stage == "round":
        game.close()
        return
    if stage == "results":
        shot = shown.wait_results(game, with_button=False)
        game.close()
        if screens.matches(shot, shown.button, screens.result_exclude()):
            raise Failure("the button picture came before the close")
        return
    shown.wait_results(game, with_button=True)
    if stage == "button":
        game.close()
        return
    time.sleep(0.5)
    harness.xdotool("mousedown", 1)
    time.sleep(0.03)   # the button sound lasts 0.15 s
    game.close()
    harness.xdotool("mouseup", 1)


# --- Variants ------------------------------------------------------------------

def expected_stdout(suite, variant):
    if suite == "files" and variant.endswith(".lzs:missing"):
        return FILE_OPEN_ERROR
    return b""


def check_ending(game, suite, variant, timeout=15):
    code = game.wait_exit(timeout)
    if code is None:
        raise Failure("still running %d s after the last step" % timeout)
    if code != 0:
        raise Failure("exit code %s%s" % (code, " (a signal)" if code < 0 else ""))
    stderr = game.stderr()
    if any(mark in stderr for mark in SANITIZER_MARKS):
        raise Failure("a sanitizer's report on standard error:\n" + stderr)
    wanted = expected_stdout(suite, variant)
    if game.stdout() != wanted:
        raise Failure("standard output %r, wanted %r" % (game.stdout(), wanted))


def run_variant(suite, variant, fast, logs):
    """One variant in a run folder of its own; None when it passed, else why not."""
    run_dir = os.path.dirname(os.path.abspath(fast))
    folder = harness.copy_run_folder(run_dir)
    shutil.copy2(fast, os.path.join(folder, "zembit"))
    game = None
    try:
        absent = []
        if suite == "files":
            name, how = variant.split(":")
            damage(file_path(folder, name), how)
            absent = [name] if name in PICTURES else []
        if variant == "loading":
            hold_pack(folder, "KUD00002.lzs")
        shown = Screens(Pictures(folder, absent=absent))
        screen = Screen()
        blank_screen(screen)
        harness.pointer_to_screen(*(size // 2 for size in screen.size()))
        game = Game(screen, folder, logs, variant.replace(":", "-"))
        if suite == "files":
            play_through(game, shown)
        else:
            close_at(game, shown, folder, variant)
        check_ending(game, suite, variant)
        return None
    except (Failure, harness.XError) as failure:
        detail = ""
        if game is not None:
            detail = "; exit code %s; stderr: %s" % (game.process.poll(), game.stderr()[-2000:])
        return "%s%s" % (failure, detail)
    finally:
        if game is not None:
            game.kill()
        shutil.rmtree(folder, ignore_errors=True)


def variants_of(suite):
    if suite == "files":
        return ["%s:%s" % (name, how) for name in PICTURES + SOUNDS + MUSIC for how in DAMAGES]
    return list(STAGES)


# --- Workers -------------------------------------------------------------------

def worker(suite, variants, fast, logs):
    """Runs its variants one after the other under an Xvfb of its own; one
    line of JSON per variant on standard output."""
    with harness.OwnXvfb():
        for variant in variants:
            began = time.monotonic()
            problem = run_variant(suite, variant, fast, logs)
            print("RESULT " + json.dumps({"variant": variant, "problem": problem,
                                          "seconds": round(time.monotonic() - began, 1)}),
                  flush=True)


def start_worker(suite, variants, fast, logs, number):
    env = dict(os.environ)
    env.pop("DISPLAY", None)   # its own Xvfb
    env["XDG_RUNTIME_DIR"] = tempfile.mkdtemp(prefix="zembit-faults-run-")
    log = open(os.path.join(logs, "worker-%d.txt" % number), "w")
    process = subprocess.Popen(
        [sys.executable, os.path.abspath(__file__), "--worker", "--fast", fast,
         "--logs", logs, suite] + variants,
        env=env, stdout=subprocess.PIPE, stderr=log, text=True)
    return process, log, env["XDG_RUNTIME_DIR"]


def run_all(suite, variants, fast, logs, jobs):
    chunks = [variants[i::jobs] for i in range(jobs) if variants[i::jobs]]
    workers = [start_worker(suite, chunk, fast, logs, n) for n, chunk in enumerate(chunks)]
    results = {}
    for process, log, runtime_dir in workers:
        for line in process.stdout:
            if line.startswith("RESULT "):
                result = json.loads(line[len("RESULT "):])
                results[result["variant"]] = result
        process.wait()
        log.close()
        shutil.rmtree(runtime_dir, ignore_errors=True)
    failed = 0
    for variant in variants:
        result = results.get(variant)
        if result is None:
            failed += 1
            print("FAIL %-26s the worker stopped before it (see %s)" % (variant, logs))
        elif result["problem"]:
            failed += 1
            print("FAIL %-26s %s" % (variant, result["problem"]))
        else:
            print("ok   %-26s %5.1f s" % (variant, result["seconds"]))
    print("%d of %d variants passed" % (len(variants) - failed, len(variants)))
    return 1 if failed else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--fast", required=True, help="the zembit_fast program in its run folder")
    parser.add_argument("--logs", required=True)
    parser.add_argument("--jobs", type=int, default=min(6, os.cpu_count() or 1))
    parser.add_argument("--worker", action="store_true", help=argparse.SUPPRESS)
    parser.add_argument("suite", choices=["files", "closes"])
    parser.add_argument("variants", nargs="*", help="some of the suite's variants only")
    args = parser.parse_args()
    os.makedirs(args.logs, exist_ok=True)
    variants = args.variants or variants_of(args.suite)
    if args.worker:
        worker(args.suite, variants, args.fast, args.logs)
        return 0
    return run_all(args.suite, variants, args.fast, args.logs, args.jobs)


if __name__ == "__main__":
    sys.exit(main())
