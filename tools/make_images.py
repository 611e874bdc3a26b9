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
    print("wrote pictures into", out)
