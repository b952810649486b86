#!/usr/bin/python3
"""Render the application icons from one vector description.

Run with no arguments; writes every PNG size plus the .ico, .icns and .svg
containers into the icons/ folder beside this tools/ folder.
"""
import io
import math
import struct
from pathlib import Path

import cairo

OUT = Path(__file__).resolve().parent.parent / "icons"

PITCH = (0x0A, 0x5A, 0x3C)
RING = (0xE0, 0xA9, 0x2E)
CENTRE = (0xF5, 0xB8, 0x3D)
BALL = (0xFF, 0xFF, 0xFF)
PATCH = (0x27, 0x36, 0x31)

# Geometry lives on a 32-unit grid so the window-sized icon lands on whole
# pixels: the ball is centred on a pixel corner and the ring is 2 px wide.
GRID = 32.0
CORNER = 7.0
CX = CY = 16.0
RING_R, RING_W = 11.0, 2.0
BALL_R = RING_R - RING_W / 2
CENTRE_R = 3.6
PATCH_D, PATCH_R = 9.6, 3.4


def rgb(c):
    return tuple(v / 255 for v in c)


def pentagon(cr, cx, cy, r, turn=0.0):
    pts = [(cx + r * math.cos(a), cy + r * math.sin(a))
           for a in (-math.pi / 2 + turn + i * 2 * math.pi / 5 for i in range(5))]
    cr.move_to(*pts[0])
    for pt in pts[1:]:
        cr.line_to(*pt)
    cr.close_path()
    return pts


def rounded_square(cr, size, radius):
    r = radius
    cr.new_sub_path()
    cr.arc(size - r, r, r, -math.pi / 2, 0)
    cr.arc(size - r, size - r, r, 0, math.pi / 2)
    cr.arc(r, size - r, r, math.pi / 2, math.pi)
    cr.arc(r, r, r, math.pi, 3 * math.pi / 2)
    cr.close_path()


def draw(cr, size):
    cr.scale(size / GRID, size / GRID)
    detailed = size >= 64

    rounded_square(cr, GRID, CORNER)
    cr.set_source_rgb(*rgb(PITCH))
    cr.fill()

    cr.arc(CX, CY, BALL_R, 0, 2 * math.pi)
    cr.set_source_rgb(*rgb(BALL))
    cr.fill()

    # Rim patches sit in the directions of the centre's corners, as on a real
    # ball seen face-on; clipped to the ball they read as pentagons turning
    # away. Small sizes keep them as plain blobs and drop the seams.
    cr.save()
    cr.arc(CX, CY, BALL_R, 0, 2 * math.pi)
    cr.clip()
    cr.set_source_rgb(*rgb(PATCH))
    rims = []
    for i in range(5):
        a = -math.pi / 2 + i * 2 * math.pi / 5
        px, py = CX + PATCH_D * math.cos(a), CY + PATCH_D * math.sin(a)
        pts = pentagon(cr, px, py, PATCH_R, turn=a + math.pi / 2 + math.pi)
        cr.fill()
        rims.append((a, pts))
    if detailed:
        for i, (a, pts) in enumerate(rims):
            cr.move_to(CX + CENTRE_R * math.cos(a), CY + CENTRE_R * math.sin(a))
            cr.line_to(*pts[0])
            # The seam between two neighbouring hexagons joins the closest
            # corners of adjacent rim patches.
            nxt = rims[(i + 1) % 5][1]
            p, q = min(((p, q) for p in pts for q in nxt), key=lambda pq: math.dist(*pq))
            cr.move_to(*p)
            cr.line_to(*q)
        cr.set_line_width(0.3)
        cr.set_line_cap(cairo.LINE_CAP_ROUND)
        cr.stroke()
    cr.restore()

    pentagon(cr, CX, CY, CENTRE_R)
    cr.set_source_rgb(*rgb(CENTRE))
    cr.fill()

    cr.arc(CX, CY, RING_R, 0, 2 * math.pi)
    cr.set_source_rgb(*rgb(RING))
    cr.set_line_width(RING_W)
    cr.stroke()


def render_png(size):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, size, size)
    draw(cairo.Context(surface), size)
    buf = io.BytesIO()
    surface.write_to_png(buf)  # un-premultiplies into 8-bit RGBA
    return buf.getvalue()


def ico(pngs):
    head = struct.pack("<HHH", 0, 1, len(pngs))
    offset = len(head) + 16 * len(pngs)
    entries, blobs = b"", b""
    for size, data in pngs:
        dim = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
        blobs += data
    return head + entries + blobs


def icns(chunks):
    body = b"".join(tag + struct.pack(">I", 8 + len(d)) + d for tag, d in chunks)
    return b"icns" + struct.pack(">I", 8 + len(body)) + body


def main():
    OUT.mkdir(exist_ok=True)
    png = {s: render_png(s) for s in (16, 32, 48, 64, 128, 256, 512)}
    for name, size in (("32x32.png", 32), ("128x128.png", 128),
                       ("128x128@2x.png", 256), ("icon.png", 512)):
        (OUT / name).write_bytes(png[size])
    (OUT / "icon.ico").write_bytes(ico([(s, png[s]) for s in (16, 32, 48, 256)]))
    (OUT / "icon.icns").write_bytes(icns([
        (b"icp4", png[16]), (b"icp5", png[32]), (b"ic11", png[32]),
        (b"icp6", png[64]), (b"ic12", png[64]), (b"ic07", png[128]),
        (b"ic08", png[256]), (b"ic13", png[256]), (b"ic09", png[512]),
        (b"ic14", png[512]),
    ]))
    svg = cairo.SVGSurface(str(OUT / "zelvani.svg"), 512, 512)
    svg.set_document_unit(cairo.SVGUnit.PX)
    draw(cairo.Context(svg), 512)
    svg.finish()


if __name__ == "__main__":
    main()
