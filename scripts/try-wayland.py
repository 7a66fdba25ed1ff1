# The driver of scripts/try-wayland: runs the program and presses its buttons through AT-SPI.
import os
import subprocess
import sys
import threading
import time

import pyatspi

shots = os.environ["SHOTS"]
program = subprocess.Popen([os.environ["PROGRAM"]])


def tree(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from tree(child)


def application():
    # Found by its process: the name it gives the accessibility bus is its application id.
    for _ in range(100):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.get_process_id() == program.pid:
                return app
        time.sleep(0.1)
    sys.exit("try-wayland: the program did not show its window")


def wait_for(role, name, seconds=60):
    end = time.time() + seconds
    while time.time() < end:
        for node in tree(application()):
            if node.getRoleName() == role and node.name == name:
                return node
        time.sleep(0.2)
    sys.exit(f"try-wayland: no {role} '{name}' after {seconds} s")


def press(name):
    # The action returns only once the request it starts has ended: let it run on its own.
    button = wait_for("push button", name)
    threading.Thread(target=lambda: button.queryAction().doAction(0), daemon=True).start()


def screenshot(name):
    time.sleep(0.5)  # let the compositor draw the new window
    before = set(os.listdir("."))
    subprocess.run(["weston-screenshooter"], check=True, timeout=20)
    (taken,) = set(os.listdir(".")) - before
    os.replace(taken, os.path.join(shots, name))


def set_field(index, text):
    fields = [n for n in tree(application()) if n.getRoleName() == "text"]
    fields[index].queryEditableText().setTextContents(text)


try:
    set_field(0, " ")
    press("Generar")
    wait_for("label", "El título no puede estar vacío")
    screenshot("error.png")
    press("Aceptar")
    time.sleep(0.5)
    set_field(0, "Ayuda al pez a llegar al agua")
    set_field(1, "200000")
    press("Generar")
    wait_for("dialog", "Generando laberintos")
    screenshot("progress.png")
    wait_for("label", "¡Éxito!", seconds=300)
    screenshot("success.png")
    press("Aceptar")
finally:
    time.sleep(0.5)
    program.terminate()
    program.wait()
