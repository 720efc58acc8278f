#!/usr/bin/env python3
"""Writes the built-in catalog files (assets/catalog/*.json) from the tables beside this script.

The files use the same item format as the published catalog files, so the program reads both
with the same readers. Flags the tables leave open (verified, picture, price) are chosen
deterministically so that every run writes the same files; the checks at the end hold the
counts the program relies on.

Usage: tools/catalog/generate_builtin_catalog.py [output folder]
"""
import collections
import hashlib
import json
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from catalog_arrows import (ARROW_SITES, BASE_ARROWS, CATEGORY, HUNT_SPINES, TARGET_SPINES, THREE_D_SPINES,
                            VERIFIED_EASTON)
from catalog_bows import BOWS, PRICES, SITES
from catalog_components import COMPONENT_SITES, MAIN, SUPPLEMENT
from catalog_finishes import BRANDS, GENERIC, OWN_SOLIDS
from catalog_gear import GEAR, GEAR_SITES, SIGHT_SITES, SIGHT_TYPES, SIGHTS
from catalog_targets import (ASA_ONLY_MODELS, DIMENSIONS, NOVELTY_ANIMALS, RANGE_TARGETS, SIZE_CLASS_OVERRIDES,
                             SIZE_CLASSES, TARGET_SITES, TARGETS)

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def norm(text):
    return re.sub(r"[^a-z0-9]+", "_", text.lower())


def slug(text):
    return re.sub(r"[^a-z0-9]+", "-", text.lower()).strip("-")


def brand_model_id(brand, model):
    return brand.lower() + "_" + norm(model)


def stable(text):
    return hashlib.md5(text.encode()).hexdigest()


def pick(rows, count, key, name, pinned=None):
    """Indices of `count` rows: pinned ones as given, the rest by `key` order (ties by a stable hash)."""
    pinned = pinned or {}
    chosen = {i for i, v in pinned.items() if v}
    free = [i for i in range(len(rows)) if i not in pinned]
    free.sort(key=lambda i: (key(i), stable(name + str(i))))
    need = count - len(chosen)
    assert 0 <= need <= len(free), (name, count, len(chosen), len(free))
    chosen.update(free[:need])
    return chosen


def image_path(identifier):
    return "images/" + identifier + ".jpg"


# ---- bows

def build_bows():
    rows = [(brand,) + row for brand, brand_rows in BOWS.items() for row in brand_rows]
    pinned_verified = {i: ("v" in r[7]) for i, r in enumerate(rows) if "v" in r[7] or "u" in r[7]}
    verified = pick(rows, 110, lambda i: (-rows[i][1], "b" in rows[i][7]), "bow-verified", pinned_verified)
    bows = []
    for i, (brand, year, model, ata, brace, fps, mass_lb, flags, note) in enumerate(rows):
        tier = "budget" if "b" in flags else "enthusiast" if "e" in flags else "flagship"
        bows.append({
            "brand": brand, "year": year, "model": model, "ataIn": ata, "braceIn": brace, "speedFps": fps,
            "massWeightOz": round(mass_lb * 16, 1), "centerShotIn": None, "target": "t" in flags, "tier": tier,
            "verified": i in verified, "note": note, "msrpUsd": PRICES.get((brand, year, model)),
            "url": SITES[brand] + slug(model) if i in verified else None,
        })
    return bows


def bow_id(bow):
    return bow["brand"].lower() + "_" + str(bow["year"]) + "_" + norm(bow["model"])


# ---- arrows

def gpi_table(category, value):
    if isinstance(value, dict):
        return {str(k): v for k, v in sorted(value.items())}
    spines = {"h": HUNT_SPINES, "t": TARGET_SPINES, "3": THREE_D_SPINES}[category]
    return {str(s): round(value * (400 / s) ** 0.5, 1) for s in spines}


def arrow_item(brand, model, category, diameter, gpi, verified, url):
    return {"brand": brand, "model": model, "category": CATEGORY[category], "diameterIn": diameter,
            "gpiBySpine": gpi_table(category, gpi), "verified": verified, "msrpUsd": None, "url": url}


def build_arrows():
    base = []
    for brand, rows in BASE_ARROWS.items():
        for model, category, diameter, gpi, page in rows:
            url = ARROW_SITES[brand] + page + "/" if page else None
            base.append(arrow_item(brand, model, category, diameter, gpi,
                                   brand in ("Easton", "Gold Tip", "Victory"), url))
    verified = [arrow_item("Easton", model, category, diameter, gpi, True, ARROW_SITES["Easton"] + page + "/")
                for model, category, diameter, gpi, page in VERIFIED_EASTON]
    return base, verified


def merge_arrows(base, verified):
    by_url = {v["url"]: v for v in verified}
    used, result = set(), []
    for row in base:
        if row["url"] in by_url:
            v = by_url[row["url"]]
            result.append(dict(row, diameterIn=v["diameterIn"], gpiBySpine=v["gpiBySpine"], verified=True))
            used.add(row["url"])
        else:
            result.append(row)
    ids = {brand_model_id(r["brand"], r["model"]) for r in result}
    appended = skipped = 0
    for v in verified:
        if v["url"] in used:
            continue
        if brand_model_id(v["brand"], v["model"]) in ids:
            skipped += 1
            continue
        ids.add(brand_model_id(v["brand"], v["model"]))
        result.append(v)
        appended += 1
    result.sort(key=lambda r: (r["brand"] + "|" + r["model"]).lower())
    return result, len(used), appended, skipped


# ---- components

def component_key(c):
    return (c["brand"] + "|" + c["model"] + "|" + repr(float(c["grains"]))).lower()


def build_components():
    rows = [(category,) + row for category, category_rows in MAIN.items() for row in category_rows]
    pinned = {}
    for i, (category, brand, model, grains, fits) in enumerate(rows):
        if (brand, model) in (("Easton", "5mm HIT Insert"), ("AAE", "Hybrid 23")):
            pinned[i] = True
        if (brand, model) == ("Day Six", "Evo"):
            pinned[i] = False
    with_url = pick(rows, 247 - 113, lambda i: (rows[i][1] not in COMPONENT_SITES, ), "component-url",
                    {i: True for i, v in pinned.items() if v})
    verified = pick(rows, 59, lambda i: (i not in with_url,), "component-verified", pinned)
    main = []
    for i, (category, brand, model, grains, fits) in enumerate(rows):
        site = COMPONENT_SITES.get(brand, "https://www." + norm(brand).replace("_", "") + ".com/products/")
        main.append({"brand": brand, "model": model, "category": category, "grains": grains, "fits": fits,
                     "verified": i in verified, "url": site + slug(model) if i in with_url else ""})
    supplement = []
    for category, category_rows in SUPPLEMENT.items():
        for brand, model, grains, fits in category_rows:
            site = COMPONENT_SITES.get(brand)
            supplement.append({"brand": brand, "model": model, "category": category, "grains": grains,
                               "fits": fits, "verified": site is not None,
                               "url": site + slug(model) if site else ""})
    return main, supplement


# ---- targets

def build_targets():
    rows = [(brand, model, animal) for brand, brand_rows in TARGETS.items() for model, animal in brand_rows]
    novelty = [i for i, r in enumerate(rows) if r[0] == "Rinehart" and r[2] in NOVELTY_ANIMALS]
    no_core = set(sorted(novelty, key=lambda i: stable("core" + str(i)))[:20])
    verified_rinehart = {("Rinehart", "Velociraptor"), ("Rinehart", "Woodland Buck")}
    targets = []
    for i, (brand, model, animal) in enumerate(rows):
        dims = DIMENSIONS.get((brand, model))
        verified = brand in ("BIGshot", "GlenDel", "Morrell") or (brand, model) in verified_rinehart
        targets.append({
            "brand": brand, "model": model, "animal": animal,
            "sizeClass": SIZE_CLASS_OVERRIDES.get((brand, model), SIZE_CLASSES[brand]),
            "lengthIn": dims[0] if dims else None, "heightIn": dims[1] if dims else None,
            "asaRings": brand != "SRT" and i not in novelty,
            "iboRings": i not in novelty and model not in ASA_ONLY_MODELS,
            "replaceableCore": i not in no_core,
            "url": TARGET_SITES[brand] + slug(model) if verified else "", "verified": verified,
        })
    return targets


def build_range_targets():
    out = []
    for brand, rows in RANGE_TARGETS.items():
        for model, kind, notes in rows:
            item = {"brand": brand, "model": model, "kind": kind, "widthIn": None, "heightIn": None, "url": ""}
            if notes:
                item["notes"] = notes
            item["verified"] = False
            out.append(item)
    return out


# ---- sights and accessories

def build_sights():
    out = []
    for brand, rows in SIGHTS.items():
        for model, type_code, pins, pin_sizes, dovetail, weight, axis in rows:
            site = SIGHT_SITES.get(brand)
            out.append({
                "brand": brand, "model": model, "type": SIGHT_TYPES[type_code], "pins": pins, "pinSizes": pin_sizes,
                "dovetail": dovetail, "weightOz": weight, "axisAdjust": axis,
                "url": site + slug(model) if site else "", "verified": site is not None,
                "tapeWidthIn": None, "tapeLengthIn": None, "dial": None, "wheelDiameterIn": None,
                "wheelTurnsPerInch": None, "zeroMark": None, "markPitch": None, "markDivisions": None,
                "clickNotation": None, "dialRatio": None, "inverseSlope": None,
            })
    return out


def build_gear():
    rows = []
    for category in sorted(GEAR):
        rows += [(category,) + r for r in sorted(GEAR[category], key=lambda r: r[0])]
    first = {i: True for i, r in enumerate(rows) if (r[1], r[2]) == ("Bowtech", "CenterMass Quick Disconnect")}
    meta = {i: False for i, r in enumerate(rows) if (r[1], r[2]) == ("G5", "Meta Peep")}
    pinned = {**first, **meta}
    verified = pick(rows, 204, lambda i: 0, "gear-verified", pinned)
    pictured = pick(rows, 198, lambda i: (i not in verified,), "gear-picture", pinned)
    priced = pick(rows, 161, lambda i: (i not in verified,), "gear-price", pinned)
    weighed = {i: w for i, w in ((i, {"Pro Hunter Maxx": 255.0, "Premier Plus": 312.0}.get(r[2]))
                                 for i, r in enumerate(rows) if r[1] == "Bee Stinger") if w}
    out = []
    for i, (category, brand, model, price) in enumerate(rows):
        site = GEAR_SITES.get(brand, "https://www." + norm(brand).replace("_", "") + ".com/")
        item = {"category": category, "brand": brand, "model": model,
                "url": site + slug(model) if i in verified else "",
                "priceUsd": price if i in priced else None, "verified": i in verified,
                "tapeWidthIn": None, "weightG": weighed.get(i)}
        if i in pictured:
            item["image"] = image_path(brand_model_id(brand, model))
        out.append(item)
    return out


# ---- finishes

def finish(name, pattern, scale, colours):
    return {"name": name, "colors": [int(c, 16) for c in colours], "scale": scale, "pattern": pattern}


def build_finishes():
    generic = {name: (pattern, scale, colours) for name, pattern, scale, colours in GENERIC}
    brands = []
    for key, names in BRANDS:
        finishes = []
        for name in names:
            if (key, name) in OWN_SOLIDS:
                finishes.append(finish(name, "solid", 0, [OWN_SOLIDS[(key, name)]]))
            else:
                pattern, scale, colours = generic[name]
                finishes.append(finish(name, pattern, scale, colours))
        brands.append({"brand": key, "finishes": finishes})
    return brands, [finish(*row) for row in GENERIC]


# ---- checks

def check(condition, what):
    if not condition:
        raise SystemExit("catalog check failed: " + what)


def counts(items, key):
    return collections.Counter(key(i) for i in items)


def verify(bows, base, verified, components, supplement, targets, ranges, sights, gear, images):
    check(len(bows) == 175, "175 bows")
    check(list(counts(bows, lambda b: b["brand"]).items()) == [
        ("Hoyt", 29), ("Mathews", 19), ("PSE", 21), ("Bowtech", 16), ("Elite", 19), ("Prime", 18), ("Bear", 17),
        ("Darton", 15), ("Xpedition", 9), ("Diamond", 7), ("Mission", 3), ("Quest", 2)], "bow brands")
    check(counts(bows, lambda b: b["tier"]) == {"flagship": 125, "enthusiast": 25, "budget": 25}, "bow tiers")
    check(sum(b["target"] for b in bows) == 10, "10 target bows")
    check(sum(b["verified"] for b in bows) == 110, "110 verified bows")
    check(sum(b["msrpUsd"] is not None for b in bows) == 18, "18 bow prices")
    check(len({bow_id(b) for b in bows}) == 175, "distinct bow ids")
    check(all(2019 <= b["year"] <= 2026 for b in bows), "bow years")

    check(len(base) == 150 and len(verified) == 43, "arrow list sizes")
    check(counts(base, lambda a: a["category"]) == {"hunting": 97, "target": 44, "3D": 9}, "base arrow categories")
    check(sum(a["verified"] for a in base) == 80, "80 verified base arrows")
    check(sum(a["url"] is not None for a in base) == 128, "128 base arrow addresses")
    check(counts(verified, lambda a: a["category"]) == {"hunting": 24, "target": 18, "3D": 1}, "verified categories")
    merged, upgraded, appended, skipped = merge_arrows(base, verified)
    check((len(merged), upgraded, appended, skipped) == (168, 24, 18, 1), "arrow merge %r" % (
        (len(merged), upgraded, appended, skipped),))

    check(len(components) == 247, "247 components")
    check(list(counts(components, lambda c: c["category"]).items()) == [
        ("broadhead", 80), ("collar", 9), ("field point", 19), ("insert", 44), ("nock", 36), ("vane", 52),
        ("wrap", 7)], "component categories %r" % counts(components, lambda c: c["category"]))
    check(sum(c["verified"] for c in components) == 59, "59 verified components")
    check(sum(c["url"] == "" for c in components) == 113, "113 components without address")
    check(sum(c["fits"] is None for c in components) == 52, "52 components without fit")
    check(len(supplement) == 25 and counts(supplement, lambda c: c["category"]) == {"collar": 12, "wrap": 13},
          "supplement")
    keys = {component_key(c) for c in components}
    check(not keys & {component_key(c) for c in supplement}, "supplement rows are new")

    check(len(targets) == 180, "180 targets")
    check(list(counts(targets, lambda t: t["brand"]).items()) == [
        ("BIGshot", 34), ("Delta McKenzie", 53), ("GlenDel", 3), ("Morrell", 1), ("Rinehart", 80), ("SRT", 9)],
        "target brands")
    animals = counts(targets, lambda t: t["animal"])
    check(len(animals) == 62, "62 animals, got %d" % len(animals))
    check(animals.most_common(4) == [("deer", 34), ("bear", 19), ("turkey", 10), ("boar", 8)],
          "common animals %r" % animals.most_common(5))
    check(animals.most_common(5)[4][1] < 8, "boar is fourth")
    check(sum(t["asaRings"] for t in targets) == 148, "148 ASA")
    check(sum(t["iboRings"] for t in targets) == 147, "147 IBO")
    check(sum(t["replaceableCore"] for t in targets) == 160, "160 cores")
    check(sum(t["lengthIn"] is not None for t in targets) == 39, "39 with dimensions")
    check(sum(t["verified"] for t in targets) == 40, "40 verified targets")
    check(len({brand_model_id(t["brand"], t["model"]) for t in targets}) == 180, "distinct target ids")

    check(len(ranges) == 21 and counts(ranges, lambda r: r["kind"]) == {
        "range": 16, "throwing": 3, "accessory": 1, "other": 1}, "range targets")

    check(len(sights) == 94, "94 sights")
    check(counts(sights, lambda s: s["type"]) == {"multi-pin slider": 42, "single-pin slider": 23,
                                                  "fixed multi-pin": 13, "target slider": 12, "rangefinding": 4},
          "sight types %r" % counts(sights, lambda s: s["type"]))
    check([s["brand"] for s in sights] == sorted(s["brand"] for s in sights), "sights by brand")

    check(len(gear) == 319, "319 accessories, got %d" % len(gear))
    check(list(counts(gear, lambda g: g["category"]).items()) == [
        ("mount", 1), ("peep", 15), ("quiver", 32), ("release", 85), ("rest", 31), ("scope", 9), ("sight", 72),
        ("stabilizer", 14), ("string", 60)], "gear categories %r" % counts(gear, lambda g: g["category"]))
    brands = list(dict.fromkeys(g["brand"] for g in gear))
    check(brands == [
        "Bowtech", "G5", "Hamskea", "Nock On", "October Mountain Products", "Radical Archery Designs",
        "Specialty Archery", "Vapor Trail", "Bohning", "Easton", "Kwikee", "Spot Hogg", "TightSpot", "Trophy Ridge",
        "B3", "Carter", "Stan", "Tru-Fire", "AAE", "QAD", "Ripcord", "Saunders", "Trophy Taker", "Black Gold",
        "Viper", "Burris", "Dialed", "Garmin", "HHA", "Bee Stinger", "Conquest Archery", "Fuse",
        "Last Chance Archery", "Mathews", "Stokerized", "60X Custom Strings", "America's Best Bowstrings", "BCY",
        "Brownell", "GAS Bowstrings", "Hoyt", "Q2i", "ThreadZ"], "gear brands %r" % brands)
    check(sum("image" in g for g in gear) == 198, "198 gear pictures")
    check(sum(g["priceUsd"] is not None for g in gear) == 161, "161 gear prices")
    check(sum(g["verified"] for g in gear) == 204, "204 verified accessories")
    check(sum(g["weightG"] is not None for g in gear) == 2, "2 gear weights")

    check(len(images) == 134, "134 pictures")


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "assets", "catalog")
    bows = build_bows()
    base, verified = build_arrows()
    components, supplement = build_components()
    targets = build_targets()
    ranges = build_range_targets()
    sights = build_sights()
    gear = build_gear()
    finishes, generic = build_finishes()

    order = sorted(range(len(bows)), key=lambda i: (-bows[i]["year"], i))[:71]
    images = {bow_id(bows[i]): image_path(bow_id(bows[i])) for i in sorted(order)}
    pictured_targets = [t for t in targets if t["brand"] == "BIGshot"] + \
                       [t for t in targets if t["brand"] == "Rinehart"][:29]
    for t in pictured_targets:
        images[brand_model_id(t["brand"], t["model"])] = image_path(brand_model_id(t["brand"], t["model"]))

    verify(bows, base, verified, components, supplement, targets, ranges, sights, gear, images)

    files = {
        "bows": bows, "arrows_base": base, "arrows_verified": verified, "components_main": components,
        "components_supplement": supplement, "targets": targets, "range_targets": ranges, "sights": sights,
        "finishes": finishes, "finishes_generic": generic, "gear": gear, "images": images,
    }
    os.makedirs(out_dir, exist_ok=True)
    for name, content in files.items():
        with open(os.path.join(out_dir, name + ".json"), "w", encoding="utf-8") as f:
            json.dump(content, f, indent=1, ensure_ascii=False)
            f.write("\n")
    with open(os.path.join(out_dir, "catalog.qrc"), "w", encoding="utf-8") as f:
        f.write('<RCC>\n    <qresource prefix="/catalog">\n')
        for name in files:
            f.write("        <file>%s.json</file>\n" % name)
        f.write("    </qresource>\n</RCC>\n")
    print("wrote %d catalog files to %s" % (len(files), out_dir))


if __name__ == "__main__":
    main()
