#!/usr/bin/python3
"""Checks one calendar file: it parses, its lines end in CRLF and hold at most 75
octets, and the values of a JSON object {"SUMMARY": ...} come back unchanged.
Usage: check_ics.py FILE.ics EXPECTED.json"""
import json
import sys

from icalendar import Calendar


def main():
    path = sys.argv[1]
    expected = json.load(open(sys.argv[2], encoding="utf-8")) if len(sys.argv) > 2 else {}
    data = open(path, "rb").read()
    problems = []
    if data.startswith(b"\xef\xbb\xbf"):
        problems.append("byte-order mark")
    lines = data.split(b"\r\n")
    for number, line in enumerate(lines, 1):
        if b"\r" in line or b"\n" in line:
            problems.append(f"line {number}: bare CR or LF")
        if len(line) > 75:
            problems.append(f"line {number}: {len(line)} octets")
        try:
            line.decode("utf-8")
        except UnicodeDecodeError:
            problems.append(f"line {number}: a character is split")
    calendar = Calendar.from_ical(data.decode("utf-8"))
    events = [c for c in calendar.walk() if c.name == "VEVENT"]
    if len(events) != 1:
        problems.append(f"{len(events)} events")
    else:
        event = events[0]
        for name, value in expected.items():
            got = event.get(name)
            got = None if got is None else (got.to_ical().decode() if name.startswith("DT") else str(got))
            if got != value:
                problems.append(f"{name}: {got!r} != {value!r}")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
