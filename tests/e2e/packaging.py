"""Paths and facts the packaging tests share."""

import os
import struct

APP_ID = "com.holtvenster.zelvani"

# Every file the installed tree holds, relative to the prefix.
ICONS = {
    "share/icons/hicolor/32x32/apps/zelvani.png": 32,
    "share/icons/hicolor/128x128/apps/zelvani.png": 128,
    "share/icons/hicolor/256x256/apps/zelvani.png": 256,
    "share/icons/hicolor/512x512/apps/zelvani.png": 512,
}
# The programs: the shell, and the server check it runs in a process of its own.
EXECUTABLES = ("bin/zelvani", "libexec/zelvani/zelvani-server-check")
INSTALLED_FILES = {
    *EXECUTABLES,
    f"share/applications/{APP_ID}.desktop",
    f"share/metainfo/{APP_ID}.metainfo.xml",
    "share/icons/hicolor/scalable/apps/zelvani.svg",
    "share/man/man1/zelvani.1.gz",
    "share/doc/zelvani/copyright",
    "share/doc/zelvani/changelog.gz",
    *ICONS,
}


def build_dir():
    path = os.environ.get("ZELVANI_BUILD_DIR")
    if not path:
        raise RuntimeError("ZELVANI_BUILD_DIR must name the configured build tree")
    return path


def project_version():
    version = os.environ.get("ZELVANI_VERSION")
    if not version:
        raise RuntimeError("ZELVANI_VERSION must give the project's version")
    return version


def png_size(path):
    with open(path, "rb") as image:
        head = image.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise ValueError(f"{path} is not a PNG file")
    return struct.unpack(">II", head[16:24])


def files_under(root):
    found = set()
    for directory, _, names in os.walk(root):
        for name in names:
            found.add(os.path.relpath(os.path.join(directory, name), root))
    return found


# What hardening-check must find in an executable built by this project. The
# stack-clash check may say "unknown" (no frame is large enough to need a
# probe), never "no".
#
# The control-flow check is left out: it reads the executable's IBT/SHSTK
# property, which the linker keeps only when every input carries it, and
# Debian 12's C start files (crt1.o, crti.o, crtn.o from libc6-dev) carry
# none; their _init even lacks the landing instruction. No executable on
# this system passes it (/usr/bin/ls neither), and forcing the property with
# -z ibt would claim what _init does not do. Whether our own code is built
# with -fcf-protection is checked on its instructions instead.
HARDENED = (
    "Position Independent Executable: yes",
    "Stack protected: yes",
    "Fortify Source functions: yes",
    "Read-only relocations: yes",
    "Immediate binding: yes",
)


def hardening_report(executable):
    """hardening-check's exit status, its report on `executable`, and the
    report's failing lines (those it did not mark as ignored)."""
    import subprocess
    result = subprocess.run(["hardening-check", "--nocfprotection", executable], capture_output=True, text=True)
    report = result.stdout + result.stderr
    failures = [line for line in report.splitlines() if ": no" in line and "(ignored)" not in line]
    return result.returncode, report, failures


def starts_with_landing_pad(executable, function="main"):
    """Whether `function` begins with endbr64, the mark -fcf-protection puts
    on every function that may be reached indirectly (needs symbols)."""
    import subprocess
    listing = subprocess.run(["objdump", "-d", f"--disassemble={function}", executable], check=True,
                             capture_output=True, text=True).stdout
    body = listing.split(f"<{function}>:", 1)[1].strip().splitlines()
    return bool(body) and "endbr64" in body[0]
