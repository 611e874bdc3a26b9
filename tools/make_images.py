#!/usr/bin/env python3
"""Writes the content's generated pictures (content/images/*.png): the printed test pages and the icons of
the AR overlay buttons. Shapes only, drawn with a small anti-aliased rasteriser, so no image library is needed.
"""
import math
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from make_models import png  # noqa: E402


class Canvas:
    def __init__(self, w, h, color):
        self.w, self.h = w, h
        self.px = [[list(color) for _ in range(w)] for _ in range(h)]  # rows top first

    def blend(self, x, y, color, cover):
        if 0 <= x < self.w and 0 <= y < self.h and cover > 0:
            a = cover * color[3] / 255
            p = self.px[y][x]
            for i in range(3):
                p[i] = round(p[i] * (1 - a) + color[i] * a)
            p[3] = max(p[3], round(255 * a))

    def shape(self, inside, box, color, samples=3):
        """Fills the points where inside(x, y) holds, with coverage from samples x samples per pixel."""
        x0, y0, x1, y1 = (max(0, int(box[0])), max(0, int(box[1])), min(self.w, int(box[2]) + 1),
                          min(self.h, int(box[3]) + 1))
        for y in range(y0, y1):
            for x in range(x0, x1):
                hits = sum(inside(x + (i + 0.5) / samples, y + (j + 0.5) / samples)
                           for i in range(samples) for j in range(samples))
                self.blend(x, y, color, hits / samples ** 2)

    def rect(self, x0, y0, x1, y1, color):
        self.shape(lambda x, y: x0 <= x < x1 and y0 <= y < y1, (x0, y0, x1, y1), color, 1)

    def circle(self, cx, cy, r, color):
        self.shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, (cx - r, cy - r, cx + r, cy + r), color)

    def ring(self, cx, cy, r0, r1, color):
        self.shape(lambda x, y: r0 * r0 <= (x - cx) ** 2 + (y - cy) ** 2 <= r1 * r1,
                   (cx - r1, cy - r1, cx + r1, cy + r1), color)

    def polygon(self, pts, color):
        def inside(x, y):
            c = False
            for (ax, ay), (bx, by) in zip(pts, pts[1:] + pts[:1]):
                if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                    c = not c
            return c
        xs, ys = [p[0] for p in pts], [p[1] for p in pts]
        self.shape(inside, (min(xs), min(ys), max(xs), max(ys)), color)

    def star(self, cx, cy, r, color):
        pts = []
        for k in range(10):
            a = -math.pi / 2 + k * math.pi / 5
            rr = r if k % 2 == 0 else r * 0.45
            pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
        self.polygon(pts, color)

    def save(self, path):
        Path(path).write_bytes(png(self.w, self.h, [[tuple(p) for p in row] for row in self.px]))


def page1(path):
    """Page 1, "Rockets": a night sky with stars, a ringed planet, a launch pad on green ground."""
    c = Canvas(420, 594, (252, 246, 230, 255))
    c.rect(20, 20, 400, 574, (30, 40, 110, 255))
    for i, (x, y, r) in enumerate([(70, 80, 12), (330, 60, 9), (250, 150, 7), (110, 230, 8), (360, 250, 11),
                                    (60, 360, 7), (200, 60, 6), (300, 330, 6)]):
        c.star(x, y, r, (255, 230, 90, 255))
    c.circle(300, 170, 55, (240, 140, 60, 255))
    c.ring(300, 170, 70, 78, (255, 210, 150, 255))
    c.rect(20, 470, 400, 574, (70, 170, 80, 255))
    c.polygon([(170, 470), (250, 470), (235, 440), (185, 440)], (150, 150, 160, 255))
    c.rect(30, 30, 390, 34, (255, 255, 255, 120))
    c.save(path)


def page2(path):
    """Page 2, "The Moon": a grey moon with craters over a dark blue sky."""
    c = Canvas(420, 594, (252, 246, 230, 255))
    c.rect(20, 20, 400, 574, (20, 30, 80, 255))
    c.circle(210, 280, 150, (200, 200, 205, 255))
    for x, y, r in [(160, 220, 30), (260, 330, 40), (240, 190, 18), (150, 340, 20)]:
        c.circle(x, y, r, (160, 160, 170, 255))
    for x, y in [(50, 60), (370, 90), (60, 500), (360, 520), (330, 460)]:
        c.star(x, y, 9, (255, 240, 140, 255))
    c.save(path)


def icon(path, color, glyph):
    c = Canvas(128, 128, (0, 0, 0, 0))
    c.circle(64, 64, 60, (255, 255, 255, 255))
    c.circle(64, 64, 52, color)
    white = (255, 255, 255, 255)
    if glyph == "play":
        c.polygon([(50, 36), (50, 92), (96, 64)], white)
    elif glyph == "skip":
        c.polygon([(36, 40), (36, 88), (66, 64)], white)
        c.polygon([(64, 40), (64, 88), (94, 64)], white)
    elif glyph == "back":
        c.polygon([(32, 64), (62, 36), (62, 54), (96, 54), (96, 74), (62, 74), (62, 92)], white)
    c.save(path)


def reticle(path):
    c = Canvas(64, 64, (0, 0, 0, 0))
    c.ring(32, 32, 17, 31, (40, 30, 20, 255))  # a dark edge keeps the ring visible on light pages
    c.ring(32, 32, 20, 28, (255, 255, 255, 255))
    c.save(path)


def crown_overlay(path):
    """A photo booth overlay: a golden crown with jewels, on transparency."""
    c = Canvas(256, 160, (0, 0, 0, 0))
    c.polygon([(20, 150), (20, 40), (70, 95), (128, 20), (186, 95), (236, 40), (236, 150)], (250, 200, 40, 255))
    c.rect(20, 125, 236, 150, (230, 160, 30, 255))
    for x, col in ((60, (220, 40, 60, 255)), (128, (60, 120, 230, 255)), (196, (40, 180, 90, 255))):
        c.circle(x, 137, 9, col)
    for x, y in ((20, 40), (128, 20), (236, 40)):
        c.circle(x, y, 10, (255, 240, 160, 255))
    c.save(path)


def stars_overlay(path):
    """A photo booth overlay: a ring of bright stars, on transparency."""
    c = Canvas(256, 256, (0, 0, 0, 0))
    for k in range(10):
        a = 2 * math.pi * k / 10
        c.star(128 + 100 * math.cos(a), 128 + 100 * math.sin(a), 22, (255, 220, 60, 255) if k % 2 else (255, 140, 200, 255))
# ---- the printed pictures of the other AR pages (small: 210 x 297, a quarter of the test pages) ----

PAPER = (252, 246, 230, 255)
NIGHT = (30, 40, 110, 255)
WHITE = (255, 255, 255, 255)


def framed(sky, ground=None, ground_y=220):
    """A page with a paper border, a sky and optionally a ground from ground_y down."""
    c = Canvas(210, 297, PAPER)
    c.rect(10, 10, 200, 287, sky)
    if ground:
        c.rect(10, ground_y, 200, 287, ground)
    return c


def stars(c, points, color=(255, 230, 90, 255)):
    for x, y, r in points:
        c.star(x, y, r, color)


def portal_ring(c, cx, cy, r, inner):
    """A glowing portal: rings of light around a window into the world (inner colour)."""
    c.circle(cx, cy, r, inner)
    c.ring(cx, cy, r, r + 6, (170, 90, 230, 255))
    c.ring(cx, cy, r + 6, r + 10, (120, 220, 255, 255))


def tree(c, x, y, s=1.0):
    c.rect(x - 3 * s, y - 30 * s, x + 3 * s, y, (110, 70, 40, 255))
    c.polygon([(x - 28 * s, y - 30 * s), (x + 28 * s, y - 30 * s), (x + 18 * s, y - 40 * s), (x - 18 * s, y - 40 * s)],
              (60, 140, 60, 255))


def elephant(c, x, y, s=1.0, color=(150, 150, 160, 255)):
    c.circle(x, y, 22 * s, color)
    c.circle(x + 24 * s, y - 8 * s, 13 * s, color)
    c.rect(x + 31 * s, y - 6 * s, x + 37 * s, y + 22 * s, color)
    for dx in (-14, -4, 6, 14):
        c.rect(x + dx * s, y + 10 * s, x + (dx + 7) * s, y + 30 * s, color)
    c.circle(x + 27 * s, y - 11 * s, 2 * s, (30, 30, 30, 255))


# Page pictures are 1 px per mm of the printed page: a part at (x, y) metres from the page's centre is
# drawn at (105 + 1000 x, 148.5 - 1000 y), under its marker.

def page_portal(path, inner, scene):
    """A portal page: the world seen through a round window (clipped to it) in a ring of light."""
    c = framed(NIGHT)
    stars(c, [(35, 40, 6), (170, 35, 5), (40, 250, 5), (175, 255, 6), (100, 270, 4), (60, 190, 4), (160, 200, 5)])
    window = Canvas(c.w, c.h, inner)
    scene(window)
    cx, cy, r = 105, 98, 45
    for y in range(c.h):
        for x in range(c.w):
            if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                c.px[y][x] = window.px[y][x]
    c.ring(cx, cy, r - 1, r + 5, (170, 90, 230, 255))
    c.ring(cx, cy, r + 5, r + 9, (120, 220, 255, 255))
    c.save(path)


def safari_window(c):
    c.rect(50, 105, 160, 145, (200, 170, 90, 255))
    c.circle(128, 75, 11, (255, 200, 60, 255))
    elephant(c, 90, 110, 0.7)
    tree(c, 138, 125, 0.6)


def cave_window(c):
    for x in range(62, 150, 14):
        c.polygon([(x, 52), (x + 9, 52), (x + 4, 52 + 18 + (x * 7) % 16)], (190, 180, 165, 255))
    c.rect(55, 125, 155, 145, (90, 80, 70, 255))
    c.circle(105, 112, 5, (120, 200, 255, 255))


def earth_window(c):
    globe(c, 105, 98, 32)


def test_world_window(c):
    c.rect(50, 105, 160, 145, (80, 170, 90, 255))
    c.rect(90, 82, 120, 108, (240, 140, 60, 255))


def lab_window(c):
    c.rect(65, 72, 145, 122, (40, 40, 50, 255))
    c.rect(70, 77, 140, 117, (120, 200, 255, 255))
    c.polygon([(96, 84), (96, 110), (118, 97)], WHITE)


def globe(c, cx, cy, r):
    c.circle(cx, cy, r, (40, 110, 220, 255))
    green = (70, 170, 80, 255)
    c.circle(cx - r * 0.35, cy - r * 0.25, r * 0.38, green)
    c.circle(cx + r * 0.35, cy + r * 0.3, r * 0.3, green)
    c.circle(cx + r * 0.1, cy - r * 0.55, r * 0.2, green)
    c.shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r and y < cy - r * 0.8, (cx - r, cy - r, cx + r, cy),
            WHITE)


def play_button(c, cx, cy, color=(240, 150, 40, 255)):
    """A round button with a play triangle: where the child looks to start something on the page."""
    c.circle(cx, cy, 18, color)
    c.polygon([(cx - 6, cy - 10), (cx - 6, cy + 10), (cx + 10, cy)], WHITE)


def page_models(path):
    """Models: a planet, a rocket and a moon at their three markers."""
    c = framed(NIGHT)
    stars(c, [(30, 40, 5), (180, 50, 6), (100, 30, 4), (30, 270, 5), (180, 265, 5), (105, 220, 6)])
    c.circle(45, 148, 17, (240, 140, 60, 255))
    c.ring(45, 148, 21, 24, (255, 210, 150, 255))
    c.rect(99, 135, 111, 166, (245, 245, 240, 255))
    c.polygon([(99, 135), (111, 135), (105, 122)], (230, 40, 40, 255))
    c.polygon([(99, 158), (99, 168), (93, 168)], (230, 40, 40, 255))
    c.polygon([(111, 158), (111, 168), (117, 168)], (230, 40, 40, 255))
    c.circle(165, 148, 17, (200, 200, 205, 255))
    c.circle(160, 143, 5, (160, 160, 170, 255))
    c.save(path)


def page_videos(path):
    """Videos: two screens and a portal below them."""
    c = framed((250, 220, 120, 255))
    for cx in (45, 165):
        c.rect(cx - 38, 106, cx + 38, 150, (40, 40, 50, 255))
        c.polygon([(cx - 8, 116), (cx - 8, 140), (cx + 12, 128)], WHITE)
        for k in range(4):
            c.rect(cx - 34 + k * 18, 154, cx - 26 + k * 18, 160, (40, 40, 50, 255))
    c.circle(105, 228, 22, (150, 210, 250, 255))
    c.shape(lambda x, y: (x - 105) ** 2 + (y - 228) ** 2 <= 484 and y > 232, (83, 232, 127, 250), (80, 170, 90, 255))
    c.ring(105, 228, 22, 27, (170, 90, 230, 255))
    c.ring(105, 228, 27, 30, (120, 220, 255, 255))
    c.save(path)


def page_audio(path):
    """Sounds: a drum, a bell, a red and a blue button in a row."""
    c = framed((170, 220, 250, 255))
    c.rect(10, 220, 200, 287, (250, 235, 200, 255))
    c.rect(14, 188, 40, 210, (200, 60, 50, 255))
    c.ring(27, 188, 12, 14, (250, 250, 250, 255))
    c.polygon([(63, 210), (87, 210), (82, 186), (68, 186)], (240, 190, 40, 255))
    c.circle(75, 212, 4, (240, 190, 40, 255))
    c.circle(135, 198, 15, (220, 40, 40, 255))
    c.circle(185, 198, 13, (40, 80, 220, 255))
    for k, h in enumerate([20, 34, 26, 40, 30]):
        c.rect(40 + k * 28, 110 - h, 52 + k * 28, 110, (90, 110, 200, 255))
    c.save(path)


def page_popups(path):
    """Pop-ups: a tree and an animal beside each other, a show button below."""
    c = framed((150, 210, 250, 255), (110, 190, 90, 255), 170)
    tree(c, 45, 170, 1.1)
    elephant(c, 158, 150, 0.8)
    play_button(c, 105, 228)
    c.save(path)


def page_science(path):
    """Science: an atom and a professor with glasses."""
    c = framed((235, 240, 250, 255))
    for a in range(3):
        t = a * math.pi / 3
        ct, st = math.cos(t), math.sin(t)
        c.shape(lambda x, y, ct=ct, st=st: 0.75 <= (((x - 90) * ct + (y - 90) * st) / 50) ** 2 +
                (((y - 90) * ct - (x - 90) * st) / 18) ** 2 <= 1.0, (35, 35, 145, 145), (60, 90, 200, 255))
    c.circle(90, 90, 9, (220, 60, 60, 255))
    play_button(c, 55, 198, (250, 200, 70, 255))
    c.rect(158, 235, 192, 285, (250, 250, 250, 255))
    c.circle(175, 222, 14, (240, 200, 170, 255))
    c.ring(169, 222, 3, 5, (30, 30, 30, 255))
    c.ring(181, 222, 3, 5, (30, 30, 30, 255))
    c.save(path)


def page_planet(path):
    c = framed((10, 15, 50, 255))
    stars(c, [(30, 40, 5), (180, 50, 6), (40, 200, 4), (175, 190, 5), (30, 265, 4), (180, 265, 5)])
    globe(c, 105, 128, 45)
    play_button(c, 105, 228)
    c.save(path)


def page_solar(path):
    """The solar system: a sun, two orbits, a small planet and a ringed one; a tour button below."""
    c = framed((10, 15, 50, 255))
    c.ring(105, 118, 39, 41, (200, 200, 230, 255))
    c.ring(105, 118, 79, 81, (200, 200, 230, 255))
    c.circle(105, 118, 20, (255, 200, 50, 255))
    c.circle(145, 118, 8, (200, 120, 90, 255))
    c.circle(25, 118, 10, (230, 190, 120, 255))
    c.ring(25, 118, 13, 15, (255, 230, 180, 255))
    play_button(c, 105, 248)
    c.save(path)


def page_topography(path):
    """Topography: a mountain's height lines beside a valley's river."""
    c = framed((240, 235, 210, 255))
    for k, col in enumerate([(120, 170, 90), (160, 180, 100), (190, 170, 110), (170, 130, 90), (240, 240, 240)]):
        c.circle(65, 128, 40 - k * 8, col + (255,))
    c.rect(115, 118, 175, 178, (150, 200, 120, 255))
    c.polygon([(140, 118), (150, 118), (155, 178), (135, 178)], (90, 150, 220, 255))
    c.save(path)


def page_video360(path):
    """360 videos: two round windows, a savanna and a reef."""
    c = framed((20, 40, 90, 255))
    c.circle(55, 98, 25, (200, 170, 90, 255))
    c.shape(lambda x, y: (x - 55) ** 2 + (y - 98) ** 2 <= 625 and y < 98, (30, 73, 80, 98), (150, 210, 250, 255))
    c.circle(62, 88, 6, (255, 210, 70, 255))
    tree(c, 50, 110, 0.45)
    c.circle(155, 98, 25, (40, 120, 200, 255))
    c.circle(148, 102, 6, (250, 140, 40, 255))
    c.circle(162, 92, 4, (250, 220, 60, 255))
    for cx in (55, 155):
        c.ring(cx, 98, 25, 28, WHITE)
    c.save(path)


def page_test(path, sky, sun):
    c = framed(sky, (90, 170, 90, 255), 210)
    c.circle(150, 70, 24, sun)
    tree(c, 60, 210, 1.2)
    c.save(path)


def marker(path):
    """A page part's marker: a yellow ring with a dark edge around a clear middle, the picture shows through."""
    c = Canvas(64, 64, (0, 0, 0, 0))
    c.ring(32, 32, 22, 31, (60, 40, 10, 200))
    c.ring(32, 32, 24, 29, (255, 215, 50, 255))
    c.circle(32, 32, 22, (255, 240, 150, 40))
    c.save(path)


def portal_icon(path, inner):
    """The portal drawn over its page once it opens: a ring of light with a soft window (transparent outside)."""
    c = Canvas(128, 128, (0, 0, 0, 0))
    c.ring(64, 64, 52, 60, (170, 90, 230, 255))
    c.ring(64, 64, 46, 52, (120, 220, 255, 255))
    c.circle(64, 64, 46, inner)
    c.save(path)


def button_icon(path, color):
    c = Canvas(64, 64, (0, 0, 0, 0))
    c.circle(32, 32, 30, (40, 30, 20, 255))
    c.circle(32, 32, 26, color)
    c.circle(26, 26, 8, (255, 255, 255, 110))
    c.save(path)


def popup_title(path):
    """The pop-up page's title banner: a ribbon with three stars."""
    c = Canvas(192, 48, (0, 0, 0, 0))
    c.polygon([(0, 8), (192, 8), (180, 24), (192, 40), (0, 40), (12, 24)], (230, 80, 60, 255))
    c.rect(18, 12, 174, 36, (250, 200, 70, 255))
    for x in (60, 96, 132):
        c.star(x, 24, 10, (255, 255, 255, 255))
    c.save(path)


PAGE_PICTURES = {
    # picture name: how it is drawn; tools/make_page_visuals.py puts each on its page's print
    "Page3": lambda p: page_test(p, (150, 200, 250, 255), (255, 200, 50, 255)),
    "Page4": lambda p: page_test(p, (250, 170, 120, 255), (240, 90, 60, 255)),
    "PortalPage": lambda p: page_portal(p, (150, 210, 250, 255), test_world_window),
    "LabPortalPage": lambda p: page_portal(p, (200, 230, 250, 255), lab_window),
    "SafariPortalPage": lambda p: page_portal(p, (150, 210, 250, 255), safari_window),
    "CavePortalPage": lambda p: page_portal(p, (50, 45, 50, 255), cave_window),
    "GlobePage": lambda p: page_portal(p, (5, 10, 30, 255), earth_window),
    "ModelPage": page_models,
    "VideoPage": page_videos,
    "AudioPage": page_audio,
    "PopupPage": page_popups,
    "SciencePage": page_science,
    "PlanetPage": page_planet,
    "SolarSystemPage": page_solar,
    "TopographyPage": page_topography,
    "Video360Page": page_video360,
}


def gradient(path, top, bottom, height=32):
    """A sky from its top colour (zenith) to its bottom colour (horizon and below), for a sky dome."""
    c = Canvas(2, height, top + (255,))
    for y in range(height):
        t = min(1.0, y / (height * 0.55))
        col = tuple(round(top[i] * (1 - t) + bottom[i] * t) for i in range(3)) + (255,)
        c.rect(0, y, 2, y + 1, col)
    c.save(path)


SKIES = {
    # sky dome picture: zenith, horizon
    "SkyDay": ((70, 130, 220), (200, 225, 250)),
    "SkySafari": ((80, 150, 230), (250, 215, 150)),
    "SkyCave": ((25, 20, 20), (70, 60, 55)),
    "SkyLab": ((210, 215, 225), (240, 240, 245)),
}


def starry(path, top, bottom, w=512, h=256, count=260):
    """The space sky: the gradient with stars sprinkled over it (the same every run)."""
    c = Canvas(w, h, top + (255,))
    for y in range(h):
        t = y / (h - 1)
        col = tuple(round(top[i] * (1 - t) + bottom[i] * t) for i in range(3)) + (255,)
        c.px[y] = [list(col) for _ in range(w)]
    seed = 12345
    for _ in range(count):
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        x = seed % w
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        y = h // 8 + seed % (h * 3 // 4)  # not at the poles, where the dome squeezes them
        bright = 170 + seed % 86
        c.px[y][x] = [bright, bright, min(255, bright + 20), 255]
    c.save(path)


def video_placeholder(path):
    """Shown on a video screen until its clip has a picture."""
    c = Canvas(160, 90, (30, 35, 60, 255))
    c.rect(6, 6, 154, 84, (50, 70, 120, 255))
    c.circle(80, 45, 26, (255, 255, 255, 255))
    c.polygon([(72, 32), (72, 58), (94, 45)], (50, 70, 120, 255))
    c.save(path)


def panorama_placeholder(path):
    """A placeholder 360 picture (equirectangular): sky, a horizon of hills, trees, until the clip plays."""
    c = Canvas(256, 128, (110, 170, 240, 255))
    c.rect(0, 72, 256, 128, (110, 180, 90, 255))
    for x, h in ((20, 16), (80, 24), (150, 14), (210, 20)):
        c.circle(x, 76, h, (80, 140, 80, 255))
    c.circle(128, 28, 10, (255, 220, 80, 255))
    for x in (40, 110, 180, 235):
        c.rect(x - 2, 58, x + 2, 74, (110, 70, 40, 255))
        c.circle(x, 55, 7, (60, 140, 60, 255))
    c.save(path)


if __name__ == "__main__":
    out = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "content" / "images")
    out.mkdir(parents=True, exist_ok=True)
    page1(out / "Page1.png")
    page2(out / "Page2.png")
    icon(out / "ChoicePlay.png", (60, 170, 80, 255), "play")
    icon(out / "ChoiceSkip.png", (240, 150, 40, 255), "skip")
    icon(out / "BackButton.png", (90, 110, 200, 255), "back")
    reticle(out / "Reticle.png")
    (out / "booth").mkdir(exist_ok=True)
    crown_overlay(out / "booth" / "Crown.png")
    stars_overlay(out / "booth" / "Stars.png")
    prints = out / "prints"
    prints.mkdir(exist_ok=True)
    for name, draw in PAGE_PICTURES.items():
        draw(prints / (name + ".png"))
    popup_title(out / "PopupTitle.png")
    marker(out / "Marker.png")
    portal_icon(out / "Portal.png", (120, 60, 200, 60))
    button_icon(out / "ButtonRed.png", (220, 40, 40, 255))
    button_icon(out / "ButtonBlue.png", (40, 80, 220, 255))
    skies = out / "sky"
    skies.mkdir(exist_ok=True)
    for name, (top, bottom) in SKIES.items():
        gradient(skies / (name + ".png"), top, bottom)
    starry(skies / "SkyStars.png", (2, 3, 12), (12, 16, 45))
    video_placeholder(out / "VideoPlaceholder.png")
    panorama_placeholder(out / "Panorama360.png")
    print("wrote pictures into", out)
