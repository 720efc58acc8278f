#!/usr/bin/env python3
"""Checks the help content files in assets/help against the fixed lists and text rules.

Every file that exists is read and checked in full; a file that does not exist yet is
reported as "not yet written" and only fails the run with --require-all. Totals over
all terms (the "In the app" and "What to enter:" counts, the empty related lists)
are checked once every term file is present.

    check_help.py [content folder] [--require-all] [--dump out.json]
"""

import argparse
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
EXPECTED = json.load(open(os.path.join(HERE, "expected_help.json"), encoding="utf-8"))

TERM_FILES = ["terms_core.txt", "terms_equipment.txt", "terms_tuning.txt", "terms_form.txt",
              "terms_competition.txt", "terms_sights.txt", "terms_fields.txt"]
GUIDE_FILES = ["guides.txt", "guides_equipment.txt", "guides_tuning.txt", "guides_form.txt",
               "guides_competition.txt", "guides_ballistics.txt"]
TUTORIAL_FILES = ["tutorials_tools_ballistics.txt", "tutorials_tools_bow.txt",
                  "tutorials_coaching_a.txt", "tutorials_coaching_b.txt"]
CATEGORIES = ["Bow & equipment", "Arrows", "Tuning & setup", "Form & mental game",
              "Competition & scoring", "Sights & tape", "Ballistics & hunting"]
DIAGRAMS = ["bowAnatomy", "arrow", "paperTears"]

# Totals over the whole content.
TERM_TOTAL = 565
IN_THE_APP = 104
WHAT_TO_ENTER = 48
EMPTY_RELATED = 29
RELATED_EXAMPLES = {"arrow length": ["spine", "draw length"],
                    "point weight": ["field point", "broadhead", "grain"],
                    "collar weight": ["insert"]}
DUPLICATE_TITLES = 7

# Section lengths (code points) and paragraph counts per guide file.
GUIDE_SECTION_RULES = {
    "guides.txt": (100, 700, 1, 5),
    "guides_equipment.txt": (400, 1100, 2, 4),
    "guides_tuning.txt": (400, 1100, 2, 4),
    "guides_form.txt": (400, 1100, 3, 3),
    "guides_competition.txt": (400, 1100, 3, 3),
    "guides_ballistics.txt": (400, 1100, 3, 4),
}
TUTORIAL_SECTION_RULE = (70, 850, 1, 6)
TERM_BODY_RULE = (254, 1464, 1, 5)
SUMMARY_MAX = 119

MARKUP = [
    (re.compile(r"<[a-zA-Z/][^>]*>"), "markup tag"),
    (re.compile(r"\*\*|__|`"), "markup emphasis"),
    (re.compile(r"^#{1,6} ", re.M), "markup heading"),
    (re.compile(r"\[[^\]]+\]\([^)]+\)"), "markup link"),
    (re.compile(r"https?://|www\.", re.I), "link"),
]


class ContentError(Exception):
    pass


def read_file(path, name, kind):
    """Reads one file in the content format; raises ContentError naming file and line."""
    raw = open(path, "rb").read()

    def fail(line, message):
        raise ContentError("%s:%d: %s" % (name, line, message))

    if raw.startswith(b"\xef\xbb\xbf"):
        fail(1, "the file starts with a byte-order mark")
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError:
        fail(1, "the file is not valid UTF-8")
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()

    def check_line(i):
        line = lines[i]
        if "\r" in line:
            fail(i + 1, "a carriage return (line ends must be LF)")
        if "\t" in line:
            fail(i + 1, "a tab")
        if line != line.rstrip():
            fail(i + 1, "trailing blanks")

    allowed_headers = {"terms": ["term"], "guides": ["guide", "section"],
                       "tutorials": ["tutorial", "section"]}[kind]
    fields_of = {"term": ["title", "category", "related"], "guide": ["title", "icon", "summary"],
                 "tutorial": ["title", "icon", "summary"], "section": ["title", "diagram"]}
    records = []
    i = 0
    while i < len(lines) and not lines[i].startswith("@"):
        check_line(i)
        if lines[i] and not lines[i].startswith("#"):
            fail(i + 1, "text before the first record")
        i += 1
    keys = set()
    while i < len(lines):
        check_line(i)
        header = lines[i]
        word, _, key = header[1:].partition(" ")
        if word not in ("term", "guide", "section", "tutorial"):
            fail(i + 1, 'unknown header "@%s"' % word)
        if word not in allowed_headers:
            fail(i + 1, '"@%s" does not belong in this file' % word)
        keyed = word in ("term", "tutorial")
        if keyed and not key:
            fail(i + 1, '"@%s" needs a key' % word)
        if not keyed and " " in header:
            fail(i + 1, '"@%s" takes no key' % word)
        if word == "term" and (key != key.lower() or key != key.strip()):
            fail(i + 1, "a term key is lower case without blanks at its ends")
        record = {"kind": word, "key": key, "line": i + 1, "fields": {}}
        i += 1
        while i < len(lines) and lines[i] and not lines[i].startswith("@"):
            check_line(i)
            line = lines[i]
            if line.startswith("#"):
                i += 1
                continue
            name, colon, value = line.partition(":")
            if not colon or name not in fields_of[word]:
                if colon and " " not in name:
                    fail(i + 1, 'unknown field "%s"' % name)
                fail(i + 1, "a field line or a blank line was expected")
            if value and not value.startswith(" "):
                fail(i + 1, 'a blank must follow "%s:"' % name)
            if name in record["fields"]:
                fail(i + 1, 'field "%s" given twice' % name)
            record["fields"][name] = value[1:] if value else ""
            i += 1
        if word in ("term", "section"):
            if i >= len(lines) or lines[i]:
                fail(min(i + 1, len(lines)), "a blank line must come before the body")
            blank = i + 1
            i += 1
            if i < len(lines) and lines[i] == "":
                fail(i + 1, "two blank lines in a row")
            body = []
            while i < len(lines) and not lines[i].startswith("@"):
                check_line(i)
                if lines[i] == "" and body and body[-1] == "":
                    fail(i + 1, "two blank lines in a row")
                body.append(lines[i])
                i += 1
            while body and body[-1] == "":
                body.pop()
            record["body"] = "\n".join(body)
            if not record["body"]:
                fail(blank, "empty body")
        else:
            while i < len(lines) and not lines[i].startswith("@"):
                check_line(i)
                if lines[i]:
                    fail(i + 1, "a guide or tutorial record has no body")
                i += 1
        required = {"term": ["title", "category", "related"], "guide": ["title", "icon", "summary"],
                    "tutorial": ["title", "summary"], "section": ["title"]}[word]
        for name in required:
            if name not in record["fields"]:
                fail(record["line"], 'missing field "%s"' % name)
        if keyed:
            if key in keys:
                fail(record["line"], 'duplicate key "%s"' % key)
            keys.add(key)
        records.append(record)

    # Assemble.
    out = []
    for r in records:
        f = r["fields"]
        if r["kind"] == "term":
            if f["category"] and f["category"] not in CATEGORIES:
                fail(r["line"], 'unknown category "%s"' % f["category"])
            related = f["related"].split(" | ") if f["related"] else []
            out.append({"key": r["key"], "title": f["title"], "category": f["category"],
                        "related": related, "body": r["body"], "line": r["line"]})
        elif r["kind"] in ("guide", "tutorial"):
            if r["kind"] == "tutorial" and f["title"] != r["key"]:
                fail(r["line"], "a tutorial's title must equal its key")
            out.append({"title": f["title"], "icon": f.get("icon", ""), "summary": f["summary"],
                        "sections": [], "line": r["line"]})
        else:
            if not out:
                fail(r["line"], "a section before any guide or tutorial")
            diagram = f.get("diagram", "")
            if "diagram" in f and diagram not in DIAGRAMS:
                fail(r["line"], 'unknown diagram "%s"' % diagram)
            out[-1]["sections"].append({"title": f["title"], "diagram": diagram, "body": r["body"],
                                        "line": r["line"]})
    return out


def paragraphs(body):
    return body.split("\n\n")


class Checker:
    def __init__(self, folder):
        self.folder = folder
        self.problems = []
        self.missing = []
        self.content = {}

    def problem(self, where, message):
        self.problems.append("%s: %s" % (where, message))

    def text_rules(self, where, text):
        for pattern, what in MARKUP:
            if pattern.search(text):
                self.problem(where, "contains a %s" % what)

    def length_rule(self, where, body, rule, what):
        lo, hi, plo, phi = rule
        n = len(body)
        if not lo <= n <= hi:
            self.problem(where, "%s of %d characters (allowed %d to %d)" % (what, n, lo, hi))
        p = len(paragraphs(body))
        if not plo <= p <= phi:
            self.problem(where, "%s in %d paragraphs (allowed %d to %d)" % (what, p, plo, phi))

    def load(self):
        for files, kind in ((TERM_FILES, "terms"), (GUIDE_FILES, "guides"), (TUTORIAL_FILES, "tutorials")):
            for name in files:
                path = os.path.join(self.folder, name)
                if not os.path.exists(path):
                    self.missing.append(name)
                    continue
                try:
                    self.content[name] = read_file(path, name, kind)
                except ContentError as error:
                    self.problems.append(str(error))
        known = set(TERM_FILES + GUIDE_FILES + TUTORIAL_FILES)
        for name in sorted(os.listdir(self.folder)) if os.path.isdir(self.folder) else []:
            if name.endswith(".txt") and name not in known:
                self.problem(name, "is not one of the content files")

    def check_terms(self):
        expected_keys = {t["key"] for t in EXPECTED["terms"]}
        seen = {}
        for name in TERM_FILES:
            if name not in self.content:
                continue
            terms = self.content[name]
            expected = [t for t in EXPECTED["terms"] if t["file"] == name]
            if len(terms) != len(expected):
                self.problem(name, "%d terms, expected %d" % (len(terms), len(expected)))
            for got, want in zip(terms, expected):
                where = "%s:%d" % (name, got["line"])
                if got["key"] != want["key"]:
                    self.problem(where, 'key "%s", expected "%s" at this place' % (got["key"], want["key"]))
                    continue
                if got["title"] != want["title"]:
                    self.problem(where, 'title "%s", expected "%s"' % (got["title"], want["title"]))
                if got["category"] != want["category"]:
                    self.problem(where, 'category "%s", expected "%s"' % (got["category"], want["category"]))
            for t in terms:
                where = "%s:%d (%s)" % (name, t["line"], t["key"])
                if t["key"] in seen:
                    self.problem(where, "key already used in %s" % seen[t["key"]])
                seen[t["key"]] = name
                self.length_rule(where, t["body"], TERM_BODY_RULE, "body")
                self.text_rules(where, t["body"])
                for r in t["related"]:
                    if r == t["key"]:
                        self.problem(where, "names itself as related")
                    elif r not in expected_keys:
                        self.problem(where, 'related key "%s" names no term' % r)
                if len(t["related"]) != len(set(t["related"])):
                    self.problem(where, "a related key is listed twice")
                want = RELATED_EXAMPLES.get(t["key"])
                if want and not all(k in t["related"] for k in want):
                    self.problem(where, "related list must hold %s" % ", ".join(want))
                if t["key"] == "ata" and t["related"]:
                    self.problem(where, "has no related terms")
        if all(name in self.content for name in TERM_FILES):
            terms = [t for name in TERM_FILES for t in self.content[name]]
            if len(terms) != TERM_TOTAL:
                self.problem("terms", "%d terms in all, expected %d" % (len(terms), TERM_TOTAL))
            counts = {
                "In the app": sum(1 for t in terms if any(p.startswith("In the app") for p in paragraphs(t["body"]))),
                "What to enter:": sum(1 for t in terms if any(p.startswith("What to enter:")
                                                              for p in paragraphs(t["body"]))),
            }
            if counts["In the app"] != IN_THE_APP:
                self.problem("terms", '%d bodies with a paragraph beginning "In the app", expected %d'
                             % (counts["In the app"], IN_THE_APP))
            if counts["What to enter:"] != WHAT_TO_ENTER:
                self.problem("terms", '%d bodies with a paragraph beginning "What to enter:", expected %d'
                             % (counts["What to enter:"], WHAT_TO_ENTER))
            empty = sum(1 for t in terms if not t["related"])
            if empty != EMPTY_RELATED:
                self.problem("terms", "%d empty related lists, expected %d" % (empty, EMPTY_RELATED))
            titles = [t["title"] for t in terms]
            duplicates = len(titles) - len(set(titles))
            if duplicates != DUPLICATE_TITLES:
                self.problem("terms", "%d duplicate titles, expected %d" % (duplicates, DUPLICATE_TITLES))

    def check_guides(self):
        for name in GUIDE_FILES:
            if name not in self.content:
                continue
            guides = self.content[name]
            expected = [g for g in EXPECTED["guides"] if g["file"] == name]
            if len(guides) != len(expected):
                self.problem(name, "%d guides, expected %d" % (len(guides), len(expected)))
            for got, want in zip(guides, expected):
                where = "%s:%d (%s)" % (name, got["line"], want["title"])
                for field, key in (("title", "title"), ("icon", "iconName"), ("summary", "summary")):
                    if got[field] != want[key]:
                        self.problem(where, '%s "%s", expected "%s"' % (field, got[field], want[key]))
                if len(got["summary"]) > SUMMARY_MAX:
                    self.problem(where, "summary longer than %d characters" % SUMMARY_MAX)
                titles = [s["title"] for s in got["sections"]]
                wanted = [s["title"] for s in want["sections"]]
                if titles != wanted:
                    self.problem(where, "sections %s, expected %s" % (titles, wanted))
                for section, wanted_section in zip(got["sections"], want["sections"]):
                    swhere = "%s:%d (%s)" % (name, section["line"], section["title"])
                    if section["diagram"] != wanted_section["diagram"]:
                        self.problem(swhere, 'diagram "%s", expected "%s"'
                                     % (section["diagram"], wanted_section["diagram"]))
                    self.length_rule(swhere, section["body"], GUIDE_SECTION_RULES[name], "section")
                    self.text_rules(swhere, section["body"])

    def check_tutorials(self):
        for name in TUTORIAL_FILES:
            if name not in self.content:
                continue
            tutorials = self.content[name]
            expected = [t for t in EXPECTED["tutorials"] if t["file"] == name]
            if len(tutorials) != len(expected):
                self.problem(name, "%d tutorials, expected %d" % (len(tutorials), len(expected)))
            for got, want in zip(tutorials, expected):
                where = "%s:%d (%s)" % (name, got["line"], want["title"])
                if got["title"] != want["title"]:
                    self.problem(where, 'key "%s", expected "%s"' % (got["title"], want["title"]))
                if got["summary"] != want["summary"]:
                    self.problem(where, 'summary "%s", expected "%s"' % (got["summary"], want["summary"]))
                titles = [s["title"] for s in got["sections"]]
                if titles != want["sections"]:
                    self.problem(where, "sections %s, expected %s" % (titles, want["sections"]))
                text = "\n".join(s["body"] for s in got["sections"])
                for label in want["labels"]:
                    if '"%s"' % label not in text:
                        self.problem(where, 'does not name the label "%s" in double quotes' % label)
                for used in want["names"]:
                    if used not in text:
                        self.problem(where, 'does not use the name "%s"' % used)
                for section in got["sections"]:
                    swhere = "%s:%d (%s)" % (name, section["line"], section["title"])
                    if section["diagram"]:
                        self.problem(swhere, "a tutorial section has no diagram")
                    self.length_rule(swhere, section["body"], TUTORIAL_SECTION_RULE, "section")
                    self.text_rules(swhere, section["body"])

    def check_titles(self):
        guide_titles = [g["title"] for f in GUIDE_FILES for g in self.content.get(f, [])]
        tutorial_titles = {t["title"] for f in TUTORIAL_FILES for t in self.content.get(f, [])}
        if len(guide_titles) != len(set(guide_titles)):
            self.problem("guides", "two guides share a title")
        for title in guide_titles:
            if title in tutorial_titles:
                self.problem("guides", 'guide "%s" has a tutorial\'s title' % title)

    def run(self):
        self.load()
        self.check_terms()
        self.check_guides()
        self.check_tutorials()
        self.check_titles()

    def dump(self):
        out = {"missing": self.missing, "terms": [], "inputTerms": [], "guides": [], "tutorials": []}
        for name in TERM_FILES:
            target = out["inputTerms"] if name == "terms_fields.txt" else out["terms"]
            for t in self.content.get(name, []):
                target.append({k: t[k] for k in ("key", "title", "category", "related", "body")} | {"file": name})
        for name in GUIDE_FILES:
            for g in self.content.get(name, []):
                out["guides"].append({"file": name, "title": g["title"], "icon": g["icon"], "summary": g["summary"],
                                      "sections": [{k: s[k] for k in ("title", "diagram", "body")}
                                                   for s in g["sections"]]})
        for name in TUTORIAL_FILES:
            for t in self.content.get(name, []):
                out["tutorials"].append({"file": name, "key": t["title"], "icon": t["icon"], "summary": t["summary"],
                                         "sections": [{k: s[k] for k in ("title", "body")} for s in t["sections"]]})
        return out


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folder", nargs="?", default=os.path.join(HERE, "..", "..", "assets", "help"))
    parser.add_argument("--require-all", action="store_true", help="fail when a content file is missing")
    parser.add_argument("--dump", metavar="FILE", help="write all content as one JSON file")
    args = parser.parse_args()
    checker = Checker(args.folder)
    checker.run()
    for name in checker.missing:
        print("%s: not yet written" % name)
    present = [n for n in TERM_FILES + GUIDE_FILES + TUTORIAL_FILES if n in checker.content]
    print("checked %d content files: %s" % (len(present), ", ".join(present) or "none"))
    if args.dump:
        with open(args.dump, "w", encoding="utf-8") as out:
            json.dump(checker.dump(), out, ensure_ascii=False, indent=1)
    for p in checker.problems:
        print("error: " + p)
    failed = bool(checker.problems) or (args.require_all and bool(checker.missing))
    if failed:
        print("help content check FAILED (%d problems%s)" % (
            len(checker.problems), ", missing files" if args.require_all and checker.missing else ""))
        return 1
    print("help content check passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
