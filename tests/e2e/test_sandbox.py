"""The engine's web processes in their sandbox, and the shell's way on where
this system cannot build one."""

import os
import tempfile
import unittest

from harness import Shell, binary, close_to, descendants, wait_for
from services import STEP_RUNNER
from shell_case import ShellTestCase

# The web app paints itself this colour, so a blank window cannot pass.
PAINT = (0x2B, 0x6C, 0xB0)
PAINTED_APP = "<style>html, body { background: #2b6cb0; }</style>" + STEP_RUNNER

# What the launcher says where the kernel does not allow user namespaces.
NO_NAMESPACES = ("bwrap: No permissions to creating new namespace, likely because the kernel "
                 "does not allow non-privileged user namespaces.")



def ancestors(tree, pid):
    names = []
    while pid in tree:
        name, pid = tree[pid]
        names.append(name)
    return names


def pid_namespace(pid):
    return os.readlink(f"/proc/{pid}/ns/pid")


class SandboxTest(ShellTestCase):
    def wait_for_painted_app(self, window):
        def painted():
            pixel = self.x.screenshot(window)
            return close_to(pixel(pixel.width // 2, pixel.height // 2), PAINT)
        wait_for(painted, what="the web app painted in the window")

    def check_the_road(self, window):
        """The start page checks the server, the web app loads, paints and
        calls the shell over the bridge."""
        wait_for(lambda: self.server.saw("/api/config"), what="the server check")
        self.assertEqual(self.server.run_step({"cmd": "enable_notifications"})["ok"], True)
        self.wait_for_painted_app(window)

    def test_web_content_runs_in_the_sandbox(self):
        self.app_page(PAINTED_APP)
        window = self.start_shell()
        self.check_the_road(window)

        tree = descendants(self.shell.process.pid)
        web = [pid for pid, (name, _) in tree.items() if name == "WebKitWebProces"]  # names stop at 15 characters
        self.assertTrue(web, tree)
        for pid in web:
            self.assertIn("bwrap", ancestors(tree, pid))
            self.assertNotEqual(pid_namespace(pid), pid_namespace(self.shell.process.pid))
        self.assertNotIn("sandbox", self.shell.error_output())

    def test_starts_without_the_sandbox_where_the_launcher_fails(self):
        # The launcher the engine would use fails as it does where user
        # namespaces are turned off. Only this test's own mount namespace
        # sees the stand-in.
        directory = tempfile.mkdtemp(prefix="zelvani-bwrap-")
        self.addCleanup(os.rmdir, directory)
        stand_in = os.path.join(directory, "bwrap")
        with open(stand_in, "w") as script:
            script.write(f"#!/bin/sh\necho '{NO_NAMESPACES}' >&2\nexit 1\n")
        os.chmod(stand_in, 0o755)
        self.addCleanup(os.remove, stand_in)

        self.app_page(PAINTED_APP)
        self.shell = Shell(self.env, executable="unshare", args=[
            "--user", "--map-root-user", "--mount", "sh", "-c",
            'mount --bind "$0" /usr/bin/bwrap && exec "$1"', stand_in, binary()])
        self.addCleanup(self.shell.stop)
        window = self.x.wait_for_window("Zelvani")
        self.check_the_road(window)

        # Said once, with the launcher's own reason, and nothing else.
        self.assertEqual(self.shell.error_output(),
                         "Zelvani runs web content without a sandbox: /usr/bin/bwrap could not create it "
                         f"(exit status 1): {NO_NAMESPACES}\n")
        self.assertNotIn("bwrap", [name for name, _ in descendants(self.shell.process.pid).values()])


if __name__ == "__main__":
    unittest.main()
