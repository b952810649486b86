"""The demo server (demo/), run as the separate program it is."""

import os
import select
import subprocess
import tempfile
import time

from harness import DEFAULT_TIMEOUT, terminate


def demo_binary():
    path = os.environ.get("ZELVANI_DEMO_SERVER")
    if not path:
        raise RuntimeError("ZELVANI_DEMO_SERVER must name the demo server executable")
    return path


class DemoServer:
    """Starts the demo server and reads the base address it prints first."""

    def __init__(self, args=()):
        self.stderr = tempfile.TemporaryFile()
        self.process = subprocess.Popen([demo_binary(), *args], stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=self.stderr)
        self.base = self._first_line()

    def _first_line(self):
        line = b""
        deadline = time.monotonic() + DEFAULT_TIMEOUT
        fd = self.process.stdout.fileno()
        while not line.endswith(b"\n"):
            ready, _, _ = select.select([fd], [], [], max(0.0, deadline - time.monotonic()))
            if not ready:
                self.stop()
                raise TimeoutError("the demo server did not print its address")
            chunk = os.read(fd, 1)
            if not chunk:
                # Exited before listening: the caller looks at the status.
                return None
            line += chunk
        return line.decode().strip()

    def port(self):
        return int(self.base.rsplit(":", 1)[1])

    def error_output(self):
        self.stderr.seek(0)
        return self.stderr.read().decode(errors="replace")

    def wait(self, timeout=DEFAULT_TIMEOUT):
        return self.process.wait(timeout=timeout)

    def stop(self):
        """Asks the server to stop as run.sh does; returns its exit status."""
        status = terminate(self.process)
        self.process.stdout.close()
        self.stderr.close()
        return status
