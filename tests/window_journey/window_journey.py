#!/usr/bin/env python3
"""The player's whole journey in a real window: the client runs under its own virtual X display
(Xvfb), with the embedded game server on SQLite in a fresh data folder, and is driven by
synthetic mouse input (xdotool). Each step waits for the game's own log (the source of truth
for what happened), checks the stored settings, and checks screenshots of the window for
content: a start screen that is not blank, a map unlike it, popups that dim the screen around a
bright panel, a board of many piece colours, the first level's tutorial dimming the board until
the first touch.

The journey: start screen -> Play (sign-in registers) -> map -> level 1 -> its popup -> Play ->
the tutorial -> a real swap -> win (developer key W) -> Next (result reported, level 2 opens) ->
level 2 -> out of moves (developer key L, then real swaps) -> continue for gems -> out of moves
again -> give up -> map -> quit (Escape) -> start again with the same data folder: the sign-in
is a login, lives, the restore timer, progress and gems are as they were left.

Usage: window_journey.py --game build/bin/prismdrop --assets assets --work DIR [--renderer NAME]
Everything it makes (data folder, screenshots, the game's output) stays in DIR for inspection.
"""

import argparse
import ctypes
import datetime
import json
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen_image as si  # noqa: E402

WIDTH, HEIGHT = 540, 960
SEED = 7
START_LIVES = 3          # two short of the cap, so the restore timer runs
START_TIMER = 600.0      # seconds to the next life at the first start
CONTINUE_PRICE = 12      # gems, the price on the out-of-moves popup's Continue button
AWAY = 120               # seconds the game "stays closed" between the runs (its exit time is
                         # moved back by as much)

# Buttons of the popups and the start screen: the UI is laid out for 540 x 960, so in a window of
# that size each sits at a fixed point. Each entry: centre, half width and height of its face,
# and the colour the face shows.
BUTTONS = {
    "start Play": ((270, 705), (70, 20), "green"),
    "MenuPlay Play": ((270, 700), (70, 20), "green"),
    "MenuPlay Close": ((471, 212), (20, 20), "red"),
    "MenuComplete Next": ((270, 675), (70, 20), "green"),
    "PreFailed Continue": ((270, 545), (70, 20), "green"),
    "PreFailed GiveUp": ((270, 665), (70, 20), "orange"),
    "MenuFailed Close": ((496, 216), (20, 20), "red"),
}
# The level buttons of the map as it first opens (the camera on level 1), and where the stars of
# level 1 show below its button. An open level's button is blue, a completed one orange, a locked
# one grey.
MAP_LEVELS = {1: (416, 711), 2: (440, 629)}
MAP_LEVEL1_STARS = (372, 728, 460, 760)
# The three stars of the level popup and of the level-complete popup.
MENUPLAY_STARS = [(150, 330), (270, 312), (390, 330)]
COMPLETE_STARS = [(140, 420), (270, 398), (400, 420)]

BOARD_BOX = (0, 170, WIDTH, 800)       # where the board can be on the level screen
# Mean brightness of BOARD_BOX: about 190 while playing, under half of that while the tutorial's
# backdrop dims everything but the hinted pieces.
TUTORIAL_DIM, BOARD_BRIGHT = 140, 160
SIDE_STRIP = (510, 300, WIDTH, 700)    # right edge: dimmed when a popup is open
PANEL_BOX = (80, 260, 460, 380)        # the upper part of a popup's panel


T0 = time.monotonic()  # the journey's start, for the times in its progress lines
SLOW = 1.0             # every timeout is multiplied by this (--slow, for sanitizer builds)


class StepFailed(Exception):
    pass


def log(message):
    print("[%7.2fs] %s" % (time.monotonic() - T0, message), flush=True)


# ---- The virtual display ----------------------------------------------------------------------

class VirtualDisplay:
    """An Xvfb server on a free display number, for this test only."""

    def __init__(self, workdir):
        read_end, write_end = os.pipe()
        self.errors = open(os.path.join(workdir, "xvfb.log"), "w")
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % (WIDTH, HEIGHT),
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=self.errors, stderr=self.errors,
            preexec_fn=die_with_parent)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 30
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
            chunk = os.read(read_end, 16) if ready else b""
            if not chunk:
                os.close(read_end)
                self.stop()
                raise StepFailed("Xvfb did not start (see xvfb.log)")
            number += chunk
        os.close(read_end)
        self.name = ":" + number.decode().strip()

    def stop(self):
        end_process(self.process)
        self.errors.close()


# ---- The game process and its window ------------------------------------------------------------

class Game:
    """One run of the client: its process, window, log and settings."""

    def __init__(self, args, env, run):
        self.args = args
        self.env = env
        self.data = args.data
        self.log_path = os.path.join(self.data, "prismdrop.log")
        self.output = open(os.path.join(args.work, "game-run%d.out" % run), "w")
        self.cursor = len(read_lines(self.log_path))  # lines of earlier runs are not looked at
        self.process = subprocess.Popen(
            [args.game, "--data", self.data, "--seed", str(SEED), "--assets", args.assets],
            stdout=self.output, stderr=subprocess.STDOUT, env=env, preexec_fn=die_with_parent)
        self.window = None

    def xdotool(self, *words):
        result = subprocess.run(["xdotool"] + [str(w) for w in words], env=self.env,
                                capture_output=True, text=True, timeout=30)
        if result.returncode != 0 and words[0] != "search":
            raise StepFailed("xdotool %s: %s" % (" ".join(map(str, words)), result.stderr.strip()))
        return result.stdout

    def find_window(self, timeout):
        def found():
            self.check_running()
            ids = self.xdotool("search", "--name", "^Prism Drop$").split()
            return ids[0] if ids else None
        self.window = wait_for(found, timeout, "the game's window")
        geometry = self.xdotool("getwindowgeometry", self.window)
        if "%dx%d" % (WIDTH, HEIGHT) not in geometry:
            raise StepFailed("the window is not %dx%d: %s" % (WIDTH, HEIGHT, geometry.strip()))

    def check_running(self):
        if self.process.poll() is not None:
            raise StepFailed("the game ended with exit code %d" % self.process.returncode)

    # -- input

    def click(self, point, hold=0.12):
        x, y = point
        self.xdotool("mousemove", "--window", self.window, x, y)
        time.sleep(0.08)
        self.xdotool("mousedown", 1)
        time.sleep(hold)
        self.xdotool("mouseup", 1)

    def press(self, button_name):
        (x, y), (w, h), face = BUTTONS[button_name]
        shot = self.screenshot("before-" + button_name.replace(" ", "-"))
        box = (x - w, y - h, x + w, y + h)
        if si.share(shot, box, face) < 0.15:
            raise StepFailed("no %s button face at %s for %r (%s)" % (face, (x, y), button_name,
                                                                   shot.path))
        self.click((x, y))

    def drag(self, start, end, pause=0.05):
        """A finger on `start`, slid onto `end` in small steps, and lifted."""
        self.xdotool("mousemove", "--window", self.window, *start)
        time.sleep(pause * 2)
        self.xdotool("mousedown", 1)
        time.sleep(pause * 3)
        for k in range(1, 5):
            x = start[0] + (end[0] - start[0]) * k // 4
            y = start[1] + (end[1] - start[1]) * k // 4
            self.xdotool("mousemove", "--window", self.window, x, y)
            time.sleep(pause)
        time.sleep(pause * 3)
        self.xdotool("mouseup", 1)

    def key(self, name):
        self.xdotool("mousemove", "--window", self.window, WIDTH // 2, 120)
        self.xdotool("keydown", name)
        time.sleep(0.12)
        self.xdotool("keyup", name)

    # -- output

    def screenshot(self, name):
        self.check_running()
        self.args.shots += 1
        path = os.path.join(self.args.work, "%02d-%s.png" % (self.args.shots, name))
        # Taken as raw pixels, kept as PNG for whoever looks into a failure.
        shot = subprocess.run(["import", "-window", self.window, "-depth", "8", "ppm:-"],
                              env=self.env, check=True, capture_output=True, timeout=60)
        image = si.read_ppm(shot.stdout)
        si.write_png(image, path)
        return image

    def lines(self):
        return read_lines(self.log_path)

    def wait_log(self, pattern, timeout, after=None):
        """Waits for a log line (of this run, after the cursor) matching `pattern`; moves the cursor
        past it and returns its match."""
        regex = re.compile(pattern)
        start = self.cursor if after is None else after

        def found():
            self.check_running()
            lines = self.lines()
            for index in range(start, len(lines)):
                match = regex.search(lines[index])
                if match:
                    self.cursor = index + 1
                    return match
            return None
        return wait_for(found, timeout, "the log line /%s/" % pattern)

    def logged_since(self, start, pattern):
        regex = re.compile(pattern)
        return [line for line in self.lines()[start:] if regex.search(line)]

    def settings(self):
        with open(os.path.join(self.data, "settings.json")) as f:
            return json.load(f)["values"]

    def setting(self, key, default=None):
        entry = self.settings().get(key)
        return next(iter(entry.values())) if entry else default

    def wait_exit(self, timeout):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise StepFailed("the game did not end within %ds" % timeout)

    def stop(self):
        end_process(self.process)
        self.output.close()


def die_with_parent():
    """Run in a child before it starts: it gets SIGTERM when this script ends in any way (a test
    timeout kills the script), so no X server or game is left behind."""
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


def end_process(process):
    """Ends a process this test started: asked first, killed when it does not listen."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(15)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


SOURCE_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def only_foreign_leaks(output):
    """In a sanitizer build: true when the exit code came from a leak report alone, every leak of
    which lies in a library outside the game's sources (the X and GL libraries that SDL loads
    and unloads, D-Bus). Memory the game's own code leaves allocated is a failure."""
    if ("ERROR: LeakSanitizer: detected memory leaks" not in output or
            "ERROR: AddressSanitizer" in output or "runtime error:" in output):
        return False
    blocks = re.split(r"\n\s*\n", output[output.index("ERROR: LeakSanitizer"):])
    own = [b for b in blocks if re.match(r"\s*(Direct|Indirect) leak", b) and
           re.search(r" in \S+ " + re.escape(SOURCE_ROOT) + "/", b)]
    if own:
        print("leaks of the game's own code at exit (%d), the first:\n%s" % (len(own), own[0]))
        return False
    log("  the game's exit code came from leaks in outside libraries only")
    return True


def read_lines(path):
    try:
        with open(path, errors="replace") as f:
            return f.read().splitlines()
    except FileNotFoundError:
        return []


def wait_for(probe, timeout, what, interval=0.1):
    deadline = time.monotonic() + timeout * SLOW
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise StepFailed("gave up waiting for %s after %.0fs" % (what, timeout * SLOW))
        time.sleep(interval)



# ---- Screen content ---------------------------------------------------------------------------

def wait_screen(game, name, test, timeout, what):
    """Screenshots until `test(image)` holds; the last picture is kept under `name`."""
    last = [None]

    def probe():
        image = game.screenshot(name)
        last[0] = image
        if test(image):
            return image
        os.remove(image.path)
        game.args.shots -= 1
        return None
    try:
        return wait_for(probe, timeout, what, interval=0.2)
    except StepFailed:
        if last[0] is not None:
            game.screenshot(name + "-failed")
        raise


def gems_of(record):
    return record.get("infoData", {}).get("coinA", 0)


def popup_open(image):
    """A popup: the screen's edge dimmed by its backdrop, the panel in the middle bright."""
    return si.brightness(image, SIDE_STRIP) < 120 and si.brightness(image, PANEL_BOX) > 205


# What tells the popups apart: the colour of the banner across the panel's top (the level popup
# has none, the complete popup a yellow one, the two failure popups a red one), the green "+"
# badges of the level popup's three boost buttons, the level-failed popup's big red heart.
BANNER = (100, 180, 440, 235)
BOOST_BADGES = [(x - 12, 620, x + 12, 644) for x in (183, 303, 423)]
FAILED_HEART = (230, 330, 310, 400)
POPUPS = {
    "MenuPlay": lambda im: (sum(si.share(im, box, "green") > 0.25 for box in BOOST_BADGES) >= 2
                            and si.share(im, BANNER, "yellow") + si.share(im, BANNER, "red") < 0.1),
    "MenuComplete": lambda im: si.share(im, BANNER, "yellow") > 0.3,
    "PreFailed": lambda im: si.share(im, BANNER, "red") > 0.25 and
                            si.share(im, FAILED_HEART, "red") < 0.2,
    "MenuFailed": lambda im: si.share(im, BANNER, "red") > 0.25 and
                             si.share(im, FAILED_HEART, "red") > 0.5,
}
POPUP_AREA = (30, 170, 510, 780)


def wait_popup(game, name, kind, timeout, also=lambda im: True):
    """Waits until the popup `kind` is open and has stopped moving (two pictures in a row alike),
    so that its buttons are where they belong."""
    previous = [None]

    def test(image):
        settled = (previous[0] is not None and
                   si.difference(image, previous[0], POPUP_AREA) < 1.0)
        previous[0] = image
        return popup_open(image) and POPUPS[kind](image) and settled and also(image)
    return wait_screen(game, name, test, timeout, "the %s popup" % kind)


def map_button(image, level):
    """The look of a level's button on the map: "open", "completed" or "locked"."""
    x, y = MAP_LEVELS[level]
    box = (x - 28, y - 28, x + 28, y + 28)
    if si.share(image, box, "blue") > 0.15:
        return "open"
    if si.share(image, box, "orange") > 0.15:
        return "completed"
    return "locked"


def yellow_stars(image, points):
    return sum(1 for x, y in points if si.share(image, (x - 22, y - 18, x + 22, y + 18),
                                               "yellow") > 0.3)


def full_board(image, min_cells):
    board = si.find_board(image, BOARD_BOX)
    if board and len(board.cells) >= min_cells and len(board.families()) >= 4:
        return board
    return None


def swap_pieces(game, name, board, done_pattern=None, min_changed=3):
    """Drags pieces of lining-up swaps until the board shows the change, or the log shows
    `done_pattern` (the level may end at once and cover the board). An invalid swap slides back
    and costs nothing, so a miss only costs time."""
    candidates = board.swaps()
    if not candidates:
        raise StepFailed("no swap found that lines up three on:\n" + board.text())
    start = game.cursor

    def changed(image):
        if done_pattern and game.logged_since(start, done_pattern):
            return True
        after = si.find_board(image, BOARD_BOX)
        return after is not None and board.changed_cells(after) >= min_changed

    for attempt, (a, b) in enumerate(candidates[:6]):
        log("  swap %s -> %s" % (a, b))
        game.drag(board.centre(*a), board.centre(*b), 0.05 * (1 + attempt))
        try:
            return wait_screen(game, name, changed, 4, "the board to change after the swap")
        except StepFailed:
            board = full_board(game.screenshot(name + "-unchanged"), len(board.cells) - 4) or board
    raise StepFailed("six swaps left the board as it was")


# ---- The journey ------------------------------------------------------------------------------

class Journey:
    """The steps of the journey; what one step learns (gems, stars, the stored timer) is kept
    for the checks of the later ones."""

    def __init__(self, args, env):
        self.args = args
        self.env = env
        self.game = None
        self.step = "set-up"
        self.gems = self.stars = self.score = self.lives = None
        self.timer = self.quit_time = self.complete = None

    def begin(self, step):
        self.step = step
        log(step)

    def expect(self, condition, message):
        if not condition:
            raise StepFailed(message)

    def run(self):
        self.prepare_data()
        self.begin("first start: the start screen")
        start_screen = self.start_game(1)
        self.begin("Play on the start screen: the first sign-in registers; the map opens")
        record, the_map = self.sign_in(start_screen, "Register")
        self.check_first_map(gems_of(record), the_map)
        self.win_level_1()
        self.report_level_1()
        self.lose_level_2()
        self.quit_first_run()
        self.move_exit_time_back()
        self.begin("second start with the same data folder")
        start_screen = self.start_game(2)
        self.begin("Play: the sign-in is now a login; gems and level results are on the server")
        record, the_map = self.sign_in(start_screen, "Login")
        gems = gems_of(record)
        self.expect(gems == self.gems, "gems on the server: %d, expected %d" % (gems, self.gems))
        stages = [(st.get("stageNum"), st.get("score"), st.get("starCount"))
                  for st in record.get("stageList", [])]
        self.expect(stages == [(1, self.score, self.stars)],
                    "the server's record of levels: %s, expected level 1 with score %d and %d "
                    "stars" % (stages, self.score, self.stars))
        self.check_progress_kept(the_map)
        self.quit_second_run()

    # -- shared parts

    def prepare_data(self):
        """A device that has run the game before but never signed in: two lives short with the
        restore countdown running, and the developer keys on (W wins, L makes the limit 1)."""
        os.makedirs(self.args.data)
        values = {"DeveloperKeys": {"int": 1}, "Lauched": {"int": 1},
                  "Lifes": {"int": START_LIVES}, "RestLifeTimer": {"float": START_TIMER},
                  "Music": {"int": 0}, "Sound": {"int": 0}}
        with open(os.path.join(self.args.data, "settings.json"), "w") as f:
            json.dump({"format": 1, "values": values}, f)

    def start_game(self, run):
        self.game = Game(self.args, self.env, run)
        self.game.find_window(60)
        if self.args.renderer:
            # SDL falls back to another renderer when the one asked for cannot start.
            self.game.wait_log(r"^Graphics: drawing with SDL's %s renderer$"
                               % re.escape(self.args.renderer), 30)
        self.game.wait_log(r"ANDROID LOGIN !!!", 60)
        return wait_screen(
            self.game, "start", lambda im: si.colour_count(im, (0, 0, WIDTH, HEIGHT)) >= 20 and
            si.share(im, (200, 685, 340, 725), "green") > 0.2, 30,
            "the start screen with its Play button")

    def sign_in(self, start_screen, kind):
        """Play on the start screen: `kind` ("Register" or "Login") succeeds, the map opens.
        Returns the player's server record (the user info reply's "data") and the map's
        screenshot."""
        g = self.game
        before = g.cursor
        g.press("start Play")
        g.wait_log(r"^%s success : true$" % kind, 60)
        other = "Login" if kind == "Register" else "Register"
        self.expect(not g.logged_since(before, r"^%s success" % other),
                    "the sign-in also tried %s" % other)
        info = g.wait_log(r"^GetUserInfoReply: (\{.*\})$", 30)
        record = json.loads(info.group(1)).get("data", {})
        log("  gems on the server: %d" % gems_of(record))
        g.wait_log(r"^LEVEL: game status Map$", 60)
        self.expect(g.setting("user_id", ""), "no user id stored after the sign-in")
        the_map = wait_screen(
            g, "map", lambda im: si.difference(im, start_screen) > 25 and
            si.share(im, (0, 0, WIDTH, 800), "green") > 0.3, 30,
            "the map (mostly green, unlike the start screen)")
        return record, the_map

    def open_level_popup(self, level, name):
        g = self.game
        g.click(MAP_LEVELS[level])
        popup = wait_popup(g, name, "MenuPlay", 20)
        wait_for(lambda: g.setting("OpenLevel") == level, 10,
                 "\"OpenLevel\" = %d stored by the level tap" % level)
        return popup

    def play_level(self, lives, name):
        """Play on the open level popup: the level starts, its board shows many piece colours."""
        g = self.game
        g.press("MenuPlay Play")
        g.wait_log(r"^play lase life : %d$" % lives, 30)
        g.wait_log(r"^LEVEL: game status PrepareGame$", 30)
        g.wait_log(r"^LEVEL: game status Playing$", 60)
        return wait_screen(g, name, lambda im: full_board(im, 60), 30,
                           "a board of many piece colours")

    def run_out_of_moves(self, board_shot, name):
        """L makes the limit 1; a swap uses it up with the goals open: the offer to continue."""
        g = self.game
        g.key("l")
        swap_pieces(g, name, full_board(board_shot, 60), r"^LEVEL: game status PreFailed$")
        g.wait_log(r"^LEVEL: game status PreFailed$", 60)
        wait_popup(g, "out-of-moves", "PreFailed", 20)

    def quit_game(self):
        """Escape on the map quits; the process ends cleanly."""
        g = self.game
        g.key("Escape")
        code = g.wait_exit(60 * SLOW)
        g.stop()
        if code != 0:
            with open(g.output.name, errors="replace") as f:
                self.expect(only_foreign_leaks(f.read()), "the game ended with exit code %d"
                            % code)

    # -- first run

    def check_first_map(self, gems, the_map):
        self.gems = gems
        self.expect(gems >= CONTINUE_PRICE, "too few gems to continue once")
        buttons = (map_button(the_map, 1), map_button(the_map, 2))
        self.expect(buttons == ("open", "locked"), "the map shows levels 1 and 2 %s and %s, "
                    "expected open and locked" % buttons)

    def win_level_1(self):
        g = self.game
        self.begin("level 1 on the map: its popup, no stars yet")
        popup = self.open_level_popup(1, "menuplay-level1")
        self.expect(yellow_stars(popup, MENUPLAY_STARS) == 0, "level 1 shows stars before a win")

        self.begin("Play on the popup: level 1 starts")
        board_shot = self.play_level(START_LIVES, "level1")

        self.begin("the tutorial hand dims the board until the first touch")
        tutorial = wait_screen(g, "tutorial", lambda im: si.brightness(im, BOARD_BOX) <
                               TUTORIAL_DIM, 30, "the tutorial to dim the board")
        board = si.find_board(tutorial, BOARD_BOX) or si.find_board(board_shot, BOARD_BOX)

        self.begin("a swap with the mouse dismisses the tutorial and lines up pieces")
        swap_pieces(g, "level1-swap", board)
        wait_screen(g, "tutorial-gone", lambda im: si.brightness(im, BOARD_BOX) > BOARD_BRIGHT,
                    10, "the board to light up again after the first touch")

        self.begin("W wins level 1: the complete popup with its stars")
        g.key("w")
        g.wait_log(r"^LEVEL: game status PreWinAnimations$", 30)
        g.wait_log(r"^LEVEL: game status Win$", 180)
        self.complete = wait_popup(g, "complete", "MenuComplete", 30,
                                   lambda im: yellow_stars(im, COMPLETE_STARS) >= 1)

    def report_level_1(self):
        g = self.game
        self.begin("Next: the result goes to the server, level 2's popup opens")
        before = g.cursor
        g.press("MenuComplete Next")
        result = g.wait_log(r"^checkResult1/(\d+)/(\d+)/$", 30)
        self.score, self.stars = int(result.group(1)), int(result.group(2))
        log("  level 1: score %d, %d stars" % (self.score, self.stars))
        self.expect(self.stars >= 1, "level 1 won with no star")
        self.expect(yellow_stars(self.complete, COMPLETE_STARS) <= self.stars,
                    "the popup showed more stars than were reported")
        g.wait_log(r'^SetStageInfoReply: \{"success":true', 30)
        g.wait_log(r"^LEVEL: game status Map$", 30, after=before)
        wait_popup(g, "menuplay-level2", "MenuPlay", 20)
        wait_for(lambda: g.setting("OpenLevel") == 2, 10, "\"OpenLevel\" = 2 after Next")
        self.expect(g.setting("Level.001.StarsCount") == self.stars,
                    "stored stars of level 1: %s" % g.setting("Level.001.StarsCount"))
        self.expect(g.setting("Score1") == self.score,
                    "stored score of level 1: %s" % g.setting("Score1"))
        # Starting took a life; the win gave it back.
        self.lives = START_LIVES
        self.expect(g.setting("Lifes") == self.lives,
                    "lives after the win: %s, expected %d" % (g.setting("Lifes"), self.lives))

    def lose_level_2(self):
        g = self.game
        self.begin("level 2 starts from the popup")
        board_shot = self.play_level(self.lives, "level2")

        self.begin("L, then a swap: out of moves, the offer to continue")
        self.run_out_of_moves(board_shot, "level2-swap1")

        self.begin("Continue: more moves for gems")
        before = g.cursor
        g.press("PreFailed Continue")
        reply = g.wait_log(r"^UpdateUserDataReply: (\{.*\})$", 30, after=before)
        g.wait_log(r"^LEVEL: game status Playing$", 30, after=before)
        self.gems -= CONTINUE_PRICE
        uploaded = json.loads(reply.group(1)).get("coinA", 0)
        self.expect(uploaded == self.gems, "the server holds %d gems after Continue, expected %d"
                    % (uploaded, self.gems))
        board_shot = wait_screen(g, "level2-continued", lambda im: full_board(im, 60), 30,
                                 "the board back after Continue")

        self.begin("L, then a swap: out of moves again; give up; the level is lost")
        self.run_out_of_moves(board_shot, "level2-swap2")
        g.press("PreFailed GiveUp")
        g.wait_log(r"^LEVEL: game status GameOver$", 30)
        wait_popup(g, "failed", "MenuFailed", 20)
        g.press("MenuFailed Close")
        g.wait_log(r"^LEVEL: game status Map$", 30)
        wait_screen(g, "map-after-loss", lambda im: not popup_open(im) and
                    si.share(im, (0, 0, WIDTH, 800), "green") > 0.3, 20, "the map")
        self.lives -= 1  # the lost level kept the life its start took
        self.expect(g.setting("Lifes") == self.lives,
                    "lives after the loss: %s, expected %d" % (g.setting("Lifes"), self.lives))
        self.expect(not g.setting("Level.002.StarsCount", 0), "level 2 has stars after a loss")

    def quit_first_run(self):
        self.begin("Escape on the map quits; lives and the restore timer are stored")
        self.quit_game()
        self.quit_time = time.time()
        g = self.game
        lives, self.timer = g.setting("Lifes"), g.setting("RestLifeTimer")
        log("  stored: %s lives, %s s to the next life" % (lives, self.timer))
        self.expect(lives == self.lives, "stored lives at quit: %s" % lives)
        self.expect(isinstance(self.timer, float) and 0 < self.timer < START_TIMER,
                    "the restore timer did not run while the game was open (%s s stored, "
                    "started at %s s)" % (self.timer, START_TIMER))
        self.expect(g.setting("DateOfExit", ""), "no exit time stored")

    def move_exit_time_back(self):
        """As if the game had stayed closed for AWAY seconds: the stored exit time moves back."""
        path = os.path.join(self.args.data, "settings.json")
        with open(path) as f:
            stored = json.load(f)
        text = stored["values"]["DateOfExit"]["text"]
        moment = datetime.datetime.strptime(text, "%Y-%m-%dT%H:%M:%S.%fZ")
        earlier = moment - datetime.timedelta(seconds=AWAY)
        moved = earlier.strftime("%Y-%m-%dT%H:%M:%S.") + "%03dZ" % (earlier.microsecond // 1000)
        stored["values"]["DateOfExit"]["text"] = moved
        with open(path, "w") as f:
            json.dump(stored, f, indent=1)
        log("  exit time moved back %ds: %s -> %s" % (AWAY, text, moved))

    # -- second run

    def check_progress_kept(self, the_map):
        g = self.game
        self.begin("level 1 keeps its stars, level 2 is open")
        buttons = (map_button(the_map, 1), map_button(the_map, 2))
        self.expect(buttons == ("completed", "open"), "the map shows levels 1 and 2 %s and %s, "
                    "expected completed and open" % buttons)
        self.expect(si.share(the_map, MAP_LEVEL1_STARS, "yellow") > 0.05,
                    "no star below level 1 on the map")
        popup = self.open_level_popup(1, "menuplay-level1-again")
        shown = yellow_stars(popup, MENUPLAY_STARS)
        self.expect(shown == self.stars,
                    "level 1's popup shows %d stars, %d won" % (shown, self.stars))
        g.press("MenuPlay Close")
        wait_screen(g, "map-again", lambda im: not popup_open(im), 20, "the popup to close")
        self.open_level_popup(2, "menuplay-level2-again")
        g.press("MenuPlay Close")
        wait_screen(g, "map-closing", lambda im: not popup_open(im), 20, "the popup to close")

    def quit_second_run(self):
        self.begin("quit again: lives kept, the restore timer went on while the game was closed")
        self.quit_game()
        elapsed = time.time() - self.quit_time
        g = self.game
        lives, timer = g.setting("Lifes"), g.setting("RestLifeTimer")
        log("  stored: %s lives, %s s to the next life, %.1f s (and %d s away) after the first "
            "quit" % (lives, timer, elapsed, AWAY))
        self.expect(lives == self.lives,
                    "lives after the restart: %s, left with %s" % (lives, self.lives))
        # The countdown lost the time away and at most the time since (it runs while the game
        # is open, by frame times, which never outrun the clock); two seconds for rounding.
        highest = self.timer - AWAY + 2
        lowest = self.timer - AWAY - elapsed - 2
        self.expect(isinstance(timer, float) and lowest <= timer <= highest,
                    "restore timer %s s, expected %.1f to %.1f s (%.1f s at the first quit, "
                    "%d s away, %.1f s since)" % (timer, lowest, highest, self.timer, AWAY,
                                                  elapsed))
        self.expect(g.setting("Level.001.StarsCount") == self.stars, "level 1's stored stars")
        self.expect(g.setting("Score1") == self.score, "level 1's stored score")


def main():
    global SLOW
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--game", required=True, help="the prismdrop program")
    parser.add_argument("--assets", required=True, help="the assets folder or archive")
    parser.add_argument("--work", required=True, help="folder for data, screenshots and output")
    parser.add_argument("--slow", type=float, default=1.0, help="factor for every timeout")
    parser.add_argument("--renderer", default="",
                        help="SDL's renderer to draw with (SDL_RENDER_DRIVER), e.g. opengles2 as "
                             "on a phone; the journey checks that the game got it")
    args = parser.parse_args()
    SLOW = max(1.0, args.slow)
    for tool in ("Xvfb", "xdotool", "import"):
        if shutil.which(tool) is None:
            print("window_journey: %s is missing (scripts/setup.sh installs it)" % tool)
            return 1
    args.work = os.path.abspath(args.work)
    args.game = os.path.abspath(args.game)
    args.assets = os.path.abspath(args.assets)
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    args.data = os.path.join(args.work, "data")
    args.shots = 0

    display = None
    journey = None
    try:
        display = VirtualDisplay(args.work)
        env = dict(os.environ, DISPLAY=display.name, SDL_AUDIODRIVER="dummy")
        if args.renderer:
            env["SDL_RENDER_DRIVER"] = args.renderer
        env.pop("XAUTHORITY", None)
        log("display %s, work folder %s" % (display.name, args.work))
        journey = Journey(args, env)
        journey.run()
    except (StepFailed, subprocess.SubprocessError, OSError, ValueError) as failure:
        step = journey.step if journey else "set-up"
        print("\nFAILED at step: %s\n  %s" % (step, failure))
        lines = read_lines(os.path.join(args.data, "prismdrop.log"))
        print("last lines of %s:" % os.path.join(args.data, "prismdrop.log"))
        for line in lines[-25:]:
            print("  " + line[:300])
        outputs = sorted(f for f in os.listdir(args.work) if f.startswith("game-run"))
        if outputs:
            output = os.path.join(args.work, outputs[-1])
            print("last lines of %s:" % output)
            for line in read_lines(output)[-15:]:
                print("  " + line[:300])
        print("screenshots and output kept in %s" % args.work)
        return 1
    finally:
        if journey and journey.game:
            journey.game.stop()
        if display:
            display.stop()
    log("the whole journey passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
