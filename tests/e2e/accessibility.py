"""The shell's widgets as a screen reader sees them, over AT-SPI.

The AT-SPI client library reads the session bus address once, when it
starts, so every look runs in a short-lived process of its own with the test's
private bus: `python3 accessibility.py <bus address> <pid> dump` prints the
application's accessible objects as JSON, `... press <name>` presses the
last push button of that name, and `... where <name> [<role>]` tells where
it (or the last object of that role and name) is; `Announcements` keeps a
probe listening for what the application asks screen readers to say, and
`ScreenReaderEvents` one for the other events a screen reader presents (the
focus moving, a description changing, a notification showing) of every
application on the bus, the web view's page among them, which the engine
serves from its own process. With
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
import time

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

class ScreenReaderEvents:
    """What a screen reader hears, from the moment it is made: each event
    as {"type", "detail", "pid", "role", "name", "description", "data"}, in
    order. Once `follow` names the shell's process, only the events of it
    and its children (the engine's web processes) count: the accessibility
    bus may be shared with the shells of other tests running meanwhile."""

    # The events a screen reader presents: the focus arriving on an
    # object, the focused object's description changing (the find bar's
    # count), a notification coming on screen (a finished download).
    KINDS = ("object:state-changed:focused", "object:property-change:accessible-description", "object:announcement",
             "object:state-changed:showing")

    def __init__(self, bus_address, pid):
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=bus_address)
        env.pop("NO_AT_BRIDGE", None)
        self.process = subprocess.Popen([SYSTEM_PYTHON, HERE, bus_address, str(pid), "hear"], env=env,
                                        stdout=subprocess.PIPE, text=True)
        self.events = queue.Queue()
        self.seen = []
        self.root = None
        self.ours = {}
        ready = threading.Event()

        def read():
            for line in self.process.stdout:
                if line.strip() == "ready":
                    ready.set()
                else:
                    self.events.put(json.loads(line))
        threading.Thread(target=read, daemon=True).start()
        if not ready.wait(30):
            self.stop()
            raise RuntimeError("the screen reader's listener did not start")

    def follow(self, pid):
        self.root = pid

    def _of_ours(self, event):
        pid = event.get("pid") or 0
        if self.root is None or pid == self.root:
            return True
        if pid not in self.ours:
            self.ours[pid] = self._descends(pid)
        return self.ours[pid]

    def _descends(self, pid):
        while pid > 1:
            try:
                with open(f"/proc/{pid}/stat") as stat:
                    pid = int(stat.read().rsplit(")", 1)[1].split()[1])
            except (OSError, ValueError, IndexError):
                return False
            if pid == self.root:
                return True
        return False

    def _take(self, event):
        if self._of_ours(event):
            self.seen.append(event)
            return True
        return False

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(10)

    def wait_for(self, matches, timeout=30, what="an event"):
        """The first event from now on for which `matches` is true; each
        event is looked at once, so a second wait sees only later ones."""
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError(f"no {what} among {self.seen[-20:]}")
            try:
                event = self.events.get(timeout=left)
            except queue.Empty:
                continue
            if self._take(event) and matches(event):
                return event

    def wait_for_focus(self, name, role=None, timeout=30):
        """The focus arriving on the object named `name` (of `role`)."""
        return self.wait_for(lambda e: e["type"] == "object:state-changed:focused" and e["detail"] == 1
                             and e["name"] == name and role in (None, e["role"]),
                             timeout, what=f"focus on {name!r}")

    def focus_events(self):
        """The focus events seen so far, and those waiting, by (role, name)."""
        while True:
            try:
                self._take(self.events.get_nowait())
            except queue.Empty:
                break
        return [(e["role"], e["name"]) for e in self.seen
                if e["type"] == "object:state-changed:focused" and e["detail"] == 1]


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
            "described_by": _described_by(node),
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


def _described_by(node):
    """The text of what the object's "described by" relation points at,
    which a screen reader reads with it (the engine's aria-describedby)."""
    texts = []
    for relation in node.get_relation_set() or []:
        if relation.get_relation_type() == _walk.Atspi.RelationType.DESCRIBED_BY:
            for index in range(relation.get_n_targets()):
                target = relation.get_target(index)
                texts.append(_text_of(target) or target.get_name() or "")
    return " ".join(texts)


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
    if command == "hear":
        _walk.Atspi = Atspi
        _hear(Atspi)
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


def _hear(Atspi):
    from gi.repository import GLib

    def heard(event):
        try:
            source = event.source
            data = event.any_data
            print(json.dumps({"type": event.type, "detail": event.detail1, "pid": source.get_process_id(),
                              "role": source.get_role_name(),
                              "name": source.get_name() or "", "description": source.get_description() or "",
                              "data": data if isinstance(data, str) else None}), flush=True)
        except Exception:  # an object gone meanwhile, whose news no one hears
            pass
    listener = Atspi.EventListener.new(heard)
    for kind in ScreenReaderEvents.KINDS:
        listener.register(kind)
    GLib.idle_add(lambda: print("ready", flush=True) and False)
    GLib.MainLoop().run()


if __name__ == "__main__":
    _main(*sys.argv[1:])
