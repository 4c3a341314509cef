#!/usr/bin/env python3
"""Draws the toolbar pictures of the main window as 24 x 24 XPM files.

Usage: gen_toolbar_icons.py OUTPUT_FOLDER

Every picture is made of a few simple shapes on a transparent background;
Qt reads XPM without any plug-in. The files are committed together with this
script under resources/toolbar/.
"""
import math
import os
import sys

N = 24
PALETTE = {
    '.': 'None', 'k': '#202020', 'w': '#FFFFFF', 'r': '#D03030', 'g': '#30A040',
    'b': '#2F6FD0', 'y': '#E8B820', 'o': '#E07820', 'p': '#8A4FC8', 'c': '#28A8B8',
    's': '#8090A0', 'l': '#C8D4E0', 'd': '#505860',
}


class Pic:
    def __init__(self):
        self.px = [['.'] * N for _ in range(N)]

    def dot(self, x, y, c):
        if 0 <= x < N and 0 <= y < N:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, fill=None, edge=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                border = x in (x0, x1) or y in (y0, y1)
                if border and edge:
                    self.dot(x, y, edge)
                elif fill:
                    self.dot(x, y, fill)

    def line(self, x0, y0, x1, y1, c, w=1):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            x = round(x0 + (x1 - x0) * i / n)
            y = round(y0 + (y1 - y0) * i / n)
            for dx in range(w):
                for dy in range(w):
                    self.dot(x + dx, y + dy, c)

    def circle(self, cx, cy, r, fill=None, edge=None):
        for y in range(N):
            for x in range(N):
                d = math.hypot(x - cx, y - cy)
                if edge and r - 1.0 <= d <= r:
                    self.dot(x, y, edge)
                elif fill and d < r - 0.5:
                    self.dot(x, y, fill)

    def tri(self, pts, c):
        (ax, ay), (bx, by), (cx, cy) = pts
        for y in range(N):
            for x in range(N):
                def side(px, py, qx, qy):
                    return (x - qx) * (py - qy) - (px - qx) * (y - qy)
                d1 = side(ax, ay, bx, by)
                d2 = side(bx, by, cx, cy)
                d3 = side(cx, cy, ax, ay)
                neg = d1 < 0 or d2 < 0 or d3 < 0
                pos = d1 > 0 or d2 > 0 or d3 > 0
                if not (neg and pos):
                    self.dot(x, y, c)

    def xpm(self, name):
        used = sorted({c for row in self.px for c in row})
        lines = ['/* XPM */', 'static const char *%s[] = {' % name,
                 '"%d %d %d 1",' % (N, N, len(used))]
        lines += ['"%s c %s",' % (c, PALETTE[c]) for c in used]
        lines += ['"%s",' % ''.join(row) for row in self.px]
        lines[-1] = lines[-1][:-1]
        lines.append('};')
        return '\n'.join(lines) + '\n'


def page(p, fold=True):
    p.rect(5, 2, 18, 21, 'w', 'd')
    if fold:
        p.tri([(14, 2), (18, 2), (18, 6)], 'l')


def arrow(p, d, c='b'):
    if d == 'up':
        p.tri([(12, 3), (4, 12), (20, 12)], c); p.rect(9, 12, 15, 20, c)
    elif d == 'dn':
        p.tri([(12, 21), (4, 12), (20, 12)], c); p.rect(9, 3, 15, 12, c)
    elif d == 'lf':
        p.tri([(3, 12), (12, 4), (12, 20)], c); p.rect(12, 9, 20, 15, c)
    else:
        p.tri([(21, 12), (12, 4), (12, 20)], c); p.rect(3, 9, 12, 15, c)


def icons():
    out = {}

    def make(key):
        p = Pic(); out[key] = p; return p

    p = make('New'); page(p); p.line(8, 8, 15, 8, 's'); p.line(8, 11, 15, 11, 's'); p.line(8, 14, 13, 14, 's')
    p = make('Open'); p.rect(2, 7, 21, 20, 'y', 'o'); p.rect(2, 5, 9, 7, 'y', 'o'); p.line(3, 10, 20, 10, 'o')
    p = make('Save'); p.rect(3, 3, 20, 20, 'b', 'k'); p.rect(7, 3, 16, 9, 'w', 'k'); p.rect(6, 13, 17, 20, 'l', 'k')
    p = make('copy'); p.rect(3, 3, 14, 16, 'w', 'd'); p.rect(9, 8, 20, 21, 'w', 'd')
    p = make('pjm'); p.rect(2, 4, 21, 19, 'k', 'd'); p.rect(4, 6, 19, 17, 'p', None); p.tri([(9, 8), (9, 15), (15, 11)], 'w')
    p = make('zm'); p.rect(2, 5, 21, 18, 'k', 'd')
    for x in (5, 11, 17):
        p.line(x, 8, x + 3, 8, 'r', 1); p.line(x + 1, 8, x + 1, 15, 'r', 2)
    p = make('wb'); page(p); p.line(7, 7, 16, 7, 'b', 2); p.line(7, 11, 16, 11, 'k'); p.line(7, 14, 16, 14, 'k'); p.line(7, 17, 13, 17, 'k')
    p = make('bg'); p.rect(2, 3, 21, 20, 'w', 'd')
    for x in (8, 15):
        p.line(x, 3, x, 20, 'd')
    for y in (8, 14):
        p.line(2, y, 21, y, 'd')
    p.rect(3, 4, 20, 7, 'l', None)
    p = make('tp'); p.rect(2, 4, 21, 19, 'c', 'd'); p.circle(16, 9, 3, 'y'); p.tri([(3, 19), (10, 9), (16, 19)], 'g')
    p = make('ani'); p.rect(2, 4, 21, 19, 'k', 'd')
    for y in (5, 17):
        for x in range(4, 21, 4):
            p.rect(x, y, x + 1, y + 1, 'w')
    p.tri([(9, 8), (9, 15), (15, 11)], 'o')
    p = make('bp'); p.circle(12, 12, 10, 'w', 'k'); p.line(12, 12, 12, 5, 'k', 2); p.line(12, 12, 17, 14, 'r', 1)
    for a in range(12):
        x = 12 + 8 * math.cos(a * math.pi / 6); y = 12 + 8 * math.sin(a * math.pi / 6)
        p.dot(round(x), round(y), 'd')
    p = make('time'); p.rect(1, 6, 22, 17, 'k', 'd')
    for x0 in (3, 8, 14, 19):
        p.rect(x0, 8, x0 + 2, 15, None, 'g')
    p.dot(12, 10, 'g'); p.dot(12, 13, 'g')
    p = make('djs'); p.circle(12, 13, 9, 'w', 'k'); p.rect(10, 1, 14, 3, 'k'); p.line(12, 13, 12, 7, 'r', 2); p.line(12, 13, 16, 13, 'k')
    p = make('nl'); p.rect(3, 4, 20, 21, 'w', 'd'); p.rect(3, 4, 20, 8, 'r', 'r'); p.rect(7, 2, 8, 5, 'd'); p.rect(15, 2, 16, 5, 'd')
    p.circle(12, 15, 4, 'y'); p.circle(14, 14, 3, 'w')
    p = make('sc'); p.line(4, 4, 19, 19, 'r', 3); p.line(19, 4, 4, 19, 'r', 3)
    p = make('jzsj'); p.circle(12, 12, 10, 'l', 'b'); p.line(12, 12, 12, 5, 'b', 2); p.line(12, 12, 17, 12, 'b', 2)
    p = make('ld'); p.circle(12, 12, 5, 'y', 'o')
    for a in range(8):
        x = 12 + 9 * math.cos(a * math.pi / 4); y = 12 + 9 * math.sin(a * math.pi / 4)
        p.line(round(12 + 6.5 * math.cos(a * math.pi / 4)), round(12 + 6.5 * math.sin(a * math.pi / 4)), round(x), round(y), 'o')
    p = make('kj'); p.circle(12, 13, 9, None, 'g'); p.circle(12, 13, 8, None, 'g'); p.rect(10, 1, 13, 13, 'w'); p.rect(11, 2, 12, 12, 'g')
    p = make('gj'); p.circle(12, 13, 9, None, 'r'); p.circle(12, 13, 8, None, 'r'); p.rect(10, 1, 13, 13, 'w'); p.rect(11, 2, 12, 12, 'r')
    p = make('tbset'); p.circle(12, 12, 9, 's', 'd'); p.circle(12, 12, 4, 'w', 'd')
    for a in range(8):
        x = 12 + 10 * math.cos(a * math.pi / 4); y = 12 + 10 * math.sin(a * math.pi / 4)
        p.rect(round(x) - 1, round(y) - 1, round(x) + 1, round(y) + 1, 's')
    p = make('sent'); p.tri([(2, 11), (22, 3), (13, 21)], 'b'); p.line(22, 3, 10, 13, 'w'); p.tri([(10, 13), (13, 21), (11, 14)], 'c')
    p = make('pre'); p.circle(12, 12, 10, 'g', 'd'); p.tri([(9, 6), (9, 18), (18, 12)], 'w')
    p = make('stop'); p.circle(12, 12, 10, 'r', 'd'); p.rect(8, 8, 16, 16, 'w')
    for d in ('up', 'dn', 'lf', 'rt'):
        arrow(make(d), d)
    p = make('link'); p.rect(3, 6, 20, 20, 'r', 'k'); p.rect(3, 6, 20, 10, 'o', 'k'); p.circle(12, 12, 3, 'y')
    return out


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for key, pic in icons().items():
        with open(os.path.join(folder, key + '.xpm'), 'w') as f:
            f.write(pic.xpm('zx_' + key.lower()))


if __name__ == '__main__':
    main()
