# The driver of scripts/try-double-click: finds "Generar" through AT-SPI, clicks it twice with
# xdotool, and asks the X server which window is active.
import os
import subprocess
import sys
import time

import pyatspi


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout.strip()


def generate_button():
    # Found by its process: the name it gives the accessibility bus is its application id.
    for _ in range(100):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is None or app.get_process_id() != program.pid:
                continue
            found = pyatspi.findDescendant(app, lambda n: n.getRoleName() == "push button" and n.name == "Generar")
            if found is not None:
                return found
        time.sleep(0.1)
    sys.exit("try-double-click: the program did not show its window")


def popups():
    return xdotool("search", "--onlyvisible", "--name", "^(¡Éxito!|Error)$").split()


program = subprocess.Popen([os.environ["PROGRAM"]])
failures = 0
try:
    box = generate_button().queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    x, y = box.x + box.width // 2, box.y + box.height // 2
    for attempt in range(1, int(os.environ["TRIES"]) + 1):
        xdotool("mousemove", str(x), str(y), "click", "--repeat", "2", "--delay", "80", "1")
        for _ in range(50):
            if popups():
                break
            time.sleep(0.1)
        time.sleep(0.5)  # the window manager has had its say
        active = xdotool("getactivewindow", "getwindowname")
        xdotool("key", "Return")
        time.sleep(0.5)
        left = popups()
        ok = active == "¡Éxito!" and not left
        failures += not ok
        print(f"try {attempt}: active window '{active}', {'dismissed by Return' if not left else 'still shown after Return'}")
        for window in left:  # the next try starts with no pop-up
            xdotool("windowactivate", "--sync", window, "key", "Return")
finally:
    program.terminate()
    program.wait()
sys.exit(1 if failures else 0)
