"""The accessibility tree of a running lumvex, read through AT-SPI (see
accessibility.sh): every check names the exact role, name, state or text a
screen reader gets."""
import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import GLib  # noqa: E402
import pyatspi  # noqa: E402

BIN = os.environ["LUMVEX_BIN"]
WORK = os.environ["LUMVEX_WORK"]
SHOTS = os.environ.get("LUMVEX_SHOTS", "")
MAIN_CAPTION = "Lumvexsches Strahlungsgesetz"


def step(text):
    print("a11y: " + text, flush=True)


def fail(text):
    print("a11y: FAILED: " + text, file=sys.stderr, flush=True)
    sys.exit(1)


events = []


def on_event(event):
    try:
        events.append((event.type, event.source.getRoleName(), event.source.name,
                       str(event.any_data)))
    except Exception:  # an object gone meanwhile
        pass


pyatspi.Registry.registerEventListener(
    on_event, "object:property-change:accessible-name",
    "object:property-change:accessible-description", "object:state-changed:showing")


def pump():
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def poll(check, what, seconds=30):
    end = time.time() + seconds
    last = None
    while time.time() < end:
        pump()
        try:
            result = check()
            if result:
                return result
        except Exception as error:  # the tree changes under us
            last = error
        time.sleep(0.2)
    fail("timed out waiting for " + what + (f" ({last})" if last else ""))


def fresh(node):
    """`node` with the client library's cached properties dropped, so that
    a change whose event was missed is still seen."""
    node.clear_cache()
    return node


def states(node):
    fresh(node)
    return {pyatspi.stateToString(s) for s in node.getState().getStates()}


def find_all(node, role, name=None):
    found = []
    if node is None:
        return found
    if node.getRoleName() == role and (name is None or node.name == name):
        found.append(node)
    for i in range(node.childCount):
        found += find_all(node.getChildAtIndex(i), role, name)
    return found


def find(node, role, name=None):
    hits = find_all(node, role, name)
    return hits[0] if hits else None


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "LumvexApp":
            return app
    return None


def press(node, action_name):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == action_name:
            action.doAction(i)
            return
    fail(f"{node.getRoleName()} '{node.name}' has no action {action_name}")


def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True, timeout=20)


def extents(node):
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def run(*args):
    result = subprocess.run(list(map(str, args)), capture_output=True, text=True, timeout=60)
    if result.returncode != 0:
        fail(" ".join(map(str, args)) + ": " + result.stderr)
    return result.stdout


def client_shot(rect, name, masks):
    """The client area from the screen as PNG, with `masks` (x, y, w, h in
    client pixels) painted black."""
    x, y, w, h = rect
    path = os.path.join(WORK, name + ".png")
    run("import", "-silent", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", "+repage",
        "-depth", "8", path)
    masked(path, masks)
    return path


def masked(path, masks):
    for mx, my, mw, mh in masks:
        run("convert", path, "-fill", "black", "-draw",
            f"rectangle {mx},{my} {mx + mw - 1},{my + mh - 1}", path)


def render(size, name, actions, masks):
    path = os.path.join(WORK, name + ".png")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    subprocess.run([os.path.join(BIN, "lumvex-render"), "--size", f"{size[0]}x{size[1]}",
                    "--png", path, *actions], check=True, env=env, timeout=60)
    masked(path, masks)
    return path


def differing_pixels(a, b):
    result = subprocess.run(["compare", "-metric", "AE", a, b, "null:"],
                            capture_output=True, text=True, timeout=60)
    return result.stderr.strip()


def save_shot(name):
    if SHOTS:
        os.makedirs(SHOTS, exist_ok=True)
        subprocess.run(["import", "-silent", "-window", "root",
                        os.path.join(SHOTS, name + ".png")], timeout=20)


# --- The windows, the plot, the scroll bar and the menu's on/off items -------

app = poll(application, "the application LumvexApp on the accessibility bus")
main = poll(lambda: find(app, "frame", MAIN_CAPTION), "the main window as a frame")
temp = poll(lambda: find(app, "frame", "Temperatur  "), "the temperature window as a frame")
plot = poll(lambda: find(main, "image", "Diagramm"), "the plot as an image named Diagramm")
step("before: main window frame, temperature window frame, plot image 'Diagramm'")
description = plot.description
step("plot description: " + description)
for part in ["\u00fcber der Wellenl\u00e4nge", "Keine Kurve."]:
    if part not in description:
        fail(f"the plot's description lacks '{part}'")
for part in ["Wiensches Verschiebungsgesetz eingeblendet", "Sichtbares Spektrum eingeblendet"]:
    if part in description:
        fail(f"the plot's description says '{part}' at the start")
if find_all(main, "filler") or find_all(app, "filler", MAIN_CAPTION):
    fail("the main window still holds an unnamed filler")

bar = poll(lambda: find(temp, "scroll bar", "Temperatur"), "the scroll bar named Temperatur")
if bar.description != "3000 K":
    fail(f"the scroll bar's read-out is '{bar.description}', not '3000 K'")
if bar.queryValue().currentValue != 3000:
    fail(f"the scroll bar's value is {bar.queryValue().currentValue}")
step("scroll bar 'Temperatur', read-out '3000 K', value 3000")

toggles = {}
for name in ["Wiensches Verschiebungsges.", "sichtbares Spektrum"]:
    item = poll(lambda: find(main, "check box", name), f"the menu's on/off item '{name}'")
    if item.parent is None or item.parent.getRoleName() != "popup menu":
        fail(f"'{name}' is not an item of a menu")
    if "checked" in states(item):
        fail(f"'{name}' is checked at the start")
    toggles[name] = item
step("menu: 'Wiensches Verschiebungsges.' and 'sichtbares Spektrum' are on/off items, off")

# --- Changes: a curve, both on/off items, the temperature --------------------

events.clear()
button = poll(lambda: find(temp, "push button", "Zeichnen"), "the button Zeichnen")
# The temperature window may still be on its way to its place: the click
# goes where the button is now.
for attempt in range(5):
    zx, zy, zw, zh = extents(fresh(button))
    xdotool("mousemove", zx + zw // 2, zy + zh // 2)
    xdotool("click", 1)
    end = time.time() + 5
    while time.time() < end and "Eine Kurve f\u00fcr 3000 K." not in fresh(plot).description:
        pump()
        time.sleep(0.2)
    if "Eine Kurve f\u00fcr 3000 K." in fresh(plot).description:
        break
else:
    save_shot("failed-zeichnen")
    fail("the description does not name the curve after Zeichnen: " + plot.description)
for name, shown in [("Wiensches Verschiebungsges.", "Wiensches Verschiebungsgesetz eingeblendet."),
                    ("sichtbares Spektrum", "Sichtbares Spektrum eingeblendet.")]:
    press(toggles[name], "Toggle")
    poll(lambda: "checked" in states(toggles[name]), f"'{name}' to be checked")
    poll(lambda: shown in fresh(plot).description, f"the description to say '{shown}'")
step("after: plot description: " + plot.description)

bx, by, bw, bh = extents(bar)
xdotool("mousemove", bx + bw - bh // 2, by + bh // 2)
xdotool("click", 1)
poll(lambda: fresh(bar).description == "3010 K", "the scroll bar's read-out to say 3010 K")
step("scroll bar after a click on its right arrow: read-out '3010 K'")

# --- The dialogs' radio buttons -----------------------------------------------


def check_dialog(caption, keys):
    main_window = run("xdotool", "search", "--onlyvisible", "--name", f"^{MAIN_CAPTION}$").split()[0]
    dialog = None
    # On a loaded machine a key may reach the menu before it is up: the
    # keys go again until the dialog is there.
    for attempt in range(4):
        xdotool("windowactivate", "--sync", main_window)
        for key in keys:
            xdotool("key", key)
            time.sleep(0.5)
        end = time.time() + 10
        while time.time() < end and dialog is None:
            pump()
            dialog = find(app, "dialog", caption)
            time.sleep(0.2)
        if dialog is not None:
            break
        xdotool("key", "Escape")
    if dialog is None:
        fail(f"the dialog '{caption}' did not open")
    radios = poll(lambda: find_all(dialog, "radio button"), f"radio buttons in '{caption}'")
    if find_all(dialog, "check box"):
        fail(f"'{caption}' still shows check boxes")
    boxes = find_all(dialog, "panel")
    groups = {}
    for radio in radios:
        labels = [rel.getTarget(i) for rel in radio.getRelationSet()
                  if rel.getRelationType() == pyatspi.RELATION_LABELLED_BY
                  for i in range(rel.getNTargets())]
        # A dialog with group boxes labels each choice by its box; one
        # without (the line width) has one group of choices.
        if boxes and (len(labels) != 1 or not labels[0].name):
            fail(f"radio button '{radio.name}' is labelled by {[l.name for l in labels]}")
        if not boxes and labels:
            fail(f"radio button '{radio.name}' is labelled by {[l.name for l in labels]}")
        groups.setdefault(labels[0].name if labels else caption, []).append(radio)
    for group, members in groups.items():
        checked = [r.name for r in members if "checked" in states(r)]
        if len(checked) != 1:
            fail(f"group '{group}' of '{caption}' has checked {checked}")
        step(f"'{caption}': group '{group}': radio buttons "
             f"{[r.name for r in members]}, checked {checked}")
    xdotool("key", "Escape")
    poll(lambda: find(app, "dialog", caption) is None, f"'{caption}' to close")


check_dialog("Ma\u00dfst\u00e4be einstellen", ["alt+e", "Return"])
check_dialog("Liniendicke", ["alt+e", "Down", "Return"])


# --- The read-out beside the pointer ---------------------------------------------

client = extents(plot)
cx, cy, cw, ch = client
actions = ["temp=3000", "menu=302", "menu=304"]
# The temperature window stands over the plot's top right corner.
wx, wy, ww, wh = extents(temp)
covered = [(wx - cx - 8, wy - cy - 40, ww + 16, wh + 48)]
before = client_shot(client, "before", covered)
expected_before = render((cw, ch), "expected-before", actions, covered)
if differing_pixels(before, expected_before) != "0":
    fail("the client differs from lumvex-render before the press")


def note():
    for tip in find_all(app, "tool tip"):
        if "showing" in states(tip) and fresh(tip).name.startswith("\u03bb = "):
            return tip
    return None


points = [(300, 200), (340, 240)]
x, y = points[0]
xdotool("mousemove", cx + x, cy + y)
xdotool("mousedown", 1)
tip = poll(note, "the read-out beside the pointer")
step("read-out on press: " + tip.name)
for part in ["Strahldichte = ", "3000 K: ", "\u00b7 10 W/(m\u00b2\u00b7nm\u00b7sr)"]:
    if part not in tip.name:
        fail(f"the read-out lacks '{part}'")
first = tip.name
for x, y in points:
    xdotool("mousemove", cx + x, cy + y)
    poll(lambda: extents(note())[:2] == (cx + x + 12, cy + y + 12),
         f"the read-out at 12 pixels right of and below the pointer at {x},{y}")
poll(lambda: fresh(note()).name != first, "the read-out's text to follow the pointer")
step("read-out after the move: " + fresh(note()).name)
# What a screen reader hears: the tool tip's new text, announced on the bus.
poll(lambda: any(e[0] == "object:property-change:accessible-name" and e[1] == "tool tip"
                 and e[2].startswith("\u03bb = ") for e in events),
     "the read-out's text announced on the bus")
step("read-out events: " + ", ".join(sorted({f"{e[0]} ({e[1]})" for e in events if e[1] == "tool tip"})))
tx, ty, tw, th = extents(note())
masks = covered + [(tx - cx, ty - cy, tw, th)]
save_shot("readout-desktop-wavelength")
held = client_shot(client, "held", masks)
expected_held = render((cw, ch), "expected-held",
                       actions + [f"press={points[0][0]},{points[0][1]}",
                                  f"move={points[1][0]},{points[1][1]}"], masks)
if differing_pixels(held, expected_held) != "0":
    fail("while the button is held the client (outside the read-out) differs from lumvex-render")
xdotool("mouseup", 1)
poll(lambda: note() is None, "the read-out to go with the release")
after = client_shot(client, "after", covered)
if differing_pixels(after, expected_before) != "0":
    fail("after the release the client differs from lumvex-render")
step("read-out: a tool tip on press, follows the pointer, gone on release; "
     "client pixels equal lumvex-render")

if SHOTS:
    main_window = run("xdotool", "search", "--onlyvisible", "--name", f"^{MAIN_CAPTION}$").split()[0]
    xdotool("windowactivate", "--sync", main_window)
    xdotool("key", "alt+o", "Return")  # frequency
    poll(lambda: "\u00fcber der Frequenz." in fresh(plot).description, "the frequency mode")
    xdotool("mousemove", cx + 250, cy + 200)
    xdotool("mousedown", 1)
    tip = poll(lambda: next((t for t in find_all(app, "tool tip")
                             if "showing" in states(t) and t.name.startswith("\u03bd = ")), None),
               "the read-out in the frequency mode")
    step("read-out in the frequency mode: " + tip.name)
    save_shot("readout-desktop-frequency")
    xdotool("mouseup", 1)
