"""Runs build/bin/tabwell under the Qt backend on a private virtual display and answers its
windows from outside, as a person would: keys and typing sent to the real windows with
xdotool, windows found by the program's process id and told apart by their title and kind.

    with VirtualDisplay() as display:
        run = QtRun(display, args, env, expected_windows(transcript, ...))
        run.wait()   # run.code, run.problems

Each display is an Xvfb server (its number chosen by the server: -displayfd) with openbox as
its window manager; without one, dialogs keep Qt's default size and nothing is activated.
A run is told which windows to expect, in order, by the transcript of the same job under the
script backend: every message box with the button chosen there, every file dialog with the
path chosen there, every preview (closed), and the Qt backend's own windows for what the
script backend only writes down (an error, a print without printer kept as a PDF).
"""
import ctypes
import ctypes.util
import os
import shutil
import subprocess
import threading
import time

TOOLS = ("Xvfb", "openbox", "xdotool", "import")
DEBUG = os.environ.get("TABWELL_DESKTOP_DEBUG")  # folder for screenshots of surprises
POLL = 0.02  # seconds between looks for a new window


def missing_tools():
    missing = [t for t in TOOLS if shutil.which(t) is None]
    if not ctypes.util.find_library("X11"):
        missing.append("libX11")
    return missing


class _Xlib:
    """The few Xlib calls that looking at windows takes, loaded once."""
    _lock = threading.Lock()
    _lib = None

    @classmethod
    def get(cls):
        with cls._lock:
            if cls._lib is None:
                lib = ctypes.CDLL(ctypes.util.find_library("X11"))
                lib.XInitThreads()
                lib.XOpenDisplay.restype = ctypes.c_void_p
                lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
                lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
                lib.XDefaultRootWindow.restype = ctypes.c_ulong
                lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
                lib.XInternAtom.restype = ctypes.c_ulong
                lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
                lib.XGetWindowProperty.argtypes = [
                    ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long,
                    ctypes.c_long, ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                    ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
                    ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
                lib.XFree.argtypes = [ctypes.c_void_p]
                # A window that goes while it is looked at is no reason to end the test:
                # errors are ignored (the property then reads as missing).
                handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
                cls._handler = handler(lambda display, event: 0)
                lib.XSetErrorHandler(cls._handler)
                cls._lib = lib
            return cls._lib


class XWindows:
    """A connection of the test's own to a display, to look at the windows the window manager
    shows (its client list) without starting a program for every look."""

    def __init__(self, name):
        self.lib = _Xlib.get()
        self.display = self.lib.XOpenDisplay(name.encode())
        if not self.display:
            raise RuntimeError("cannot open display " + name)
        self.root = self.lib.XDefaultRootWindow(self.display)
        self.atoms = {}

    def close(self):
        if self.display:
            self.lib.XCloseDisplay(self.display)
            self.display = None

    def atom(self, name):
        if name not in self.atoms:
            self.atoms[name] = self.lib.XInternAtom(self.display, name.encode(), 0)
        return self.atoms[name]

    def prop(self, window, name):
        """The property's items (format 32: numbers, format 8: bytes); None when missing."""
        actual, fmt = ctypes.c_ulong(), ctypes.c_int()
        count, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        status = self.lib.XGetWindowProperty(
            self.display, window, self.atom(name), 0, 1 << 16, 0, 0, ctypes.byref(actual),
            ctypes.byref(fmt), ctypes.byref(count), ctypes.byref(after), ctypes.byref(data))
        if status != 0 or not data.value:
            return None
        try:
            if fmt.value == 32:
                return list((ctypes.c_ulong * count.value).from_address(data.value))
            if fmt.value == 8:
                return ctypes.string_at(data.value, count.value)
            return None
        finally:
            self.lib.XFree(data)

    def managed(self):
        return self.prop(self.root, "_NET_CLIENT_LIST") or []

    def pid(self, window):
        value = self.prop(window, "_NET_WM_PID")
        return value[0] if value else None

    def title(self, window):
        value = self.prop(window, "_NET_WM_NAME")
        return None if value is None else value.decode("utf-8", "replace")

    def types(self, window):
        """The window's type names without their prefix ('DIALOG', 'UTILITY' ...)."""
        value = self.prop(window, "_NET_WM_WINDOW_TYPE")
        if value is None:
            return None
        names = {self.atom("_NET_WM_WINDOW_TYPE_" + t): t for t in
                 ("NORMAL", "DIALOG", "UTILITY", "TOOLTIP", "POPUP_MENU", "DROPDOWN_MENU",
                  "COMBO", "SPLASH", "NOTIFICATION", "MENU", "TOOLBAR", "DND")}
        return [names.get(v, "OTHER") for v in value]


class VirtualDisplay:
    """An Xvfb server with openbox; stopped (by its own process ids) on exit."""

    def __init__(self, size="1280x1024"):
        self.size = size
        self.name = None
        self._server = None
        self._wm = None

    def __enter__(self):
        read, write = os.pipe()
        self._server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", self.size + "x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        with os.fdopen(read, "rb") as f:
            while not number.endswith(b"\n"):
                chunk = f.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip():
            self.__exit__(None, None, None)
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number.decode().strip()
        self._wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env(os.environ),
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.windows = XWindows(self.name)
        # openbox is ready when it has announced itself on the root window.
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            if self.windows.prop(self.windows.root, "_NET_SUPPORTING_WM_CHECK"):
                break
            time.sleep(0.05)
        return self

    def __exit__(self, *exc):
        if getattr(self, "windows", None):
            self.windows.close()
        for proc in (self._wm, self._server):
            if proc and proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()

    def env(self, base):
        e = dict(base)
        e.pop("WAYLAND_DISPLAY", None)
        e["DISPLAY"] = self.name
        return e

    def x(self, *args, timeout=10):
        """Runs an X client on this display; its output, None when it fails (a window that is
        gone by now, above all)."""
        try:
            r = subprocess.run(args, env=self.env(os.environ), capture_output=True,
                               timeout=timeout, stdin=subprocess.DEVNULL)
        except subprocess.TimeoutExpired:
            return None
        return r.stdout.decode("utf-8", "replace") if r.returncode == 0 else None

    def screenshot(self, path):
        self.x("import", "-window", "root", path, timeout=20)


class Expected:
    """A window the run must show: kind 'message' (title = caption, answered with a button),
    'file' (a save or open dialog, answered with a path or cancelled) or 'preview' (closed)."""

    def __init__(self, kind, title=None, answer=None, note=""):
        self.kind = kind
        self.proposed = ""
        self.title = title
        self.answer = answer
        self.note = note

    def __repr__(self):
        return "%s %r %r" % (self.kind, self.title, self.answer)


def expected_windows(events, path_map=None):
    """The windows the Qt backend shows for a script backend's transcript, in order."""
    path_map = path_map or (lambda p: p)
    windows = []
    for e in events:
        kind = e.get("event")
        if kind == "message":
            windows.append(Expected("message", e["caption"], e["answer"], e["text"]))
        elif kind in ("save-dialog", "open-dialog"):
            answer = e["answer"]
            expected = Expected("file", None, answer if answer == "cancel"
                                else path_map(answer), kind)
            expected.proposed = os.path.basename(e.get("filename", ""))
            windows.append(expected)
        elif kind == "preview":
            windows.append(Expected("preview", None, None, e.get("report", "")))
        elif kind == "print":
            # Printed without a preview and with no printer: the pages go to a PDF and the Qt
            # backend says where.
            windows.append(Expected("message", "Tabwell", "ok", "printed to PDF"))
        elif kind == "error":
            windows.append(Expected("message", "Tabwell", "ok", e["message"]))
    return windows


BUTTON_KEYS = {"yes": "y", "no": "n", "ok": "Return", "cancel": "Escape"}
FILE_DIALOG_TITLES = ("다른 이름으로 저장", "열기")


class QtRun:
    """One program run under the Qt backend whose windows are answered as they appear."""

    def __init__(self, display, args, env, expected, cwd=None, stderr_path=None, shots=None,
                 timeout=120, on_window=None):
        self.display = display
        self.expected = list(expected)
        self.shots = shots  # folder for the first screenshot of each kind of window, or None
        self.on_window = on_window  # called (run, window id, kind, title) before answering
        self.timeout = timeout
        self.problems = []
        self.seen = []  # (kind, title) of every window answered
        self.code = None
        self.stderr = ""
        self._handled = set()
        self._err = open(stderr_path, "w+b") if stderr_path else None
        self.proc = subprocess.Popen(args, env=display.env(env), cwd=cwd,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=self._err or subprocess.DEVNULL)

    # -- windows ---------------------------------------------------------------------------
    def windows(self):
        """The windows of the program that show now."""
        w = self.display.windows
        return [win for win in w.managed() if w.pid(win) == self.proc.pid]

    def title(self, window):
        return self.display.windows.title(window)

    def window_type(self, window):
        types = self.display.windows.types(window)
        if types is None:
            return None
        for kind in ("UTILITY", "DIALOG", "NORMAL"):
            if kind in types:
                return kind.lower()
        # Menus, tool tips and completion lists are parts of a window, not windows to answer.
        return "other"

    def activate(self, window):
        self.display.x("xdotool", "windowactivate", "--sync", str(window))
        # Active is not yet focused inside: the toolkit gives the focus widget its focus when
        # it has handled the activation.
        time.sleep(0.1)

    def key(self, *keys):
        self.display.x("xdotool", "key", "--clearmodifiers", *keys)

    def type(self, text):
        self.display.x("xdotool", "type", "--clearmodifiers", "--delay", "2", text, timeout=30)

    def shot(self, kind):
        if not self.shots:
            return
        path = os.path.join(self.shots, kind + ".png")
        if not os.path.exists(path):
            time.sleep(0.3)  # painted
            self.display.screenshot(path)

    # -- the run -----------------------------------------------------------------------------
    def classify(self, window, title):
        wtype = self.window_type(window)
        if wtype is None:
            return None
        if wtype == "utility":
            return "progress"
        if wtype == "other":
            return "other"
        # The preview's title tells its page count once the first page is there.
        if title.startswith("미리보기") or title in ("frm_Preview", "Print Preview"):
            return "preview"
        if wtype == "dialog" and title in FILE_DIALOG_TITLES:
            return "file"
        if title == "Select the printer":
            return "print-options"
        return "message"

    def answer(self, window, kind, title):
        want = self.expected.pop(0) if self.expected else None
        if want is None or want.kind != kind or (want.title is not None and want.title != title):
            self.problems.append("window %s %r where %r was expected" % (kind, title, want))
            if DEBUG:
                self.display.screenshot(os.path.join(DEBUG, "unexpected-%d.png" % window))
            if want is not None and want.kind != kind:
                self.expected.insert(0, want)
            self.activate(window)
            self.key("Escape")
            return
        self.seen.append((kind, title))
        self.activate(window)
        if kind == "message":
            self.shot("message")
            self.key(BUTTON_KEYS[want.answer])
        elif kind == "preview":
            self.shot("preview")
            self.key("Escape")
        elif kind == "file":
            self.shot("save-dialog" if want.note == "save-dialog" else "open-dialog")
            if want.answer == "cancel":
                self.key("Escape")
                return
            folder, name = os.path.split(want.answer)
            if name.isascii():
                self.key("ctrl+a")
                self.type(want.answer)
            elif name == want.proposed:
                # The name box holds the proposed name: the folder typed in front of it. (Typing
                # Hangul through xdotool's remapped keys is not reliable.)
                self.key("Home")
                self.type(folder + "/")
            else:
                self.problems.append("cannot type the name %r" % name)
                self.key("Escape")
                return
            self.key("Return")

    def wait(self):
        deadline = time.monotonic() + self.timeout
        while self.proc.poll() is None:
            if time.monotonic() > deadline:
                self.problems.append("no end within %d s" % self.timeout)
                self.proc.kill()
                break
            for window in self.windows():
                if window in self._handled:
                    continue
                title = self.title(window)
                kind = None if title is None else self.classify(window, title)
                if kind is None:
                    continue  # gone while looked at
                if kind == "other":
                    continue
                if kind == "progress":
                    self._handled.add(window)
                    self.shot("progress")
                    continue
                self._handled.add(window)
                if self.on_window and self.on_window(self, window, kind, title):
                    continue
                self.answer(window, kind, title)
            time.sleep(POLL)
        self.code = self.proc.wait()
        if self._err:
            self._err.seek(0)
            self.stderr = self._err.read().decode("utf-8", "replace")
            self._err.close()
        if self.expected:
            self.problems.append("windows never shown: %r" % self.expected)
        return self
