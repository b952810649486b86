"""`cmake --install` into a temporary prefix: the tree a desktop expects,
checked file by file and by Debian's validators."""

import configparser
import os
import shutil
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

from harness import XServer, base_environment, remove_tree
from packaging import (APP_ID, EXECUTABLES, HARDENED, ICONS, INSTALLED_FILES, build_dir, files_under, hardening_report,
                       png_size, project_version, starts_with_landing_pad)
from services import WebServer

SCREENSHOTS = os.path.join(os.path.dirname(__file__), "..", "..", "docs", "screenshots")


class InstallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="zelvani-install-")
        # A prefix of /usr inside a scratch root, so appstreamcli can check
        # the tree the way it finds it on a system.
        cls.prefix = os.path.join(cls.root, "usr")
        subprocess.run(["cmake", "--install", build_dir(), "--prefix", cls.prefix],
                       check=True, stdout=subprocess.DEVNULL)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def path(self, relative):
        return os.path.join(self.prefix, relative)

    def desktop_entry(self):
        parser = configparser.ConfigParser(interpolation=None)
        parser.optionxform = str
        parser.read(self.path(f"share/applications/{APP_ID}.desktop"), encoding="utf-8")
        return parser["Desktop Entry"]

    def metainfo(self):
        return ElementTree.parse(self.path(f"share/metainfo/{APP_ID}.metainfo.xml")).getroot()

    def test_exactly_the_expected_files(self):
        # The demo server and build helpers stay out of it.
        self.assertEqual(files_under(self.prefix), INSTALLED_FILES)
        self.assertTrue(os.access(self.path("bin/zelvani"), os.X_OK))

    def test_icons_have_their_sizes(self):
        for relative, size in ICONS.items():
            with self.subTest(icon=relative):
                self.assertEqual(png_size(self.path(relative)), (size, size))
        svg = ElementTree.parse(self.path("share/icons/hicolor/scalable/apps/zelvani.svg")).getroot()
        self.assertEqual(svg.tag, "{http://www.w3.org/2000/svg}svg")

    def test_desktop_entry_points_at_what_is_installed(self):
        entry = self.desktop_entry()
        self.assertEqual(entry["Type"], "Application")
        self.assertEqual(entry["Name"], "Zelvani")
        self.assertTrue(entry["Comment"])
        self.assertIn("Network", entry["Categories"].split(";"))
        self.assertEqual(entry["Exec"], "zelvani")
        self.assertTrue(os.path.exists(self.path("bin/" + entry["Exec"])))
        # Notifications name their icon after the executable, and launchers
        # use this key: both must find the icons installed above.
        self.assertEqual(entry["Icon"], "zelvani")
        for relative in ICONS:
            self.assertEqual(os.path.basename(relative), entry["Icon"] + ".png")

    def test_startup_wm_class_matches_the_running_window(self):
        # Runs the installed executable itself, as the launcher would.
        x = XServer()
        self.addCleanup(x.stop)
        env = base_environment(x.name)
        self.addCleanup(remove_tree, env["HOME"])
        self.addCleanup(remove_tree, env["XDG_RUNTIME_DIR"])
        shell = subprocess.Popen([self.path("bin/zelvani")], env=env, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(shell.wait)
        self.addCleanup(shell.terminate)
        instance, window_class = x.wait_for_window("Zelvani").get_wm_class()
        self.assertEqual(self.desktop_entry()["StartupWMClass"], window_class)
        self.assertEqual(instance, "zelvani")

    def test_installed_executables_are_hardened(self):
        # Every build is hardened, not only the package's.
        for executable in EXECUTABLES:
            with self.subTest(executable=executable):
                status, report, failures = hardening_report(self.path(executable))
                self.assertEqual(status, 0, report)
                for line in HARDENED:
                    self.assertIn(line, report)
                self.assertEqual(failures, [], report)
                self.assertTrue(starts_with_landing_pad(self.path(executable)), "built without -fcf-protection")

    def test_installed_shell_finds_its_server_check(self):
        # The installed shell has no build tree beside it: it must find the
        # check's program in the installed tree and reach the web app.
        server = WebServer()
        self.addCleanup(server.stop)
        server.config()
        server.page("/app/", "<script>fetch('/report', { method: 'POST', body: JSON.stringify({ app: true }) });"
                             "</script>")
        x = XServer()
        self.addCleanup(x.stop)
        env = base_environment(x.name)
        self.addCleanup(remove_tree, env["HOME"])
        self.addCleanup(remove_tree, env["XDG_RUNTIME_DIR"])
        env["ZELVANI_SERVER"] = server.origin
        shell = subprocess.Popen([self.path("bin/zelvani")], env=env, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(shell.wait)
        self.addCleanup(shell.terminate)
        self.assertEqual(server.next_report(), {"app": True})

    def test_metainfo_describes_the_installed_application(self):
        component = self.metainfo()
        self.assertEqual(component.get("type"), "desktop-application")
        self.assertEqual(component.findtext("id"), APP_ID)
        self.assertEqual(component.findtext("name"), "Zelvani")
        self.assertTrue(component.findtext("summary"))
        self.assertIsNotNone(component.find("description/p"))
        self.assertIsNotNone(component.find("content_rating"))
        launchable = component.find("launchable")
        self.assertEqual(launchable.get("type"), "desktop-id")
        self.assertTrue(os.path.exists(self.path("share/applications/" + launchable.text)))
        self.assertEqual(component.findtext("provides/binary"), "zelvani")
        # The newest release comes first and must be the one being built.
        self.assertEqual(component.find("releases/release").get("version"), project_version())

    def test_metainfo_screenshots_are_the_committed_ones(self):
        images = [image.text.strip() for image in self.metainfo().iterfind("screenshots/screenshot/image")]
        self.assertTrue(images)
        for url in images:
            with self.subTest(url=url):
                self.assertTrue(url.startswith("https://"), url)
                self.assertTrue(os.path.exists(os.path.join(SCREENSHOTS, url.rsplit("/", 1)[1])))

    def test_validators_accept_the_tree(self):
        commands = [
            ["desktop-file-validate", self.path(f"share/applications/{APP_ID}.desktop")],
            ["appstreamcli", "validate", "--no-net", "--pedantic", self.path(f"share/metainfo/{APP_ID}.metainfo.xml")],
            # Also checks that the metainfo's launchable is installed.
            ["appstreamcli", "validate-tree", "--no-net", self.root],
        ]
        for command in commands:
            with self.subTest(command=command[0:2]):
                result = subprocess.run(command, capture_output=True, text=True)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                if command[0] == "desktop-file-validate":
                    # It exits 0 on warnings and hints; a clean entry prints nothing.
                    self.assertEqual(result.stdout + result.stderr, "")


if __name__ == "__main__":
    unittest.main()
