#!/usr/bin/env python3
"""Writes the content's glTF 2.0 models (content/models/*.gltf), with buffers and images inline.

Rocket: a toy rocket for the AR pages: a striped body (a base-colour texture), a red nose cone, a round
blue window and three fins, each its own node under "Rocket".

ColoringRocket: the rocket of the rocket coloring page, wearing the captured drawing the same way.
House: the house of the house coloring page (tools/coloring_art.h) as a model that wears the captured
drawing: every face's texture coordinates point into the part of the drawing it is (walls, roof, door,
tree crown, trunk). Its own texture is a
plain paper colour until a capture replaces it.
Planet: a globe with a sea, green lands and white poles (a base-colour texture).
Elephant: a grey toy elephant from rounded parts (body, head, trunk, ears, four legs), with a looping
"EarFlap" animation (each ear swings about its upright axis, a cubic spline through its turns).
Rock: a lumpy grey stone.
"""
import base64
import json
import math
import struct
import sys
import zlib
from pathlib import Path


def png(width, height, rows):
    """An 8-bit RGBA PNG; rows top first, each a list of (r, g, b, a)."""
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


class Builder:
    def __init__(self):
        self.blob = bytearray()
        self.views, self.accessors, self.meshes, self.materials = [], [], [], []
        self.nodes, self.images, self.textures = [], [], []
        self.animations = []

    def _add(self, data, target, kind, ctype, count, minmax=None):
        while len(self.blob) % 4:
            self.blob.append(0)
        view = {"buffer": 0, "byteOffset": len(self.blob), "byteLength": len(data)}
        if target:
            view["target"] = target
        self.views.append(view)
        self.blob.extend(data)
        acc = {"bufferView": len(self.views) - 1, "componentType": ctype, "count": count, "type": kind}
        if minmax:
            acc["min"], acc["max"] = minmax
        self.accessors.append(acc)
        return len(self.accessors) - 1

    def mesh(self, name, positions, normals, uvs, indices, material):
        mins = [min(p[i] for p in positions) for i in range(3)]
        maxs = [max(p[i] for p in positions) for i in range(3)]
        pos = self._add(b"".join(struct.pack("<3f", *p) for p in positions), 34962, "VEC3", 5126, len(positions),
                        (mins, maxs))
        nor = self._add(b"".join(struct.pack("<3f", *n) for n in normals), 34962, "VEC3", 5126, len(normals))
        tex = self._add(b"".join(struct.pack("<2f", *t) for t in uvs), 34962, "VEC2", 5126, len(uvs))
        idx = self._add(b"".join(struct.pack("<H", i) for i in indices), 34963, "SCALAR", 5123, len(indices))
        self.meshes.append({"name": name, "primitives": [{"attributes": {"POSITION": pos, "NORMAL": nor, "TEXCOORD_0": tex},
                                                          "indices": idx, "material": material}]})
        return len(self.meshes) - 1

    def material(self, name, color, texture=None):
        pbr = {"baseColorFactor": color, "metallicFactor": 0.0, "roughnessFactor": 0.8}
        if texture is not None:
            pbr["baseColorTexture"] = {"index": texture}
        self.materials.append({"name": name, "pbrMetallicRoughness": pbr})
        return len(self.materials) - 1

    def texture(self, name, png_bytes):
        self.images.append({"name": name, "uri": "data:image/png;base64," + base64.b64encode(png_bytes).decode()})
        self.textures.append({"source": len(self.images) - 1})
        return len(self.textures) - 1

    def node(self, name, mesh=None, translation=None, rotation=None, scale=None, children=None):
        n = {"name": name}
        if mesh is not None:
            n["mesh"] = mesh
        for key, value in (("translation", translation), ("rotation", rotation), ("scale", scale),
                           ("children", children)):
            if value:
                n[key] = value
        self.nodes.append(n)
        return len(self.nodes) - 1

    def animation(self, name, channels, loop=True):
        """channels: (node, path, interpolation, times, values) with values flat per key (for CUBICSPLINE:
        in tangent, value, out tangent per key)."""
        samplers, targets = [], []
        for node, target, interpolation, times, values in channels:
            width = 4 if target == "rotation" else 3
            t = self._add(struct.pack("<%df" % len(times), *times), None, "SCALAR", 5126, len(times),
                          ([min(times)], [max(times)]))
            v = self._add(struct.pack("<%df" % len(values), *values), None, "VEC4" if width == 4 else "VEC3", 5126,
                          len(values) // width)
            samplers.append({"input": t, "output": v, "interpolation": interpolation})
            targets.append({"sampler": len(samplers) - 1, "target": {"node": node, "path": target}})
        a = {"name": name, "samplers": samplers, "channels": targets}
        if not loop:
            a["extras"] = {"loop": False}
        self.animations.append(a)

    def write(self, path, roots):
        doc = {"asset": {"version": "2.0", "generator": "arbook tools/make_models.py"},
               "scene": 0, "scenes": [{"nodes": roots}], "nodes": self.nodes, "meshes": self.meshes,
               "materials": self.materials, "accessors": self.accessors, "bufferViews": self.views,
               "buffers": [{"byteLength": len(self.blob),
                            "uri": "data:application/octet-stream;base64," + base64.b64encode(bytes(self.blob)).decode()}]}
        if self.animations:
            doc["animations"] = self.animations
        if self.images:
            doc["images"], doc["textures"] = self.images, self.textures
            doc["samplers"] = [{}]
            for t in doc["textures"]:
                t["sampler"] = 0
        Path(path).write_text(json.dumps(doc, indent=1) + "\n")


def lathe(profile, segments=24):
    """A surface of revolution around Y from (radius, y) points; u around, v along the profile."""
    pos, nor, uv, idx = [], [], [], []
    for j, (r, y) in enumerate(profile):
        # Normal from the profile's slope.
        a = profile[max(j - 1, 0)]
        b = profile[min(j + 1, len(profile) - 1)]
        dr, dy = b[0] - a[0], b[1] - a[1]
        nr, ny = dy, -dr
        ln = math.hypot(nr, ny) or 1
        nr, ny = nr / ln, ny / ln
        for i in range(segments + 1):
            t = 2 * math.pi * i / segments
            c, s = math.cos(t), math.sin(t)
            pos.append((r * c, y, r * s))
            nor.append((nr * c, ny, nr * s))
            uv.append((i / segments, 1 - j / (len(profile) - 1)))
    ring = segments + 1
    for j in range(len(profile) - 1):
        for i in range(segments):
            a, b = j * ring + i, j * ring + i + 1
            c, d = a + ring, b + ring
            idx += [a, c, b, b, c, d]
    return pos, nor, uv, idx


def fin():
    """A flat triangular fin in the XY plane, both faces."""
    p = [(0.0, 0.0, 0.0), (0.16, -0.05, 0.0), (0.0, 0.22, 0.0)]
    pos = p + p
    nor = [(0, 0, 1)] * 3 + [(0, 0, -1)] * 3
    uv = [(0, 0), (1, 0), (0, 1)] * 2
    return pos, nor, uv, [0, 1, 2, 3, 5, 4]


def disc(radius, segments=20):
    pos, nor, uv, idx = [(0.0, 0.0, 0.0)], [(0, 0, 1)], [(0.5, 0.5)], []
    for i in range(segments + 1):
        t = 2 * math.pi * i / segments
        pos.append((radius * math.cos(t), radius * math.sin(t), 0.0))
        nor.append((0, 0, 1))
        uv.append((0.5 + 0.5 * math.cos(t), 0.5 + 0.5 * math.sin(t)))
    for i in range(1, segments + 1):
        idx += [0, i, i + 1]
    return pos, nor, uv, idx


def rocket(path):
    b = Builder()
    # White body with two red bands.
    rows = [[(230, 40, 40, 255) if 8 <= y < 12 or 44 <= y < 48 else (245, 245, 240, 255) for _ in range(8)]
            for y in range(64)]
    stripes = b.texture("RocketStripes", png(8, 64, rows))
    body_mat = b.material("RocketBody", [1, 1, 1, 1], stripes)
    red = b.material("RocketRed", [0.9, 0.15, 0.12, 1])
    blue = b.material("RocketWindow", [0.25, 0.6, 1.0, 1])
    body = b.mesh("Body", *lathe([(0.0, 0.0), (0.13, 0.0), (0.15, 0.1), (0.15, 0.55), (0.12, 0.7)]), body_mat)
    nose = b.mesh("Nose", *lathe([(0.12, 0.0), (0.09, 0.1), (0.04, 0.18), (0.0, 0.22)]), red)
    fin_mesh = b.mesh("Fin", *fin(), red)
    window = b.mesh("Window", *disc(0.06), blue)
    fins = []
    for k in range(3):
        angle = 2 * math.pi * k / 3
        # Each fin stands out from the body, turned about Y.
        q = [0, math.sin(angle / 2), 0, math.cos(angle / 2)]
        fins.append(b.node(f"Fin {k + 1}", fin_mesh, translation=[0.14 * math.cos(angle), 0.05, -0.14 * math.sin(angle)],
                           rotation=q))
    fin_group = b.node("Fins", children=fins)
    n_body = b.node("Body", body)
    n_nose = b.node("Nose", nose, translation=[0, 0.7, 0])
    n_window = b.node("Window", window, translation=[0, 0.42, 0.152])
    root = b.node("Rocket", children=[n_body, n_nose, n_window, fin_group])
    b.write(path, [root])


def drawing_uv(x, y):
    """A point of the 640 x 640 drawing (pixels from its top left) as a glTF texture coordinate (origin top
    left; the loader turns it into the engine's bottom-left one, where the capture's lower left is 0, 0)."""
    return (x / 640.0, y / 640.0)


def box(size, centre, face_uvs):
    """A box; face_uvs maps 'front', 'back', 'side', 'top' to a drawing rectangle (x0, y0, x1, y1)."""
    sx, sy, sz = size
    cx, cy, cz = centre
    pos, nor, uv, idx = [], [], [], []
    # Each face: normal, two edge axes (right, up) and which rectangle it wears. The front is glTF's +Z, which
    # the loader mirrors to the engine's -Z (the viewer's side).
    faces = [((0, 0, 1), (1, 0, 0), (0, 1, 0), "front"), ((0, 0, -1), (-1, 0, 0), (0, 1, 0), "back"),
             ((1, 0, 0), (0, 0, 1), (0, 1, 0), "side"), ((-1, 0, 0), (0, 0, -1), (0, 1, 0), "side"),
             ((0, 1, 0), (1, 0, 0), (0, 0, 1), "top"), ((0, -1, 0), (1, 0, 0), (0, 0, -1), "top")]
    half = (sx / 2, sy / 2, sz / 2)
    for n, r, u, key in faces:
        x0, y0, x1, y1 = face_uvs[key]
        base = len(pos)
        for a, b in ((-1, -1), (1, -1), (-1, 1), (1, 1)):
            p = [cx + n[i] * half[i] + r[i] * a * half[i] + u[i] * b * half[i] for i in range(3)]
            pos.append(tuple(p))
            nor.append(n)
            uv.append(drawing_uv(x0 + (a + 1) / 2 * (x1 - x0), y1 + (b + 1) / 2 * (y0 - y1)))
        # Wound as the engine's quads are (front faces clockwise seen from outside).
        idx += [base, base + 2, base + 1, base + 2, base + 3, base + 1]
    return pos, nor, uv, idx


def roof(width, height, depth, base_y):
    """A gable roof along Z: two slopes and two gable ends, the ends wearing the drawn roof triangle."""
    w, h, d = width / 2, height, depth / 2
    a, b, c = drawing_uv(130, 300), drawing_uv(420, 300), drawing_uv(275, 170)
    slope = (drawing_uv(200, 280), drawing_uv(350, 280), drawing_uv(200, 240), drawing_uv(350, 240))
    pos, nor, uv, idx = [], [], [], []

    def tri(p, n, t):
        base = len(pos)
        pos.extend(p)
        nor.extend([n] * 3)
        uv.extend(t)
        idx.extend([base, base + 1, base + 2])

    for z, n in ((-d, (0, 0, -1)), (d, (0, 0, 1))):
        pts = [(-w, base_y, z), (w, base_y, z), (0, base_y + h, z)]
        tri(pts if z < 0 else [pts[1], pts[0], pts[2]], n, [a, b, c] if z < 0 else [b, a, c])
    for sx in (-1, 1):
        ln = math.hypot(w, h)
        n = (sx * h / ln, w / ln, 0)
        p0, p1 = (sx * w, base_y, -d), (sx * w, base_y, d)
        p2, p3 = (0, base_y + h, -d), (0, base_y + h, d)
        base = len(pos)
        pos.extend([p0, p1, p2, p3])
        nor.extend([n] * 4)
        uv.extend(slope)
        idx.extend([base, base + 2, base + 1, base + 2, base + 3, base + 1] if sx < 0 else
                   [base, base + 1, base + 2, base + 2, base + 1, base + 3])
    return pos, nor, uv, idx


def house(path):
    b = Builder()
    paper = b.texture("Paper", png(2, 2, [[(250, 240, 225, 255)] * 2] * 2))
    mat = b.material("Drawing", [1, 1, 1, 1], paper)
    # The page shows the front only: the back, sides and top lie on the open paper left of the drawn walls,
    # so the lookup (tools/make_coloring_lookup.cpp) gives them the walls' colours; the trunk's, on the paper
    # right of the drawn trunk, the trunk's.
    walls = b.mesh("Walls", *box((0.5, 0.44, 0.4), (0, 0.22, 0), {
        "front": (150, 300, 400, 520), "back": (95, 340, 140, 510), "side": (100, 345, 135, 505),
        "top": (95, 340, 140, 510)}), mat)
    door = b.mesh("Door", *box((0.14, 0.24, 0.02), (0, 0.12, 0.205), {
        "front": (240, 400, 310, 520), "back": (245, 405, 305, 515), "side": (245, 405, 305, 515),
        "top": (245, 405, 305, 515)}), mat)
    window = b.mesh("Window", *box((0.09, 0.09, 0.02), (-0.14, 0.29, 0.205), {
        "front": (180, 330, 225, 375), "back": (185, 335, 220, 370), "side": (185, 335, 220, 370),
        "top": (185, 335, 220, 370)}), mat)
    roof_mesh = b.mesh("Roof", *roof(0.58, 0.26, 0.44, 0.44), mat)
    trunk = b.mesh("Trunk", *box((0.08, 0.28, 0.08), (0, 0.14, 0), {
        "front": (470, 380, 510, 520), "back": (516, 440, 534, 510), "side": (516, 440, 534, 510),
        "top": (516, 440, 534, 510)}), mat)
    crown_pos, crown_nor, crown_uv, crown_idx = lathe([(0.0, 0.0), (0.1, 0.03), (0.16, 0.16), (0.1, 0.29), (0.0, 0.32)])
    # The crown wears the drawn crown's middle: around it u, up it v, inside the green circle.
    crown_uv = [drawing_uv(450 + 80 * u, 370 - 80 * v) for u, v in crown_uv]
    crown = b.mesh("Crown", crown_pos, crown_nor, crown_uv, crown_idx, mat)
    n_tree = b.node("Tree", children=[b.node("Trunk", trunk), b.node("Crown", crown, translation=[0, 0.24, 0])],
                    translation=[0.45, 0, 0])
    root = b.node("House", children=[b.node("Walls", walls), b.node("Door", door), b.node("Window", window),
                                     b.node("Roof", roof_mesh), n_tree])
    b.write(path, [root])


def surface(rows, cols, point, uv):
    """A grid surface: point(i, j) and uv(i, j) for i in 0..cols, j in 0..rows (both faces drawn)."""
    pos, nor, tex, idx = [], [], [], []
    for j in range(rows + 1):
        for i in range(cols + 1):
            p = point(i, j)
            pos.append(p)
            # A radial normal around Y (the rocket's parts are round); flat parts pass their own.
            ln = math.hypot(p[0], p[2]) or 1
            nor.append((p[0] / ln, 0.0, p[2] / ln))
            tex.append(uv(i, j))
    ring = cols + 1
    for j in range(rows):
        for i in range(cols):
            a, b_, c, d = j * ring + i, j * ring + i + 1, (j + 1) * ring + i, (j + 1) * ring + i + 1
            idx += [a, c, b_, b_, c, d]
    return pos, nor, tex, idx


def coloring_rocket(path):
    """The rocket of the rocket coloring page (tools/coloring_art.h), wearing the captured drawing: seen from
    the front (glTF +Z) every part points into the part of the drawing it is (body and nose, window, fins,
    flame). The back of the body and nose, which the page does not show, lie on the paper just beside the
    drawn body, and a third fin at the back beside a drawn fin: the lookup gives them those colours."""
    b = Builder()
    paper = b.texture("Paper", png(2, 2, [[(250, 240, 225, 255)] * 2] * 2))
    mat = b.material("Drawing", [1, 1, 1, 1], paper)
    k = 0.003  # metres per drawing pixel (the drawing is 640 pixels)
    radius, segments = 50 * k, 12

    def height(y):  # drawing row to model height: the body's bottom (row 470) at 0
        return (470 - y) * k

    def body_part(t0, t1, uv):
        def point(i, j):
            t = t0 + (t1 - t0) * i / segments
            y = 470 - 330 * j / 4
            return (radius * math.cos(t), height(y), radius * math.sin(t))
        return surface(4, segments, point, lambda i, j: drawing_uv(*uv(t0 + (t1 - t0) * i / segments, 470 - 330 * j / 4)))

    def nose_part(t0, t1, uv):
        def point(i, j):
            t = t0 + (t1 - t0) * i / segments
            f = j / 4  # from the shoulder (row 140) to the tip (row 60)
            r = radius * (1 - f) + 0.001 * f
            return (r * math.cos(t), height(140 - 80 * f), r * math.sin(t))
        return surface(4, segments, point, lambda i, j: drawing_uv(*uv(t0 + (t1 - t0) * i / segments, j / 4)))

    pi = math.pi
    # Front half (angles 0..pi face glTF +Z): the body as drawn, x from the side seen.
    front = body_part(0, pi, lambda t, y: (320 + 50 * math.cos(t), y))
    # Back halves: the left one beside the body's left edge, the right one beside its right edge, squeezed
    # above the fins (rows 150..350).
    back_left = body_part(pi, 1.5 * pi, lambda t, y: (262 - 22 * (t - pi) / (0.5 * pi), 150 + (y - 140) * 200 / 330))
    back_right = body_part(1.5 * pi, 2 * pi,
                           lambda t, y: (378 + 22 * (2 * pi - t) / (0.5 * pi), 150 + (y - 140) * 200 / 330))
    nose_front = nose_part(0, pi, lambda t, f: (320 + 50 * (1 - f) * math.cos(t), 140 - 80 * f))
    nose_back_left = nose_part(pi, 1.5 * pi, lambda t, f: (262 + 50 * f - 16 * (t - pi) / (0.5 * pi), 136 - 80 * f))
    nose_back_right = nose_part(1.5 * pi, 2 * pi,
                                lambda t, f: (378 - 50 * f + 16 * (2 * pi - t) / (0.5 * pi), 136 - 80 * f))
    parts = []
    for name, (pos, nor, tex, idx) in (("Body", front), ("Body Back Left", back_left), ("Body Back Right", back_right),
                                        ("Nose", nose_front), ("Nose Back Left", nose_back_left),
                                        ("Nose Back Right", nose_back_right)):
        parts.append(b.node(name, b.mesh(name, pos, nor, tex, idx, mat)))

    def flat(name, corners, uvs, z, normal):
        """A flat polygon (a fan from its first corner) at depth z, both faces, wearing drawing points uvs."""
        pos = [(x, y, z) for x, y in corners] * 2
        nor = [normal] * len(corners) + [tuple(-c for c in normal)] * len(corners)
        tex = [drawing_uv(*p) for p in uvs] * 2
        n = len(corners)
        idx = []
        for i in range(1, n - 1):
            idx += [0, i + 1, i, n, n + i, n + i + 1]
        return b.node(name, b.mesh(name, pos, nor, tex, idx, mat))

    def at(x, y):
        return ((x - 320) * k, height(y))

    for name, tri in (("Left Fin", [(270, 360), (200, 480), (270, 470)]),
                      ("Right Fin", [(370, 360), (440, 480), (370, 470)])):
        parts.append(flat(name, [at(*p) for p in tri], tri, 0.0, (0, 0, 1)))
    # The back fin stands out behind the body; on the page it lies on the paper just below the left fin.
    back_fin = [(0.0, height(360), -radius), (0.0, height(480), -radius - 70 * k), (0.0, height(470), -radius)]
    parts.append(b.node("Back Fin", b.mesh("Back Fin", back_fin * 2, [(1, 0, 0)] * 3 + [(-1, 0, 0)] * 3,
                                         [drawing_uv(*p) for p in ((218, 490), (230, 502), (244, 490))] * 2,
                                         [0, 1, 2, 3, 5, 4], mat)))
    # The window: a disc just in front of the body wearing the drawn window.
    wpos, wnor, wuv, widx = disc(36 * k)
    wuv = [drawing_uv(320 + (u - 0.5) * 72, 230 - (v - 0.5) * 72) for u, v in wuv]
    parts.append(b.node("Window", b.mesh("Window", wpos, wnor, wuv, widx, mat),
                        translation=[0, height(230), radius + 0.004]))
    # The flame: a cone below the body, front and back wearing the drawn flame.
    def flame_point(i, j):
        t = 2 * pi * i / segments
        f = j / 3
        r = 35 * k * (1 - f) + 0.001 * f
        return (r * math.cos(t), height(470 + 120 * f), r * math.sin(t))
    def flame_uv(i, j):
        return drawing_uv(320 + 35 * (1 - j / 3) * math.cos(2 * pi * i / segments), 470 + 120 * j / 3)
    parts.append(b.node("Flame", b.mesh("Flame", *surface(3, segments, flame_point, flame_uv), mat)))
    b.write(path, [b.node("ColoringRocket", children=parts)])


def sphere_profile(radius, rings=12, bumps=None):
    """The (radius, y) profile of a sphere from its bottom to its top; bumps(j) scales ring j."""
    out = []
    for j in range(rings + 1):
        a = -math.pi / 2 + math.pi * j / rings
        k = bumps(j) if bumps and 0 < j < rings else 1.0
        out.append((max(radius * math.cos(a) * k, 0.0) if 0 < j < rings else 0.0, radius * math.sin(a) * k))
    return out


def planet(path):
    b = Builder()
    w, h = 32, 16
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            if y < 2 or y >= h - 2:
                row.append((245, 250, 255, 255))
            elif (math.sin(x * 0.55) + math.cos(y * 0.9 + x * 0.2)) > 0.6:
                row.append((70, 165, 75, 255))
            else:
                row.append((40, 105, 215, 255))
        rows.append(row)
    skin = b.texture("PlanetSurface", png(w, h, rows))
    mat = b.material("PlanetSurface", [1, 1, 1, 1], skin)
    mesh = b.mesh("Globe", *lathe(sphere_profile(0.5), 24), mat)
    b.write(path, [b.node("Planet", mesh)])


def elephant(path):
    b = Builder()
    grey = b.material("ElephantSkin", [0.58, 0.58, 0.63, 1])
    dark = b.material("ElephantEye", [0.08, 0.08, 0.1, 1])
    ball = b.mesh("Ball", *lathe(sphere_profile(0.5, 10), 16), grey)
    eye = b.mesh("Eye", *lathe(sphere_profile(0.5, 6), 10), dark)
    leg = b.mesh("Leg", *lathe([(0.0, 0.0), (0.1, 0.0), (0.1, 0.35), (0.0, 0.35)], 12), grey)
    trunk = b.mesh("Trunk", *lathe([(0.0, -0.45), (0.05, -0.45), (0.06, -0.2), (0.08, 0.0), (0.0, 0.0)], 12), grey)
    ear = b.mesh("Ear", *disc(0.17), grey)
    parts = [b.node("Body", ball, translation=[0, 0.55, 0], scale=[0.9, 0.6, 0.55]),
             b.node("Head", ball, translation=[0, 0.75, 0.45], scale=[0.42, 0.42, 0.42]),
             b.node("Trunk", trunk, translation=[0, 0.7, 0.62]),
             b.node("Left Eye", eye, translation=[-0.12, 0.82, 0.63], scale=[0.05, 0.05, 0.05]),
             b.node("Right Eye", eye, translation=[0.12, 0.82, 0.63], scale=[0.05, 0.05, 0.05])]
    ears = []
    for side, x in (("Left", -1), ("Right", 1)):
        # Ears face the front, turned a little out.
        ears.append(b.node(side + " Ear", ear, translation=[0.2 * x, 0.8, 0.4],
                           rotation=[0, math.sin(x * 0.3), 0, math.cos(0.3)]))
        parts.append(ears[-1])
    for name, x, z in (("Front Left Leg", -0.22, 0.15), ("Front Right Leg", 0.22, 0.15),
                       ("Back Left Leg", -0.22, -0.15), ("Back Right Leg", 0.22, -0.15)):
        parts.append(b.node(name, leg, translation=[x, 0.0, z]))
    # EarFlap: each ear swings from its resting turn (0.6 rad out) forward and back, 1.6 s a flap; the
    # spline's zero tangents at the turning points ease each swing.
    times = [0.0, 0.4, 0.8, 1.2, 1.6]
    channels = []
    for node, x in zip(ears, (-1, 1)):
        values = []
        for swing in (0.0, 0.45, 0.0, -0.2, 0.0):
            half = x * (0.3 + swing / 2)
            values += [0, 0, 0, 0] + [0, math.sin(half), 0, math.cos(half)] + [0, 0, 0, 0]
        channels.append((node, "rotation", "CUBICSPLINE", times, values))
    b.animation("EarFlap", channels)
    b.write(path, [b.node("Elephant", children=parts)])


def rock(path):
    b = Builder()
    stone = b.material("Stone", [0.5, 0.47, 0.44, 1])
    lumps = [1.0, 0.85, 1.1, 0.9, 1.05, 0.8, 1.0, 0.95, 1.1, 0.9]
    mesh = b.mesh("Stone", *lathe(sphere_profile(0.5, 9, lambda j: lumps[j]), 7), stone)
    b.write(path, [b.node("Rock", mesh, scale=[1.0, 0.6, 0.8])])


MODELS = {"Rocket": rocket, "House": house, "ColoringRocket": coloring_rocket, "Planet": planet, "Elephant": elephant,
          "Rock": rock}


if __name__ == "__main__":
    out = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "content" / "models")
    out.mkdir(parents=True, exist_ok=True)
    for name, make in MODELS.items():
        make(out / (name + ".gltf"))
        print("wrote", out / (name + ".gltf"))
