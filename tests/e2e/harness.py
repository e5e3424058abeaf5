"""What the end-to-end tests stand on: an X display, the game as a process,
its window, the pointer and keys a person would use, and screenshots.

Input goes through xdotool as a person's would; the window's close goes as a
window manager sends it (a WM_DELETE_WINDOW client message), since Xvfb runs
without one and `xdotool windowclose` would crash SDL instead.
"""

import os
import resource
import shutil
import subprocess
import tempfile
import time

import numpy as np
from PIL import Image
from Xlib import X, Xatom
from Xlib import display as xdisplay
from Xlib.error import XError
from Xlib.protocol import event as xevent

TITLE = "zembit!QJ"
WIDTH, HEIGHT = 256, 160


class Failure(Exception):
    """A check that did not hold; its text says what was seen."""


def check(condition, message):
    """Stops the scenario with `message` unless `condition` holds."""
    if not condition:
        raise Failure(message)
    print("ok:", message, flush=True)


def wait_for(probe, timeout, interval=0.02):
    """Calls `probe` until it returns something truthy or `timeout` seconds
    pass; returns that value, or None on timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            return None
        time.sleep(interval)


# --- The display ---------------------------------------------------------

class OwnXvfb:
    """An Xvfb of our own, started only when DISPLAY is unset, so that one
    test can be run by hand. -noreset keeps the server (pointer, focus) as it
    is when its last client leaves."""

    def __init__(self):
        self.process = None

    def __enter__(self):
        if os.environ.get("DISPLAY"):
            return self
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
             "-noreset", "-nolisten", "tcp"],
            pass_fds=[write_end], stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise Failure("Xvfb did not start")
        os.environ["DISPLAY"] = ":" + number
        return self

    def __exit__(self, *exc):
        if self.process:
            self.process.terminate()
            self.process.wait(timeout=10)


class Screen:
    """One connection to the X server: finds windows, grabs pixels, sends the
    window manager's close."""

    def __init__(self):
        self.x = xdisplay.Display()
        self.root = self.x.screen().root
        self.atom = lambda name: self.x.intern_atom(name)
        self.xfixes_ready = False

    def size(self):
        geometry = self.root.get_geometry()
        return geometry.width, geometry.height

    def text_property(self, window, name, kind):
        prop = window.get_full_property(self.atom(name), kind)
        if prop is None:
            return None
        value = prop.value
        return value.decode("utf-8", "replace") if isinstance(value, bytes) else value

    def titled_windows(self, title=TITLE):
        """Top-level windows whose WM_NAME or _NET_WM_NAME is `title`."""
        found = []
        for window in self.root.query_tree().children:
            try:
                names = (self.text_property(window, "WM_NAME", X.AnyPropertyType),
                         self.text_property(window, "_NET_WM_NAME", self.atom("UTF8_STRING")))
            except XError:
                continue
            if title in names:
                found.append(window)
        return found

    def pid_of(self, window):
        prop = window.get_full_property(self.atom("_NET_WM_PID"), Xatom.CARDINAL)
        return prop.value[0] if prop else None

    def grab(self, window):
        """The window's pixels as an H x W x 3 uint8 array (RGB)."""
        geometry = window.get_geometry()
        image = window.get_image(0, 0, geometry.width, geometry.height,
                                 X.ZPixmap, 0xFFFFFFFF)
        if image.depth not in (24, 32):
            raise Failure("screenshots need a 24-bit display, got depth %d" % image.depth)
        pixels = np.frombuffer(image.data, np.uint8)
        pixels = pixels.reshape(geometry.height, geometry.width, 4)
        return pixels[:, :, 2::-1].copy()

    def pointer_image(self):
        """Where the pointer is on the screen and how many pixels of its
        image the server shows there (XFixes' current cursor): none for a
        pointer hidden over the window it is in."""
        if not self.xfixes_ready:
            self.x.xfixes_query_version()
            self.xfixes_ready = True
        image = self.x.xfixes_get_cursor_image(self.root)
        return (image.x, image.y), sum(1 for argb in image.cursor_image if argb >> 24)

    def send_close(self, window):
        """What a window manager's close button sends."""
        protocols, delete = self.atom("WM_PROTOCOLS"), self.atom("WM_DELETE_WINDOW")
        message = xevent.ClientMessage(window=window, client_type=protocols,
                                       data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(message, event_mask=X.NoEventMask)
        self.x.flush()

    def watch_new_windows(self):
        """From now on, MapNotify events for top-level windows are queued."""
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.x.sync()

    def mapped_since_watch(self):
        """Top-level windows mapped since watch_new_windows, drained."""
        mapped = []
        while self.x.pending_events():
            event = self.x.next_event()
            if event.type == X.MapNotify:
                mapped.append(event.window)
        return mapped


# --- Input, as a person gives it -----------------------------------------

def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True)


def pointer_to_screen(x, y):
    xdotool("mousemove", x, y)


def press(hold=0.15):
    """A left click held long enough that a game slowed by a busy machine
    still reads the button down (it reads it afresh, never from events)."""
    xdotool("mousedown", 1)
    time.sleep(hold)
    xdotool("mouseup", 1)


def blank_screen(screen):
    """Paints the whole screen black and takes the paint away again: a new
    window shows what the screen held beneath it until it first draws, and
    the last game's title screen must not pass for the next one's."""
    width, height = screen.size()
    cover = screen.root.create_window(0, 0, width, height, 0, screen.x.screen().root_depth,
                                      background_pixel=screen.x.screen().black_pixel,
                                      override_redirect=True)
    cover.map()
    screen.x.sync()
    cover.destroy()
    screen.x.sync()


def release_pack(path, timeout=10):
    """Opens the FIFO's other end once the game waits on it: it reads an
    empty file."""
    def opened():
        try:
            return os.open(path, os.O_WRONLY | os.O_NONBLOCK)
        except OSError:
            return None
    fd = wait_for(opened, timeout)
    if fd is None:
        raise Failure("the game never opened %s" % path)
    os.close(fd)


# --- The game -------------------------------------------------------------

def closed_pipe():
    """The write end of a pipe whose reader has gone."""
    read_end, write_end = os.pipe()
    os.close(read_end)
    return write_end


def sanitized(program):
    """True for a program built with AddressSanitizer."""
    with open(program, "rb") as f:
        return b"__asan_init" in f.read()


class Game:
    """One run of the game, started from `run_dir` (its working directory,
    with DATA/ and MUSIC/ beside the executable). With `closed_pipes` its
    standard output and error are pipes nobody reads; with `most_memory` no
    allocation of more bytes than that can succeed. `environment` changes its
    environment: a name given None is removed."""

    def __init__(self, screen, run_dir, log_dir, name="game", runtime_dir=None,
                 closed_pipes=False, most_memory=None, environment=None):
        self.screen = screen
        self.run_dir, self.name = run_dir, name
        self.stdout_path = os.path.join(log_dir, name + "-stdout.txt")
        self.stderr_path = os.path.join(log_dir, name + "-stderr.txt")
        self.window = None
        program = os.path.join(run_dir, "zembit")
        env = dict(os.environ, SDL_AUDIODRIVER="dummy")
        if runtime_dir:
            env["XDG_RUNTIME_DIR"] = runtime_dir
        for variable, value in (environment or {}).items():
            if value is None:
                env.pop(variable, None)
            else:
                env[variable] = value
        limit = None
        if most_memory and sanitized(program):
            # The sanitizer needs terabytes of address space; it has a bound of its own.
            env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + (
                ":allocator_may_return_null=1:max_allocation_size_mb=%d" % (most_memory >> 20))
        elif most_memory:
            limit = lambda: resource.setrlimit(resource.RLIMIT_AS, (most_memory, most_memory))
        if closed_pipes:
            self.stdout_path = self.stderr_path = None
            out, err = closed_pipe(), closed_pipe()
        else:
            out, err = (os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
                        for path in (self.stdout_path, self.stderr_path))
        self.process = subprocess.Popen([program], cwd=run_dir, env=env, stdout=out,
                                        stderr=err, preexec_fn=limit)
        os.close(out)
        os.close(err)
        self.started = time.monotonic()

    def running(self):
        return self.process.poll() is None

    def find_window(self, timeout=15):
        """Waits for the game's own window (its title and pid) to be mapped
        and to stay: SDL may replace its first window when the renderer
        wants another visual."""
        def stable():
            first = self.mapped_window()
            time.sleep(0.3)
            again = self.mapped_window()
            return again if first is not None and again == first else None
        self.window = wait_for(stable, timeout)
        check(self.window is not None, "the window titled %r appeared" % TITLE)
        return self.window

    def mapped_window(self):
        if not self.running():
            raise Failure("the game exited with %s before showing its window; stderr: %s"
                          % (self.exit_code(), self.stderr()))
        for window in self.screen.titled_windows():
            try:
                mine = self.screen.pid_of(window) in (None, self.process.pid)
                if mine and window.get_attributes().map_state == X.IsViewable:
                    return window
            except XError:
                pass
        return None

    def shot(self):
        return self.screen.grab(self.window)

    def move(self, x, y):
        """Puts the pointer at (x, y) of the drawing area. The relative nudge
        goes through XTest, which keeps SDL's global mouse state right."""
        xdotool("mousemove", "--window", self.window.id, x, y)
        xdotool("mousemove_relative", "--", 0, 0)

    def click(self):
        xdotool("mousedown", 1)
        time.sleep(0.05)
        xdotool("mouseup", 1)

    def click_at(self, x, y):
        self.move(x, y)
        time.sleep(0.05)
        self.click()

    def press_escape(self):
        xdotool("keydown", "Escape")
        time.sleep(0.1)
        xdotool("keyup", "Escape")

    def close(self):
        self.screen.send_close(self.window)

    def wait_exit(self, timeout):
        """The exit code, or None if the game still runs after `timeout`."""
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def exit_code(self):
        return self.process.returncode

    def stdout(self):
        with open(self.stdout_path, "rb") as f:
            return f.read()

    def stderr(self):
        if self.stderr_path is None:
            return "(a pipe nobody reads)"
        with open(self.stderr_path, "rb") as f:
            return f.read().decode("utf-8", "replace").strip()

    def kill(self):
        if self.running():
            self.process.kill()
            self.process.wait()


# --- Pictures and run folders ---------------------------------------------

def load_picture(run_dir, name):
    """A picture of the game's DATA folder as an RGBA uint8 array."""
    with Image.open(os.path.join(run_dir, "DATA", name)) as picture:
        return np.asarray(picture.convert("RGBA")).copy()


def save_png(pixels, path):
    Image.fromarray(pixels).save(path)


def copy_run_folder(run_dir):
    """A private copy of the run folder, for tests that break its files."""
    copy = tempfile.mkdtemp(prefix="zembit-e2e-")
    for entry in ("zembit", "DATA", "MUSIC"):
        source = os.path.join(run_dir, entry)
        if os.path.isdir(source):
            shutil.copytree(source, os.path.join(copy, entry))
        elif os.path.exists(source):
            shutil.copy2(source, os.path.join(copy, entry))
    return copy
