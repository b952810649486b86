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
INSTALLED_FILES = {
    "bin/zelvani",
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
