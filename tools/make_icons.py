#!/usr/bin/env python3
"""Draws Velloran's toolbar and application icons.

Run from anywhere:  python3 make_icons.py
Everything it writes is committed; it only needs running again when an icon
is redrawn (tests/install/test_icons.py draws them again and compares). It
writes, from the same drawings (--pictures and --theme name other folders):
  - in src/desktop/pictures/, the built-in pictures: NAME_16.xpm and NAME_32.xpm,
    and NAME_64.png, the 32 px picture drawn again for screens at twice the
    pixel density;
  - in data/icons/, the application icon for the desktop's icon theme:
    app-SIZE.png for every SIZE in APP_SIZES, and app.svg.

Every icon is drawn from simple shapes (rectangles, polygons, lines) on a
32-unit grid. On the pixel Canvas each unit is one pixel and each character
stands for one palette entry (' ' is always transparent); the same calls on a
Shapes recorder give outlines that are rendered, anti-aliased, at any size
and written as SVG. The 16 px pictures are typed by hand.
"""

import argparse
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
PICTURES = os.path.normpath(os.path.join(HERE, '..', 'src', 'desktop', 'pictures'))
DATA_ICONS = os.path.normpath(os.path.join(HERE, '..', 'data', 'icons'))
# The hicolor theme's usual sizes; 16 is typed by hand and 32 is the pixel
# drawing, the others are rendered from the shapes. data/CMakeLists.txt
# installs every app-SIZE.png there is, so this is the one list of them.
APP_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def _edges(pts):
    """The sides of a polygon, as pairs of corners, the last one closing it."""
    return zip(pts, pts[1:] + pts[:1])


class Drawing:
    """What the pixel canvas and the outline recorder draw alike, from their put(), line() and fill()."""

    def polygon(self, pts, fill, edge=None):
        """Fills the polygon and, given an edge colour, draws its sides."""
        self.fill(pts, fill)
        if edge:
            for (ax, ay), (bx, by) in _edges(pts):
                self.line(ax, ay, bx, by, edge)

    def frame(self, x0, y0, x1, y1, c):
        """Rectangle outline, both corners inclusive."""
        self.line(x0, y0, x1, y0, c)
        self.line(x0, y1, x1, y1, c)
        self.line(x0, y0, x0, y1, c)
        self.line(x1, y0, x1, y1, c)

    def glyphs(self, x, y, rows, c):
        """Stamps a small bitmap given as strings; '#' marks set pixels."""
        for j, row in enumerate(rows):
            for i, ch in enumerate(row):
                if ch == '#':
                    self.put(x + i, y + j, c)


class Canvas(Drawing):
    def __init__(self, size):
        self.w = self.h = size
        self.px = [[' '] * size for _ in range(size)]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def get(self, x, y):
        if 0 <= x < self.w and 0 <= y < self.h:
            return self.px[y][x]
        return ' '

    def rect(self, x0, y0, x1, y1, c):
        """Filled rectangle, both corners inclusive."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, c)

    def line(self, x0, y0, x1, y1, c):
        """Bresenham line, both ends inclusive."""
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx = 1 if x0 < x1 else -1
        sy = 1 if y0 < y1 else -1
        err = dx + dy
        while True:
            self.put(x0, y0, c)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def fill(self, pts, c):
        """Sets the pixels whose centres are inside the polygon."""
        for y in range(self.h):
            for x in range(self.w):
                if _inside(pts, x + 0.5, y + 0.5):
                    self.put(x, y, c)

    def chevron(self, x_end, x_tip, y0, y1, c):
        """An angle bracket three pixels thick: from (x_end, y0) to its tip
        (x_tip, halfway down) and back to (x_end, y1); it thickens towards
        the ends' side."""
        s = 1 if x_end > x_tip else -1
        mid = (y0 + y1) // 2
        for d in (0, 1, 2):
            self.line(x_end + s * d, y0, x_tip + s * d, mid, c)
            self.line(x_tip + s * d, mid, x_end + s * d, y1, c)

    def grid(self, rows):
        """Replaces the whole picture with hand-typed rows of palette keys."""
        assert len(rows) == self.h, len(rows)
        for y, row in enumerate(rows):
            assert len(row) == self.w, (y, row)
            self.px[y] = list(row)


def _inside(pts, x, y):
    """Even-odd test of point (x, y) against a polygon of pixel corners.

    Vertices are pixel coordinates; +0.5 puts them at pixel centres so the
    filled area matches the edges drawn with line().
    """
    pts = [(px + 0.5, py + 0.5) for px, py in pts]
    inside = False
    for (ax, ay), (bx, by) in _edges(pts):
        if (ay > y) != (by > y):
            cx = ax + (y - ay) * (bx - ax) / (by - ay)
            if x < cx:
                inside = not inside
    return inside


class Shapes(Drawing):
    """Records the drawing calls of Canvas as filled outlines in grid units.

    A pixel of the Canvas is the unit square it covers, so a vertex (x, y)
    stands for the pixel centre (x + 0.5, y + 0.5) and a line is a stroke one
    unit wide with square ends: drawn at 32 px the shapes cover what the
    Canvas fills.
    """

    def __init__(self, size=32):
        self.w = self.h = size
        self.shapes = []   # (points, palette key), painted in order

    def _add(self, pts, c):
        self.shapes.append(([(float(x), float(y)) for x, y in pts], c))

    def put(self, x, y, c):
        self.rect(x, y, x, y, c)

    def rect(self, x0, y0, x1, y1, c):
        self._add([(x0, y0), (x1 + 1, y0), (x1 + 1, y1 + 1), (x0, y1 + 1)], c)

    def line(self, x0, y0, x1, y1, c):
        ax, ay, bx, by = x0 + 0.5, y0 + 0.5, x1 + 0.5, y1 + 0.5
        length = ((bx - ax) ** 2 + (by - ay) ** 2) ** 0.5
        if length == 0:
            self.put(x0, y0, c)
            return
        # half a unit along the line (the square ends) and across it
        ux, uy = (bx - ax) / length * 0.5, (by - ay) / length * 0.5
        self._add([(ax - ux + uy, ay - uy - ux), (bx + ux + uy, by + uy - ux),
                   (bx + ux - uy, by + uy + ux), (ax - ux - uy, ay - uy + ux)], c)

    def fill(self, pts, c):
        self._add([(x + 0.5, y + 0.5) for x, y in pts], c)

    def chevron(self, x_end, x_tip, y0, y1, c):
        """One outline round the pixels that Canvas.chevron sets, so the
        bracket's edges stay straight at every size."""
        def left(x):
            return x if x_end > x_tip else x - 2
        mid = (y0 + y1) / 2 + 0.5
        self._add([(left(x_end), y0), (left(x_end) + 3, y0), (left(x_tip) + 3, mid),
                   (left(x_end) + 3, y1 + 1), (left(x_end), y1 + 1), (left(x_tip), mid)], c)


def _colour(value):
    return tuple(int(value[i:i + 2], 16) for i in (1, 3, 5))


def render(shapes, size, palette, samples=4):
    """RGBA rows of the shapes drawn at size x size pixels, each pixel the
    average of samples x samples points (painted in order, the last wins)."""
    colours = [None] + [_colour(v) for _, v in palette]
    index = {k: i + 1 for i, (k, _) in enumerate(palette)}
    n = size * samples
    scale = n / shapes.w
    grid = [bytearray(n) for _ in range(n)]
    for pts, key in shapes.shapes:
        value = bytes([index[key]])
        pts = [(x * scale, y * scale) for x, y in pts]
        edges = list(_edges(pts))
        top = max(0, int(min(y for _, y in pts)))
        bottom = min(n - 1, int(max(y for _, y in pts)) + 1)
        for row in range(top, bottom + 1):
            y = row + 0.5
            xs = sorted(ax + (y - ay) * (bx - ax) / (by - ay)
                        for (ax, ay), (bx, by) in edges if (ay > y) != (by > y))
            for a, b in zip(xs[0::2], xs[1::2]):
                # sample points whose centre lies between the two crossings
                first, last = max(0, int(a + 0.5)), min(n, int(b + 0.5))
                if last > first:
                    grid[row][first:last] = value * (last - first)
    rows = []
    for py in range(size):
        out = bytearray()
        block = grid[py * samples:(py + 1) * samples]
        for px in range(size):
            r = g = b = covered = 0
            for line in block:
                for v in line[px * samples:(px + 1) * samples]:
                    if v:
                        cr, cg, cb = colours[v]
                        r, g, b, covered = r + cr, g + cg, b + cb, covered + 1
            if covered:
                out += bytes([r // covered, g // covered, b // covered,
                              (covered * 255 + samples * samples // 2) // (samples * samples)])
            else:
                out += bytes(4)
        rows.append(bytes(out))
    return rows


def canvas_rows(canvas, palette):
    """RGBA rows of a pixel Canvas, exactly as its XPM shows it."""
    colours = {k: _colour(v) for k, v in palette}
    return [b''.join(bytes(colours[ch] + (255,)) if ch != ' ' else bytes(4) for ch in row)
            for row in canvas.px]


def write_png(path, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)
    height, width = len(rows), len(rows[0]) // 4
    raw = b''.join(b'\0' + row for row in rows)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n'
                + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0))
                + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def write_svg(path, shapes, palette, title):
    colours = dict(palette)
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 %d %d">'
           % (shapes.w, shapes.h),
           '  <title>%s</title>' % title]
    for pts, key in shapes.shapes:
        d = 'M' + ' L'.join('%s %s' % (_number(x), _number(y)) for x, y in pts) + ' Z'
        out.append('  <path fill="%s" d="%s"/>' % (colours[key], d))
    out.append('</svg>')
    with open(path, 'w') as f:
        f.write('\n'.join(out) + '\n')


def _number(v):
    return ('%.3f' % v).rstrip('0').rstrip('.')


def write_xpm(path, canvas, palette):
    """palette: list of (key, colour) pairs; ' ' (None) is added first."""
    palette = [(' ', 'None')] + list(palette)
    name = os.path.basename(path)
    assert len(palette) <= 16, name
    keys = {k for k, _ in palette}
    used = {ch for row in canvas.px for ch in row}
    assert used <= keys, (name, used - keys)
    ident = name.replace('.', '_')
    out = ['/* XPM */',
           'static const char *const %s[] = {' % ident,
           '"%d %d %d 1",' % (canvas.w, canvas.h, len(palette))]
    out += ['"%s c %s",' % (k, v) for k, v in palette]
    out += ['"%s",' % ''.join(row) for row in canvas.px]
    out[-1] = out[-1].rstrip(',')
    out.append('};')
    with open(path, 'w') as f:
        f.write('\n'.join(out) + '\n')


# Open: a manila folder, its front flap tipped forward so the folder looks open,
# with a sheet of paper showing inside.
OPEN_PALETTE = [
    ('k', '#3A2A08'),   # outline
    ('d', '#B8860B'),   # back panel (in shadow)
    ('m', '#D9A520'),   # back panel
    ('y', '#F5C842'),   # front flap
    ('l', '#FFE68A'),   # front flap highlight
    ('w', '#FFFFFF'),   # paper
    ('g', '#C8C8C8'),   # paper edge
]


def open_32(c):
    # back panel with its tab
    c.polygon([(1, 5), (10, 5), (12, 8), (28, 8), (28, 27), (1, 27)], 'm', 'k')
    c.line(2, 9, 27, 9, 'd')
    c.line(2, 6, 9, 6, 'y')
    # paper inside the folder
    c.polygon([(5, 11), (25, 11), (25, 20), (5, 20)], 'w', 'g')
    c.line(7, 13, 20, 13, 'g')
    c.line(7, 15, 22, 15, 'g')
    # front flap, its top edge leaning out to the right
    c.polygon([(6, 15), (31, 15), (27, 28), (1, 28)], 'y', 'k')
    c.line(7, 16, 29, 16, 'l')
    c.line(6, 17, 6, 17, 'l')
    c.line(2, 27, 26, 27, 'd')
    return c


def open_16():
    c = Canvas(16)
    c.grid([
        "                ",
        " kkkkk          ",
        "kmmmmmk         ",
        "kmmmmmmkkkkkkk  ",
        "kmmmmmmmmmmmmk  ",
        "kmwwwwwwwwwwmk  ",
        "kmwggggggggwmk  ",
        "kmwkkkkkkkkkkkkk",
        "kmwklllllllllllk",
        "kmkyyyyyyyyyyyk ",
        "kmkyyyyyyyyyyyk ",
        "kmkyyyyyyyyyyyk ",
        "kkyyyyyyyyyyyk  ",
        "kkdddddddddddk  ",
        "kkkkkkkkkkkkkk  ",
        "                ",
    ])
    return c


# Save: a floppy disk: dark blue body with a notched corner, sliding metal
# shutter at the top and a white label at the bottom.
SAVE_PALETTE = [
    ('k', '#101828'),   # outline
    ('b', '#2F4A7A'),   # body
    ('h', '#5877AD'),   # body highlight
    ('n', '#1E3158'),   # body shadow
    ('s', '#C9CED6'),   # shutter
    ('t', '#EEF1F5'),   # shutter highlight
    ('d', '#4A505A'),   # shutter window
    ('w', '#FFFFFF'),   # label
    ('r', '#9FB2D0'),   # label ruling
]


def save_32(c):
    c.polygon([(2, 2), (27, 2), (29, 4), (29, 29), (2, 29)], 'b', 'k')
    c.line(3, 3, 3, 28, 'h')
    c.line(3, 3, 26, 3, 'h')
    c.line(28, 5, 28, 28, 'n')
    c.line(4, 28, 28, 28, 'n')
    # metal shutter with its window
    c.rect(9, 3, 23, 12, 's')
    c.frame(8, 2, 24, 13, 'k')
    c.line(9, 3, 23, 3, 't')
    c.line(9, 3, 9, 12, 't')
    c.rect(18, 5, 21, 10, 'd')
    # label
    c.rect(6, 17, 25, 28, 'w')
    c.frame(5, 16, 26, 29, 'k')
    for y in (20, 23, 26):
        c.line(8, y, 23, y, 'r')
    return c


def save_16():
    c = Canvas(16)
    c.grid([
        "kkkkkkkkkkkkkk  ",
        "khhksssssdsskbk ",
        "khbkstsssdsskbbk",
        "khbksssssdsskbbk",
        "khbkkkkkkkkkkbbk",
        "khbbbbbbbbbbbbbk",
        "khbbbbbbbbbbbbbk",
        "khbkkkkkkkkkkbbk",
        "khbkwwwwwwwwkbbk",
        "khbkwrrrrrrwkbbk",
        "khbkwwwwwwwwkbbk",
        "khbkwrrrrrrwkbbk",
        "khbkwwwwwwwwkbbk",
        "knnkwwwwwwwwknnk",
        "kkkkkkkkkkkkkkkk",
        "                ",
    ])
    return c


# Exit: a red octagonal stop sign with a white rim and the word STOP.
EXIT_PALETTE = [
    ('k', '#5A0000'),   # outline
    ('w', '#FFFFFF'),   # rim and letters
    ('r', '#D01818'),   # sign face
    ('d', '#A00E0E'),   # face shading
]

LETTERS = {
    'S': [".###", "#...", "#...", ".##.", "...#", "...#", "###."],
    'T': ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    'O': [".##.", "#..#", "#..#", "#..#", "#..#", "#..#", ".##."],
    'P': ["###.", "#..#", "#..#", "###.", "#...", "#...", "#..."],
}


def octagon(x0, y0, x1, y1, cut):
    return [(x0 + cut, y0), (x1 - cut, y0), (x1, y0 + cut), (x1, y1 - cut),
            (x1 - cut, y1), (x0 + cut, y1), (x0, y1 - cut), (x0, y0 + cut)]


def clip_below(pts, y_max):
    """The part of a polygon above the line y = y_max (Sutherland-Hodgman)."""
    out = []
    for (ax, ay), (bx, by) in _edges(pts):
        if ay <= y_max:
            out.append((ax, ay))
        if (ay <= y_max) != (by <= y_max):
            out.append((ax + (y_max - ay) * (bx - ax) / (by - ay), y_max))
    return out


def exit_32(c):
    c.polygon(octagon(0, 0, 31, 31, 9), 'k', 'k')
    c.polygon(octagon(1, 1, 30, 30, 9), 'w')
    # the face, with a little shade on its lower part (from row 23 down)
    c.polygon(octagon(3, 3, 28, 28, 8), 'd')
    c.polygon(clip_below(octagon(3, 3, 28, 28, 8), 22.5), 'r')
    x = 6
    for ch in "STOP":
        c.glyphs(x, 12, LETTERS[ch], 'w')
        x += len(LETTERS[ch][0]) + 1
    return c


def exit_16():
    c = Canvas(16)
    c.grid([
        "     kkkkkk     ",
        "    kwwwwwwk    ",
        "   kwrrrrrrwk   ",
        "  kwrrrrrrrrwk  ",
        " kwrrrrrrrrrrwk ",
        "kwrrrrrrrrrrrrwk",
        "kwrrrrrrrrrrrrwk",
        "kwrwwwwwwwwwwrwk",
        "kwrwwwwwwwwwwrwk",
        "kwrrrrrrrrrrrrwk",
        "kwrrrrrrrrrrrrwk",
        " kwddddddddddwk ",
        "  kwddddddddwk  ",
        "   kwddddddwk   ",
        "    kwwwwwwk    ",
        "     kkkkkk     ",
    ])
    return c


# Print: a grey rubbish bin with a lid and handle and vertical ribs.
PRINT_PALETTE = [
    ('k', '#202226'),   # outline
    ('g', '#9AA0A8'),   # body
    ('l', '#D4D8DD'),   # highlight
    ('d', '#5E646C'),   # rib shadow
    ('m', '#B8BDC3'),   # lid
]


def print_32(c):
    # handle and lid
    c.rect(12, 2, 19, 4, 'm')
    c.frame(12, 2, 19, 5, 'k')
    c.rect(14, 4, 17, 4, 'k')
    c.rect(4, 6, 27, 9, 'm')
    c.frame(4, 6, 27, 9, 'k')
    c.line(5, 7, 26, 7, 'l')
    # tapered body
    c.polygon([(6, 10), (25, 10), (23, 29), (8, 29)], 'g', 'k')
    c.line(7, 11, 24, 11, 'd')
    # ribs: a light and a dark line each
    for x in (11, 15, 19):
        c.line(x, 13, x, 27, 'l')
        c.line(x + 1, 13, x + 1, 27, 'd')
    return c


def print_16():
    c = Canvas(16)
    c.grid([
        "                ",
        "      kkkk      ",
        "      kmmk      ",
        " kkkkkkkkkkkkkk ",
        " kllllllllllllk ",
        " kmmmmmmmmmmmmk ",
        " kkkkkkkkkkkkkk ",
        "  kgdgldgldgdk  ",
        "  kgdgldgldgdk  ",
        "  kgdgldgldgdk  ",
        "  kgdgldgldgdk  ",
        "   kdgldgldgk   ",
        "   kdgldgldgk   ",
        "   kdgldgldgk   ",
        "   kkkkkkkkkk   ",
        "                ",
    ])
    return c


# The application: Velloran's own icon, a sheet of paper with a turned-down corner and a
# pair of angle brackets on it.
APP_PALETTE = [
    ('k', '#2A2E38'),   # outline
    ('w', '#FFFFFF'),   # paper
    ('p', '#E6E9EF'),   # paper shade
    ('f', '#B9C0CC'),   # turned-down corner
    ('b', '#1F6FD0'),   # left bracket
    ('o', '#E8731A'),   # right bracket
    ('r', '#C4CBD6'),   # text lines
]


def app_32(c):
    c.polygon([(4, 1), (20, 1), (27, 8), (27, 30), (4, 30)], 'w', 'k')
    c.line(26, 9, 26, 29, 'p')
    c.line(5, 29, 26, 29, 'p')
    c.polygon([(20, 1), (20, 8), (27, 8)], 'f', 'k')
    for y, x1 in ((5, 16), (26, 23)):
        c.line(7, y, x1, y, 'r')
    # "<" and ">", three pixels thick
    c.chevron(12, 6, 10, 22, 'b')
    c.chevron(19, 25, 10, 22, 'o')
    return c


def app_16():
    c = Canvas(16)
    c.grid([
        "kkkkkkkkkkk     ",
        "kwwwwwwwwwfk    ",
        "kwwwwwwwwwffk   ",
        "kwwwwwwwwwfffk  ",
        "kwwwwwwwwwkkkkk ",
        "kwwwwbbwoowwwwk ",
        "kwwwbbwwwoowwwk ",
        "kwwbbwwwwwoowwk ",
        "kwbbwwwwwwwoowk ",
        "kwwbbwwwwwoowwk ",
        "kwwwbbwwwoowwwk ",
        "kwwwwbbwoowwwwk ",
        "kwwwwwwwwwwwwwk ",
        "kpppppppppppppk ",
        "kkkkkkkkkkkkkkk ",
        "                ",
    ])
    return c


ICONS = [
    ('open', OPEN_PALETTE, open_32, open_16),
    ('save', SAVE_PALETTE, save_32, save_16),
    ('exit', EXIT_PALETTE, exit_32, exit_16),
    ('print', PRINT_PALETTE, print_32, print_16),
    ('app', APP_PALETTE, app_32, app_16),
]


def draw(pictures=PICTURES, theme=DATA_ICONS):
    """Writes the built-in pictures into pictures and the application icon
    for the icon theme into theme."""
    os.makedirs(pictures, exist_ok=True)
    for name, palette, big, small in ICONS:
        write_xpm(os.path.join(pictures, name + '_32.xpm'), big(Canvas(32)), palette)
        write_xpm(os.path.join(pictures, name + '_16.xpm'), small(), palette)
        write_png(os.path.join(pictures, name + '_64.png'), render(big(Shapes()), 64, palette))
    os.makedirs(theme, exist_ok=True)
    shapes = app_32(Shapes())
    for size in APP_SIZES:
        if size == 16:
            rows = canvas_rows(app_16(), APP_PALETTE)
        elif size == 32:
            rows = canvas_rows(app_32(Canvas(32)), APP_PALETTE)
        else:
            rows = render(shapes, size, APP_PALETTE)
        write_png(os.path.join(theme, 'app-%d.png' % size), rows)
    write_svg(os.path.join(theme, 'app.svg'), shapes, APP_PALETTE, 'Velloran')


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--pictures', default=PICTURES, help='folder of the built-in pictures (src/desktop/pictures)')
    parser.add_argument('--theme', default=DATA_ICONS, help='folder of the themed icon (data/icons)')
    options = parser.parse_args()
    draw(options.pictures, options.theme)


if __name__ == '__main__':
    main()
