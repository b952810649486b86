"""The shell's widgets as a screen reader sees them, over AT-SPI.

The AT-SPI client library reads the session bus address once, when it
starts, so every look runs in a short-lived process of its own with the test's
private bus: `python3 accessibility.py <bus address> <pid> dump` prints the
application's accessible objects as JSON, `... press <name>` presses the
last push button of that name, and `... where <name> [<role>]` tells where
it (or the last object of that role and name) is; `Announcements` keeps a
probe listening for what the application asks screen readers to say. With
`shell_only`, a look
leaves out the objects of other processes (the pages' own, which a hung web
process would not answer before the bus gives up).
"""

import json
import os
import queue
import subprocess
import sys
import threading

SYSTEM_PYTHON = "/usr/bin/python3"
HERE = os.path.abspath(__file__)


def _run(bus_address, pid, *args, shell_only=False):
    env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=bus_address)
    env.pop("NO_AT_BRIDGE", None)
    if shell_only:
        env["ZELVANI_PROBE_SHELL_ONLY"] = "1"
    result = subprocess.run([SYSTEM_PYTHON, HERE, bus_address, str(pid), *args], env=env,
                            capture_output=True, text=True, timeout=60)
    if result.returncode != 0:
        raise RuntimeError(f"accessibility probe failed: {result.stderr}")
    return result.stdout


def accessible_objects(bus_address, pid, shell_only=False):
    """Every accessible object of the process `pid`: role, name, description,
    states, actions and the title of the top-level window it is in, in tree
    order; empty while the application has not registered."""
    return json.loads(_run(bus_address, pid, "dump", shell_only=shell_only))


def press(bus_address, pid, name):
    """Presses the last showing push button named `name` (the newest row's),
    as a screen reader's user does; False when there is none."""
    return json.loads(_run(bus_address, pid, "press", name))


def where(bus_address, pid, name, role="push button", shell_only=False):
    """The centre of the last showing push button (or object of `role`)
    named `name`, as (x, y) inside its top-level window, for a real click
    there; None when there is none."""
    found = json.loads(_run(bus_address, pid, "where", name, role, shell_only=shell_only))
    return tuple(found) if found else None


class Announcements:
    """What the process `pid` announces to screen readers from now on (the
    announcement events a screen reader speaks), each as the announced
    text, in order. Listens from a probe of its own until `stop`."""

    def __init__(self, bus_address, pid):
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=bus_address)
        env.pop("NO_AT_BRIDGE", None)
        self._texts = queue.Queue()
        self._probe = subprocess.Popen([SYSTEM_PYTHON, HERE, bus_address, str(pid), "listen"], env=env,
                                       stdout=subprocess.PIPE, text=True)
        ready = self._probe.stdout.readline()
        if ready.strip() != "listening":
            raise RuntimeError("the announcement probe did not start")
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self._probe.stdout:
            self._texts.put(json.loads(line))

    def next(self, timeout):
        """The next announced text; TimeoutError when none comes in time."""
        try:
            return self._texts.get(timeout=timeout)
        except queue.Empty:
            raise TimeoutError("no announcement") from None

    def stop(self):
        self._probe.terminate()
        self._probe.wait(timeout=10)
        self._probe.stdout.close()


# -- the probe itself, in its own process -----------------------------------

def _listen(Atspi, pid):
    def heard(event):
        try:
            if event.source.get_process_id() != pid:
                return
        except Exception:  # gone meanwhile
            return
        print(json.dumps(str(event.any_data)), flush=True)
    listener = Atspi.EventListener.new(heard)
    listener.register("object:announcement")
    print("listening", flush=True)
    Atspi.event_main()


def _application(Atspi, pid):
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(index)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:  # an application that went away meanwhile
            continue
    return None


def _walk(node, out, window=None):
    try:
        states = node.get_state_set()
        actions = node.get_action_iface()
        out.append({
            "node": node,
            "role": node.get_role_name(),
            "name": node.get_name() or "",
            "description": node.get_description() or "",
            "text": _text_of(node),
            "showing": states.contains(_walk.Atspi.StateType.SHOWING),
            "focusable": states.contains(_walk.Atspi.StateType.FOCUSABLE),
            "focused": states.contains(_walk.Atspi.StateType.FOCUSED),
            "actions": [actions.get_action_name(i) for i in range(actions.get_n_actions())] if actions else [],
            "window": window,
        })
        application = node.get_role_name() == "application"
        for index in range(node.get_child_count()):
            child = node.get_child_at_index(index)
            if child is not None and (_walk.only_pid is None or child.get_process_id() == _walk.only_pid):
                # The application's children are its top-level windows.
                _walk(child, out, (child.get_name() or "") if application else window)
    except Exception:  # a widget destroyed while we looked
        return


def _text_of(node):
    text = node.get_text_iface()
    if not text:
        return ""
    return text.get_text(0, text.get_character_count()) or ""


def _main(bus_address, pid, command, *args):
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi
    Atspi.init()
    if command == "listen":
        _listen(Atspi, int(pid))
        return
    _walk.Atspi = Atspi
    _walk.only_pid = int(pid) if os.environ.get("ZELVANI_PROBE_SHELL_ONLY") else None
    app = _application(Atspi, int(pid))
    found = []
    if app is not None:
        _walk(app, found)
    if command == "dump":
        print(json.dumps([{k: v for k, v in item.items() if k != "node"} for item in found]))
    elif command in ("press", "where"):
        role = args[1] if len(args) > 1 else "push button"
        buttons = [item for item in found if item["role"] == role and item["name"] == args[0] and item["showing"]]
        if not buttons:
            print("false" if command == "press" else "null")
            return
        node = buttons[-1]["node"]
        if command == "press":
            node.get_action_iface().do_action(0)
            print("true")
            return
        box = node.get_component_iface().get_extents(Atspi.CoordType.WINDOW)
        print(json.dumps([box.x + box.width // 2, box.y + box.height // 2]))


if __name__ == "__main__":
    _main(*sys.argv[1:])
