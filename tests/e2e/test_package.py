"""The Debian package, made by scripts/package.sh from the test build tree
when that tree was built with Debian's flags (the test command's is), else
in a package tree of its own, into a scratch directory: its fields, its
files, its hardening, and what lintian says of it."""

import glob
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from packaging import EXECUTABLES, HARDENED, INSTALLED_FILES, build_dir, files_under, hardening_report, project_version

REPOSITORY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def field(deb, name):
    return subprocess.run(["dpkg-deb", "-f", deb, name], check=True, capture_output=True,
                          text=True).stdout.strip()


def package_names(relation):
    """The package names in a Depends-style field, alternatives included."""
    return {re.match(r"[a-z0-9][a-z0-9+.-]*", alternative.strip()).group(0)
            for clause in relation.split(",") for alternative in clause.split("|")}


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.directory = tempfile.mkdtemp(prefix="zelvani-package-")
        result = subprocess.run([os.path.join(REPOSITORY, "scripts", "package.sh"), "--from-tree", build_dir(),
                                 cls.directory],
                                capture_output=True, text=True)
        if result.returncode != 0:
            raise RuntimeError("scripts/package.sh failed:\n" + result.stdout[-4000:] + result.stderr[-4000:])
        architecture = subprocess.run(["dpkg", "--print-architecture"], check=True, capture_output=True,
                                      text=True).stdout.strip()
        cls.deb = os.path.join(cls.directory, f"zelvani_{project_version()}_{architecture}.deb")
        cls.architecture = architecture
        cls.unpacked = os.path.join(cls.directory, "unpacked")
        subprocess.run(["dpkg-deb", "-x", cls.deb, cls.unpacked], check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.directory, ignore_errors=True)

    def test_one_package_with_the_debian_file_name(self):
        self.assertEqual(glob.glob(os.path.join(self.directory, "*.deb")), [self.deb])

    def test_control_fields(self):
        want = {
            "Package": "zelvani",
            "Version": project_version(),
            "Architecture": self.architecture,
            "Section": "net",
            "Priority": "optional",
            "Recommends": "xdg-utils, hunspell-nl",
        }
        for name, value in want.items():
            with self.subTest(field=name):
                self.assertEqual(field(self.deb, name), value)
        self.assertRegex(field(self.deb, "Maintainer"), r"^[^<>]+ <[^@<>]+@[^@<>]+>$")
        description = field(self.deb, "Description").splitlines()
        self.assertGreater(len(description), 1, "an extended description follows the synopsis")

    def test_depends_come_from_the_executable(self):
        depends = field(self.deb, "Depends")
        names = package_names(depends)
        # dpkg-shlibdeps finds these in the executable; missing ones mean it
        # did not run, or the package would install without its libraries.
        for library in ("libc6", "libstdc++6", "libgtk-3-0", "libwebkit2gtk-4.1-0",
                        "libglib2.0-0", "libcurl4", "libicu72", "libbrotli1"):
            with self.subTest(library=library):
                self.assertIn(library, names)
        self.assertRegex(depends, r"libc6 \(>= [0-9.]+\)")
        # Every name is a real package: this machine has them, since it built
        # the executable against them.
        for name in names:
            with self.subTest(package=name):
                status = subprocess.run(["dpkg-query", "-W", "-f", "${Status}", name],
                                        capture_output=True, text=True).stdout
                self.assertEqual(status, "install ok installed")

    def test_files_are_the_installed_tree_under_usr(self):
        self.assertEqual(files_under(self.unpacked), {"usr/" + path for path in INSTALLED_FILES})
        listing = subprocess.run(["dpkg-deb", "-c", self.deb], check=True, capture_output=True,
                                 text=True).stdout.splitlines()
        for line in listing:
            with self.subTest(entry=line.split()[-1]):
                permissions, owner = line.split()[:2]
                self.assertEqual(owner, "root/root")
                if permissions.startswith("d") or any(line.endswith("usr/" + path) for path in EXECUTABLES):
                    self.assertEqual(permissions[1:], "rwxr-xr-x")
                else:
                    self.assertEqual(permissions[1:], "rw-r--r--")

    def test_executables_are_stripped(self):
        for executable in EXECUTABLES:
            sections = subprocess.run(["readelf", "-S", "-W", os.path.join(self.unpacked, "usr", executable)],
                                      check=True, capture_output=True, text=True).stdout
            for section in (".symtab", ".debug_info", ".comment"):
                with self.subTest(executable=executable, section=section):
                    self.assertNotIn(f" {section} ", sections)

    def test_executables_are_hardened(self):
        for executable in EXECUTABLES:
            with self.subTest(executable=executable):
                status, report, failures = hardening_report(os.path.join(self.unpacked, "usr", executable))
                self.assertEqual(status, 0, report)
                for line in HARDENED:
                    self.assertIn(line, report)
                self.assertEqual(failures, [], report)

    def test_lintian_finds_nothing_about_hardening_at_any_level(self):
        result = subprocess.run(["lintian", "--fail-on", "none", "--display-info", "--pedantic",
                                 "--display-experimental", self.deb], capture_output=True, text=True)
        self.assertNotIn("hardening", result.stdout + result.stderr)

    def test_lintian_finds_no_errors_or_warnings(self):
        result = subprocess.run(["lintian", "--fail-on", "none", self.deb], capture_output=True, text=True)
        complaints = [line for line in result.stdout.splitlines() if line[:2] in ("E:", "W:")]
        self.assertEqual(complaints, [], result.stdout + result.stderr)


if __name__ == "__main__":
    unittest.main()
