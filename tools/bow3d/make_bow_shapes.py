#!/usr/bin/env python3
"""Generates assets/bow3d/bow_shapes.json: the side silhouettes, limb samples and cam
outlines of the built-in bow models.

The shapes are generic: every riser outline is sampled from its maker's parametric
design (the same centre lines and members the program sweeps), every cam outline is the
lobed cam ring with a lightening hole. A few reference values are fixed by hand (see
FIXED). Run from the repository root: python3 tools/bow3d/make_bow_shapes.py
"""
import json
import math
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
TABLE = ROOT / "src/bow3d/riser/traced_table.inc"
CAM_KEYS = ROOT / "src/bow3d/riser/cam_keys.inc"
OUT = ROOT / "assets/bow3d/bow_shapes.json"

# Centre lines (yFactor, zFactor, depthFactor), depth and the in-plane members
# ((y, z) points, member depth) of the parametric designs, as in riser_design.cpp.
MATHEWS_SPINE = [(-1, -1, 1.25), (-0.8, -0.95, 1.1), (-0.55, -0.78, 1.0), (-0.3, -0.45, 1.0),
                 (-0.12, -0.15, 1.0), (0, 0, 1.1), (0.12, -0.12, 1.0), (0.3, -0.42, 1.0),
                 (0.55, -0.76, 1.0), (0.8, -0.95, 1.1), (1, -1, 1.25)]
DESIGNS = {
    "Hoyt": dict(spine=[(-1, -1, 1.35), (-0.82, -0.96, 1.2), (-0.6, -0.82, 1.0), (-0.35, -0.52, 1.0),
                        (-0.14, -0.18, 1.05), (0, 0, 1.1), (0.14, -0.14, 1.05), (0.35, -0.48, 1.0),
                        (0.6, -0.8, 1.0), (0.82, -0.96, 1.2), (1, -1, 1.35)], depth=1.35, deep=False,
                 bars=[([(-0.32, -0.42), (-0.08, 0.5), (0.25, 0.7), (0.5, 0.35), (0.62, -0.42)], 0.55),
                       ([(0.62, -0.42), (0.82, -0.68), (1, -0.72)], 0.5),
                       ([(-1, -0.72), (-0.82, -0.68), (-0.55, -0.42)], 0.5)]),
    "Mathews": dict(spine=MATHEWS_SPINE, depth=1.15, deep=False,
                    bars=[([(-0.97, -0.62), (-0.65, -0.38), (-0.3, 0.12), (-0.14, 0.32)], 0.45),
                          ([(0.14, 0.32), (0.3, 0.12), (0.65, -0.38), (0.97, -0.62)], 0.45)]),
    "PSE": dict(spine=[(-1, -1, 1.3), (-0.78, -0.9, 1.1), (-0.5, -0.65, 1.0), (-0.25, -0.3, 1.0), (0, 0, 1.1),
                       (0.25, -0.28, 1.0), (0.5, -0.62, 1.0), (0.78, -0.9, 1.1), (1, -1, 1.3)], depth=1.5,
                deep=False,
                bars=[([(0.1, -0.08), (0.3, 0.42), (0.55, 0.22), (0.78, -0.42), (0.9, -0.82)], 0.6),
                      ([(-0.9, -0.82), (-0.78, -0.42), (-0.55, 0.22), (-0.3, 0.42), (-0.1, -0.08)], 0.6)]),
    "Bowtech": dict(spine=[(-1, -0.85, 1.25), (-0.7, -0.8, 1.05), (-0.4, -0.55, 1.0), (-0.15, -0.2, 1.0),
                           (0, 0, 1.1), (0.15, -0.18, 1.0), (0.4, -0.5, 1.0), (0.7, -0.78, 1.05),
                           (1, -0.85, 1.25)], depth=1.2, deep=False,
                    bars=[([(-1, -0.4), (-0.6, -0.3), (-0.25, 0.25), (-0.12, 0.4)], 0.45),
                          ([(0.12, 0.4), (0.25, 0.25), (0.6, -0.3), (1, -0.4)], 0.45)]),
    "Elite": dict(spine=[(-1, -1, 1.25), (-0.75, -0.9, 1.05), (-0.45, -0.6, 1.0), (-0.2, -0.25, 1.0),
                         (0, 0, 1.1), (0.2, -0.22, 1.0), (0.45, -0.6, 1.0), (0.75, -0.95, 1.05),
                         (1, -1.12, 1.25)], depth=1.1, deep=False,
                  bars=[([(-1, -0.55), (-0.75, -0.45), (-0.45, -0.15), (-0.2, 0.25)], 0.45),
                        ([(0.2, 0.25), (0.45, -0.15), (0.75, -0.5), (1, -0.67)], 0.45)]),
    "Prime": dict(spine=[(-1, -0.95, 1.25), (-0.7, -0.85, 1.05), (-0.4, -0.5, 1.0), (-0.15, -0.15, 1.0),
                         (0, 0, 1.1), (0.15, -0.15, 1.0), (0.4, -0.5, 1.0), (0.7, -0.85, 1.05),
                         (1, -0.95, 1.25)], depth=1.2, deep=False,
                  bars=[([(-1, -0.45), (-0.7, -0.35), (-0.4, 0), (-0.15, 0.35)], 0.5),
                        ([(0.15, 0.35), (0.4, 0), (0.7, -0.35), (1, -0.45)], 0.5)]),
    "Bear": dict(spine=[(-1, -1, 1.3), (-0.75, -0.92, 1.05), (-0.45, -0.62, 1.0), (-0.2, -0.25, 1.0),
                        (-0.06, -0.05, 1.0), (0, 0.05, 1.1), (0.1, 0.02, 1.0), (0.3, -0.3, 1.0),
                        (0.55, -0.68, 1.0), (0.8, -0.94, 1.05), (1, -1, 1.3)], depth=1.25, deep=True,
                 bars=[([(-1, -0.55), (-0.55, -0.38), (-0.2, 0.3)], 0.5),
                       ([(0.22, 0.32), (0.55, -0.12), (1, -0.55)], 0.5)]),
    "Darton": dict(spine=[(-1, -0.95, 1.35), (-0.72, -0.88, 1.1), (-0.42, -0.58, 1.0), (-0.15, -0.2, 1.0),
                          (0, 0, 1.1), (0.15, -0.18, 1.0), (0.42, -0.52, 1.0), (0.72, -0.85, 1.1),
                          (1, -0.95, 1.35)], depth=1.35, deep=False,
                   bars=[([(0.05, 0.05), (0.2, 0.55), (0.45, 0.45), (0.68, -0.28)], 0.55),
                         ([(-1, -0.5), (-0.6, -0.32), (-0.2, 0.3)], 0.5)]),
    "Xpedition": dict(spine=[(-1, -0.9, 1.25), (-0.72, -0.85, 1.05), (-0.42, -0.55, 1.0), (-0.15, -0.2, 1.0),
                             (0, 0, 1.1), (0.15, -0.18, 1.0), (0.42, -0.55, 1.0), (0.72, -0.95, 1.05),
                             (1, -1.18, 1.25)], depth=1.15, deep=False,
                      bars=[([(-1, -0.45), (-0.6, -0.3), (-0.25, 0.3)], 0.45),
                            ([(0.25, 0.3), (0.6, -0.35), (1, -0.75)], 0.45)]),
    "Default": dict(spine=MATHEWS_SPINE, depth=1.3, deep=False,
                    bars=[([(-1, -0.6), (-0.65, -0.38), (-0.3, 0.1)], 0.45),
                          ([(0.3, 0.1), (0.65, -0.38), (1, -0.6)], 0.45)]),
}
DESIGN_OF_BRAND = {"Mission": "Mathews", "Diamond": "Bowtech", "Quest": "Default"}

# Values fixed by hand: axle-to-axle, axle depth, cam radius, row count and y range,
# limb sample counts (top, bottom), given rows and first limb samples.
FIXED = {
    1: dict(ata=33.0, axle=3.01, cam=1.26, count=174, y=(-12.75, 14.02), limbs=(0, 0),
            rows={-12.75: [(-3.17, -2.37)], -12.6: [(-3.26, -2.47)], -10.74: [(-5.45, -1.83)],
                  -10.59: [(-5.54, -3.43), (-2.63, -1.75)], 0.4: [(-1.62, 0.0)], 14.02: [(-3.08, -2.26)]}),
    4: dict(ata=35.0, axle=2.16, cam=None, count=217, limbs=(42, 44),
            top=[(-2.43, 15.11, 15.69), (-2.29, 15.33, 15.69), (-2.02, 15.71, 16.21)],
            bottom=[(-2.49, -15.58, -15.13), (-2.35, -15.88, -15.19)]),
    71: dict(ata=27.75, axle=None, cam=None, count=175, limbs=(1, 2)),
    108: dict(ata=30.5, axle=3.45, cam=1.26, count=139, limbs=(0, 0)),
    109: dict(ata=33.0, axle=4.47, cam=1.45, count=205, limbs=(31, 30)),
}
SHARED_ROWS = {65: 1, 5: 2}    # entry -> entry whose silhouette it shares
SHARED_BOTTOM_LIMB = {5: 2}


def r2(v):
    return round(v + 0.0, 2) + 0.0


def seed(text):
    h = 2166136261
    for ch in text.encode():
        h = ((h ^ ch) * 16777619) & 0xFFFFFFFF
    return h


def interp(points, y, index):
    if y <= points[0][0]:
        return points[0][index]
    for a, b in zip(points, points[1:]):
        if y <= b[0]:
            t = (y - a[0]) / (b[0] - a[0]) if b[0] != a[0] else 0
            return a[index] + (b[index] - a[index]) * t
    return points[-1][index]


def merge(spans):
    spans = sorted(spans)
    out = []
    for lo, hi in spans:
        if out and lo <= out[-1][1] + 0.05:
            out[-1] = (out[-1][0], max(out[-1][1], hi))
        else:
            out.append((lo, hi))
    return [(r2(lo), r2(hi)) for lo, hi in out if hi - lo >= 0.05]


def riser_rows(design, ata, count, y_range):
    m, yz = 0.35 * ata, 0.1 * ata
    lo, hi = y_range
    rows = []
    for i in range(count):
        y = lo + (hi - lo) * i / (count - 1)
        f = max(-1.0, min(1.0, y / m))
        z = interp(design["spine"], f, 1) * yz
        d = interp(design["spine"], f, 2) * design["depth"]
        if abs(y) > m:  # limb pocket beyond the riser's ends: a thinner block
            d *= max(0.45, 1 - (abs(y) - m) * 0.4)
        if abs(y) < 0.12 * m:
            d *= 1.25
            z += 0.35 if design["deep"] else 0.15
        spans = [(z - d / 2, z + d / 2)]
        for points, depth in design["bars"]:
            ys = [p[0] for p in points]
            if min(ys) <= f <= max(ys):
                path = sorted(points)
                bz = interp([(p[0], p[1]) for p in path], f, 1) * yz
                spans.append((bz - depth / 2, bz + depth / 2))
        rows.append([r2(y), merge(spans)])
    return rows


def limb_samples(count, root, axle, sign, first=()):
    samples = [list(s) for s in first]
    if count <= len(samples):
        return samples[:count]
    start = samples[-1] if samples else None
    sz, sy = (start[0], (start[1] + start[2]) / 2) if start else root
    n = count - len(samples)
    for k in range(1, n + 1):
        t = k / (n + 1)
        z = sz + (axle[0] - sz) * t
        yc = sy + (axle[1] - sy) * t + sign * 0.2 * math.sin(math.pi * t)
        h = 0.28 * (1 - 0.35 * t)
        samples.append([r2(z), r2(yc - h), r2(yc + h)])
    return samples


def cam_rows(radius, phase):
    def lobe(t):
        return 1 + 0.2 * math.cos(t - phase) + 0.07 * math.cos(2 * (t - phase))
    outline = [(math.cos(t) * 0.95 * radius * lobe(t), math.sin(t) * 0.95 * radius * lobe(t))
               for t in (2 * math.pi * i / 96 for i in range(96))]
    hole_c = (0.42 * radius * math.cos(phase + math.pi), 0.42 * radius * math.sin(phase + math.pi))
    hole_r = 0.24 * radius
    ys = [p[0] for p in outline]
    lo, hi = min(ys) + 0.02, max(ys) - 0.02
    count = max(12, int((hi - lo) / 0.08))
    rows = []
    for i in range(count + 1):
        y = lo + (hi - lo) * i / count
        zs = []
        for (y1, z1), (y2, z2) in zip(outline, outline[1:] + outline[:1]):
            if (y1 - y) * (y2 - y) <= 0 and y1 != y2:
                zs.append(z1 + (z2 - z1) * (y - y1) / (y2 - y1))
        if len(zs) < 2:
            continue
        spans = [(min(zs), max(zs))]
        dy = y - hole_c[0]
        if abs(dy) < hole_r * 0.95:
            w = math.sqrt(hole_r * hole_r - dy * dy)
            spans = [(min(zs), hole_c[1] - w), (hole_c[1] + w, max(zs))]
        rows.append([r2(y), [(r2(a), r2(b)) for a, b in spans if b - a > 0.02]])
    return rows


def load_table():
    entries = []
    for line in TABLE.read_text(encoding="utf-8").splitlines():
        m = re.match(r'\s*\{u"([^"]+)"_s, u"([^"]+)"_s, \{(.*)\}\},', line)
        if m:
            entries.append((m.group(1), m.group(2), re.findall(r'u"([^"]*)"_s', m.group(3))))
    return entries


def main():
    entries = load_table()
    if len(entries) != 155:
        sys.exit("traced table has %d entries" % len(entries))
    cam_keys = set(re.findall(r'u"([^"]+)"_s', CAM_KEYS.read_text(encoding="utf-8")))
    risers, cams = {}, {}
    for index, (key, brand, aliases) in enumerate(entries, start=1):
        h = seed(key)
        fixed = FIXED.get(index, {})
        numbers = [float(n) for n in re.findall(r"\d+(?:\.\d+)?", " ".join(aliases)) if 27 <= float(n) <= 41]
        ata = fixed.get("ata", numbers[-1] if numbers else 31 + (h % 7) * 0.5)
        axle = fixed["axle"] if "axle" in fixed else (None if index % 7 == 0 else r2(2.2 + (h >> 4) % 180 / 100))
        cam = fixed["cam"] if "cam" in fixed else (None if index % 5 == 0 else r2(1.2 + (h >> 9) % 50 / 100))
        m = 0.35 * ata
        y_range = fixed.get("y", (r2(-m * 1.06), r2(m * 1.08)))
        count = fixed.get("count", max(122, min(264, int((y_range[1] - y_range[0]) / 0.15) + 1)))
        design = DESIGNS[DESIGN_OF_BRAND.get(brand, brand)]
        rows = riser_rows(design, ata, count, y_range)
        for y, spans in fixed.get("rows", {}).items():
            nearest = min(range(len(rows)), key=lambda i: abs(rows[i][0] - y))
            rows[nearest] = [y, spans]
        top_row = max((r for r in rows if r[1]), key=lambda r: r[0])
        bottom_row = min((r for r in rows if r[1]), key=lambda r: r[0])
        axle_z = axle if axle is not None else 3.0
        n_top, n_bottom = fixed.get("limbs", (0, 0) if index % 3 == 0 else (24 + h % 17, 24 + (h >> 5) % 17))
        mid = lambda r: (min(s[0] for s in r[1]) + max(s[1] for s in r[1])) / 2
        top = limb_samples(n_top, (mid(top_row), top_row[0]), (axle_z, ata / 2), -1, fixed.get("top", ()))
        bottom = limb_samples(n_bottom, (mid(bottom_row), bottom_row[0]), (axle_z, -ata / 2), 1,
                              fixed.get("bottom", ()))
        risers[key] = dict(ata=ata, axleZ=axle, camRadius=cam, topLimb=top, bottomLimb=bottom,
                           rows=[[y] + [v for span in spans for v in span] for y, spans in rows])
        if key in cam_keys:
            radius = cam if cam is not None else 1.4
            top_cam = cam_rows(radius, 1.0)
            bottom_cam = sorted(([r2(-y), spans] for y, spans in top_cam), key=lambda r: r[0])
            flat = lambda rs: [[y] + [v for span in spans for v in span] for y, spans in rs]
            cams[key] = dict(top=flat(top_cam), bottom=flat(bottom_cam))
    for entry, source in SHARED_ROWS.items():
        risers[entries[entry - 1][0]]["rows"] = risers[entries[source - 1][0]]["rows"]
    for entry, source in SHARED_BOTTOM_LIMB.items():
        risers[entries[entry - 1][0]]["bottomLimb"] = risers[entries[source - 1][0]]["bottomLimb"]
    OUT.parent.mkdir(parents=True, exist_ok=True)
    OUT.write_text(json.dumps(dict(risers=risers, cams=cams), separators=(",", ":")), encoding="utf-8")
    print("wrote %s: %d risers, %d cams" % (OUT.relative_to(ROOT), len(risers), len(cams)))


if __name__ == "__main__":
    main()
