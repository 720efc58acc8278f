#!/usr/bin/env python3
"""Quivora's local stand-in backend.

A small HTTP server on loopback that speaks the client's protocol (auth, tables,
procedures, storage buckets, functions) and keeps its data in SQLite, so the
program and the tests work without the hosted backend and without internet.

    devbackend.py --port 0 --data DIR [--key KEY] [--token-ttl S] [--page-limit N] [--print-mail]
                  [--test-routes]

Prints "port N" on its first line once it listens. With --test-routes, routes under
/__test/ let tests read the mail outbox and the request log, move the clock and
inject faults; without it they do not exist.
"""

import argparse
import base64
import collections
import functools
import hashlib
import json
import os
import secrets
import sqlite3
import sys
import threading
import time
import uuid
from datetime import datetime, timezone
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qsl, quote, unquote, urlsplit

MIRRORED = [
    "archers", "bows", "gear", "roster_friends", "coaching_log", "practice_sessions",
    "photo_group_sessions", "program_enrollments", "program_day_completions",
    "form_check_entries", "shot_tracker_entries", "draw_cycle_entries", "preferred_clubs",
    "arrows", "sight_tapes", "reminders", "tuning_sessions", "sight_marks", "chrono_readings",
    "courses", "course_targets", "rounds", "round_archers",
]

# table -> (owner column, unique constraints; the first one is the natural key)
TABLES = {name: ("user_id", [("uuid",)]) for name in MIRRORED}
TABLES.update({
    "round_scores": ("user_id", [("round_archer_uuid", "target_index")]),
    "round_arrows": ("user_id", [("round_archer_uuid", "end_index", "arrow_index")]),
    "event_marks": ("user_id", [("user_id", "key")]),
    "analysis_metrics": ("user_id", [("user_id", "client_id")]),
    "analysis_flags": ("user_id", [("user_id", "client_id")]),
    "clubs": ("created_by", [("id",)]),
    "coach_links": ("athlete_user_id", [("id",), ("invite_code",)]),
})
SERVER_IDS = {"clubs", "coach_links"}
# Mirrored rows: every stored write gets the next receive stamp, and an incoming
# row older than the stored one (by updated_at) does not replace it.
SYNCED = set(MIRRORED) | {"round_scores", "round_arrows", "event_marks"}
BUCKETS = {"history-pictures", "analysis-flags"}
# Wrong one-time codes a code may be tried with before it is dropped.
CODE_ATTEMPTS = 5
# Code mails (sign-up and recovery together) one address may ask for per hour,
# and wrong codes it may try per hour; a new code does not reset either.
CODES_PER_HOUR = 5
GUESSES_PER_HOUR = 10
# Wrong passwords an account may be tried with per hour; past them no password is
# checked, the right one neither, until the hour has moved on.
PASSWORDS_PER_HOUR = 10
# Requests the log keeps (the newest).
LOG_LIMIT = 5000
# Procedure and function calls kept for the tests (the newest), by count and by
# the size of their bodies (kept as they came, read only when a test asks for
# them); and mails kept in the outbox.
RECORD_LIMIT = 500
RECORD_BYTES = 16 << 20
OUTBOX_LIMIT = 500
# The longest a held reply waits for its release (a test that never releases it).
HOLD_LIMIT_S = 120
# The largest request body taken: a stored object, anything else.
OBJECT_BODY_LIMIT = 50 << 20
BODY_LIMIT = 20 << 20


def unique_key(row, columns):
    """The value of a unique constraint: text and whole numbers as they are, any
    other value by its JSON text (so 1, 1.0, true and "1" stay apart)."""
    return tuple(v if type(v) in (str, int) else ("json", json.dumps(v)) for v in map(row.get, columns))


def iso(ts):
    return datetime.fromtimestamp(ts, timezone.utc).strftime("%Y-%m-%dT%H:%M:%S.") + \
        "%03dZ" % int((ts % 1) * 1000)


@functools.lru_cache(maxsize=65536)
def as_time(text):
    try:
        return datetime.fromisoformat(text.replace("Z", "+00:00")).timestamp()
    except (ValueError, AttributeError):
        return None


class WindowCounter:
    """Counts events per key over a sliding window of seconds: full once `limit`
    events fell within the last `window` seconds."""

    def __init__(self, limit, window):
        self.limit = limit
        self.window = window
        self.events = {}   # key -> deque of times, oldest first
        self.swept_at = 0.0

    def _recent(self, key, now):
        times = self.events.get(key)
        while times and times[0] <= now - self.window:
            times.popleft()
        if times is not None and not times:
            del self.events[key]
            return None
        return times

    def full(self, key, now):
        times = self._recent(key, now)
        return times is not None and len(times) >= self.limit

    def note(self, key, now):
        if now - self.swept_at > self.window:
            # Keys whose events have all aged out go, once a window.
            self.swept_at = now
            for stale in list(self.events):
                self._recent(stale, now)
        self.events.setdefault(key, collections.deque()).append(now)


class RecentRecords:
    """The newest calls, at most `limit` of them and, past the newest one, at most
    `budget` bytes of request body together. Each keeps its body as the bytes that
    came, so that what the budget counts is what the records hold; the body is
    parsed only when the records are read."""

    def __init__(self, limit, budget):
        self.limit = limit
        self.budget = budget
        self.entries = collections.deque()   # (entry, field, raw body)
        self.size = 0

    def append(self, entry, field, raw):
        self.entries.append((entry, field, raw))
        self.size += len(raw)
        while len(self.entries) > 1 and (len(self.entries) > self.limit or self.size > self.budget):
            self.size -= len(self.entries.popleft()[2])

    def __iter__(self):
        for entry, field, raw in self.entries:
            try:
                body = json.loads(raw) if raw.strip() else {}
            except ValueError:
                body = None
            yield dict(entry, **{field: body})


class Refusal(Exception):
    def __init__(self, status, body):
        super().__init__(str(body))
        self.status = status
        self.body = body


def table_error(status, message, code):
    return Refusal(status, {"message": message, "code": code, "details": None, "hint": None})


def auth_error(status, message, code):
    return Refusal(status, {"code": status, "error_code": code, "msg": message})


def compare(value, text):
    """Orders a stored value against the text of a filter: numbers as numbers,
    times as times, everything else as text. None when they cannot be compared."""
    if value is None:
        return None
    if isinstance(value, bool):
        value = "true" if value else "false"
    if isinstance(value, (int, float)):
        try:
            other = float(text)
        except ValueError:
            return None
        return (value > other) - (value < other)
    value = str(value)
    a = as_time(value) if value[:1].isdigit() else None
    b = as_time(text) if a is not None else None
    if a is not None and b is not None:
        return (a > b) - (a < b)
    return (value > text) - (value < text)


def matches(row, filters):
    for column, op, arg in filters:
        value = row.get(column)
        if op == "is":
            if (arg == "null") != (value is None):
                return False
            continue
        if op == "in":
            options = [o.strip().strip('"') for o in arg.strip("()").split(",")]
            if not any(compare(value, o) == 0 for o in options):
                return False
            continue
        c = compare(value, arg)
        if op == "eq" and c != 0:
            return False
        if op == "neq" and c == 0:
            return False
        if op in ("gt", "gte", "lt", "lte"):
            if c is None:
                return False
            if op == "gt" and c <= 0 or op == "gte" and c < 0 or op == "lt" and c >= 0 or op == "lte" and c > 0:
                return False
    return True


class Store:
    def __init__(self, folder, token_ttl, page_limit, print_mail):
        os.makedirs(folder, exist_ok=True)
        self.db = sqlite3.connect(os.path.join(folder, "devbackend.db"), check_same_thread=False)
        self.db.execute("PRAGMA journal_mode=WAL")
        self.db.execute("PRAGMA synchronous=OFF")
        self.db.executescript("""
            CREATE TABLE IF NOT EXISTS users (id TEXT PRIMARY KEY, email TEXT UNIQUE, password TEXT,
                confirmed INTEGER, created_at TEXT, provider TEXT);
            CREATE TABLE IF NOT EXISTS tokens (token TEXT PRIMARY KEY, kind TEXT, uid TEXT, exp REAL, sid TEXT);
            CREATE TABLE IF NOT EXISTS rows (tbl TEXT, rid TEXT, data TEXT, PRIMARY KEY (tbl, rid));
            CREATE TABLE IF NOT EXISTS objects (bucket TEXT, path TEXT, data BLOB, PRIMARY KEY (bucket, path));
            CREATE TABLE IF NOT EXISTS shares (round_uuid TEXT PRIMARY KEY, uid TEXT, token TEXT);
            CREATE TABLE IF NOT EXISTS signups (id INTEGER PRIMARY KEY AUTOINCREMENT, email TEXT, password TEXT);
        """)
        # A folder from before sessions were told apart: which of its tokens were issued
        # together is not known, so a user's tokens from then make one session, and a
        # sign-out of it (or its renewal's) ends them all.
        if "sid" not in [r[1] for r in self.db.execute("PRAGMA table_info(tokens)")]:
            self.db.execute("ALTER TABLE tokens ADD COLUMN sid TEXT")
        self.db.execute("UPDATE tokens SET sid = 'earlier:' || uid WHERE sid IS NULL")
        self.db.commit()
        self.lock = threading.RLock()
        self.token_ttl = token_ttl
        self.page_limit = page_limit
        self.print_mail = print_mail
        self.clock_offset = 0.0
        self.users = {r[0]: {"id": r[0], "email": r[1], "password": r[2], "confirmed": bool(r[3]),
                             "created_at": r[4], "provider": r[5]}
                      for r in self.db.execute("SELECT id, email, password, confirmed, created_at, provider FROM users")}
        self.tokens = {r[0]: {"kind": r[1], "uid": r[2], "exp": r[3], "sid": r[4]}
                       for r in self.db.execute("SELECT token, kind, uid, exp, sid FROM tokens")}
        self.tables = {name: {} for name in TABLES}
        self.unique = {}
        self.unsaved = {}     # (table, row id) -> row, or None once deleted; written at commit
        self.texts = {}       # (table, row id) -> the row's JSON text
        self.rid_prefix = uuid.uuid4().hex[:12]
        self.rid_count = 0
        self.seq = 0
        self.by_seq = {name: [] for name in SYNCED}   # (server_seq, rid) in stamp order
        loaded = []
        for tbl, rid, data in self.db.execute("SELECT tbl, rid, data FROM rows"):
            if tbl in self.tables:
                row = json.loads(data)
                self._index(tbl, rid, row)
                if tbl in SYNCED:
                    loaded.append((row.get("server_seq") or 0, tbl, rid))
        for seq, tbl, rid in sorted(loaded):
            self.by_seq[tbl].append((seq, rid))
            self.seq = max(self.seq, seq)
        # (email, kind) -> the live codes, each {"code", "expires", "wrong", "password"}:
        # one per pending sign-up, bound to that sign-up's password hash; one for recovery.
        # The pending sign-ups are kept in the database too ("id" their row), without
        # their codes: after a restart their codes are gone, and a resend renews the
        # newest with the password hash of that sign-up.
        self.codes = {}
        for rid, email, password in self.db.execute("SELECT id, email, password FROM signups ORDER BY id"):
            self.codes.setdefault((email, "signup"), []).append(
                {"id": rid, "password": password, "code": "", "expires": 0, "wrong": 0})
        self.code_mails = WindowCounter(CODES_PER_HOUR, 3600)   # by address
        self.code_guesses = WindowCounter(GUESSES_PER_HOUR, 3600)   # wrong codes, by address
        self.password_guesses = WindowCounter(PASSWORDS_PER_HOUR, 3600)   # wrong passwords, by address
        self.oauth = {}       # code -> (uid, challenge)
        self.outbox = collections.deque(maxlen=OUTBOX_LIMIT)
        self.log = collections.deque(maxlen=LOG_LIMIT)
        self.journal = None   # while a request writes: how to undo each row change
        self.records = RecentRecords(RECORD_LIMIT, RECORD_BYTES)
        self.faults = []
        self.blocked = set()
        self.oauth_refusal = None  # set: the next authorize redirects with this error
        self.ai_queue = {}
        self.hold = threading.Event()
        self.hold.set()
        # Replies kept back one by one (a fault with "hold") until the test releases them.
        self.held = []

    # --- time, persistence -------------------------------------------------
    def now(self):
        return time.time() + self.clock_offset

    def row_text(self, tbl, rid, row):
        """A stored row as JSON text, made once per version of the row."""
        text = self.texts.get((tbl, rid))
        if text is None:
            text = self.texts[(tbl, rid)] = json.dumps(row)
        return text

    def new_rid(self):
        self.rid_count += 1
        return "%s-%d" % (self.rid_prefix, self.rid_count)

    def commit(self):
        """Writes the rows changed since the last commit, in one transaction."""
        if self.unsaved:
            changed = [(tbl, rid, self.row_text(tbl, rid, row)) for (tbl, rid), row in self.unsaved.items() if row is not None]
            dropped = [(tbl, rid) for (tbl, rid), row in self.unsaved.items() if row is None]
            self.unsaved = {}
            self.db.executemany("INSERT OR REPLACE INTO rows VALUES (?,?,?)", changed)
            self.db.executemany("DELETE FROM rows WHERE tbl = ? AND rid = ?", dropped)
        self.db.commit()

    def _save_user(self, user):
        self.users[user["id"]] = user
        self.db.execute("INSERT OR REPLACE INTO users VALUES (?,?,?,?,?,?)",
                        (user["id"], user["email"], user["password"], int(user["confirmed"]),
                         user["created_at"], user["provider"]))

    def _save_token(self, token, kind, uid, exp, sid):
        self.tokens[token] = {"kind": kind, "uid": uid, "exp": exp, "sid": sid}
        self.db.execute("INSERT OR REPLACE INTO tokens VALUES (?,?,?,?,?)", (token, kind, uid, exp, sid))

    def _drop_token(self, token):
        self.tokens.pop(token, None)
        self.db.execute("DELETE FROM tokens WHERE token = ?", (token,))

    def _index(self, tbl, rid, row):
        self.tables[tbl][rid] = row
        for cons in TABLES[tbl][1]:
            key = unique_key(row, cons)
            self.unique.setdefault((tbl, cons), {})[key] = rid

    def _unindex(self, tbl, rid):
        row = self.tables[tbl].pop(rid)
        for cons in TABLES[tbl][1]:
            key = unique_key(row, cons)
            if self.unique.get((tbl, cons), {}).get(key) == rid:
                del self.unique[(tbl, cons)][key]

    def _remember(self, tbl, rid):
        """Notes how to undo the coming change of a row, while a request writes."""
        if self.journal is not None:
            key = (tbl, rid)
            self.journal.append((key, self.tables[tbl].get(rid), key in self.unsaved, self.unsaved.get(key)))

    def begin(self):
        self.journal = []

    def end(self, keep):
        """Ends a request's writes: kept, or every row put back as it was."""
        journal, self.journal = self.journal or [], None
        if keep:
            return
        for (tbl, rid), old, was_unsaved, unsaved in reversed(journal):
            if rid in self.tables[tbl]:
                self._unindex(tbl, rid)
            self.texts.pop((tbl, rid), None)
            if old is not None:
                self._index(tbl, rid, old)
            if was_unsaved:
                self.unsaved[(tbl, rid)] = unsaved
            else:
                self.unsaved.pop((tbl, rid), None)

    def _put_row(self, tbl, rid, row):
        self._remember(tbl, rid)
        if tbl in SYNCED:
            self.seq += 1
            row["server_seq"] = self.seq
            self.by_seq[tbl].append((self.seq, rid))
        if rid in self.tables[tbl]:
            self._unindex(tbl, rid)
        self.texts.pop((tbl, rid), None)
        self._index(tbl, rid, row)
        self.unsaved[(tbl, rid)] = row

    def _delete_row(self, tbl, rid):
        self._remember(tbl, rid)
        self._unindex(tbl, rid)
        self.texts.pop((tbl, rid), None)
        self.unsaved[(tbl, rid)] = None

    # --- auth ---------------------------------------------------------------
    def public_user(self, user):
        return {"id": user["id"], "email": user["email"], "created_at": user["created_at"],
                "app_metadata": {"provider": user["provider"], "providers": [user["provider"]]},
                "user_metadata": {}, "aud": "authenticated", "role": "authenticated"}

    def session(self, user, sid=None):
        """A sign-in's tokens; a refresh passes the session it renews (`sid`), a sign-in starts one."""
        access, refresh = secrets.token_hex(24), secrets.token_hex(24)
        sid = sid or secrets.token_hex(12)
        now = self.now()
        self._save_token(access, "access", user["id"], now + self.token_ttl, sid)
        self._save_token(refresh, "refresh", user["id"], now + 3650 * 86400, sid)
        return {"access_token": access, "token_type": "bearer", "expires_in": self.token_ttl,
                "expires_at": int(now + self.token_ttl), "refresh_token": refresh,
                "user": self.public_user(user)}

    def user_by_email(self, email):
        email = (email or "").strip().lower()
        for user in self.users.values():
            if user["email"] == email:
                return user
        return None

    def mail(self, email, kind, code, link=None):
        entry = {"email": email, "kind": kind, "code": code, "link": link, "at": iso(self.now())}
        self.outbox.append(entry)
        if self.print_mail:
            what = "password reset link" if kind == "recovery" else "one-time code"
            print("[backend] %s for %s: %s" % (what, email, link or code), file=sys.stderr, flush=True)

    def count_code_mail(self, email):
        """Counts a request for a code mail to an account's address, sent or not;
        refused once the hour's share is used. (Only accounts are counted, so the
        counts stay as few as the accounts.)"""
        if self.code_mails.full(email, self.now()):
            raise auth_error(429, "Email rate limit exceeded", "over_email_send_rate_limit")
        self.code_mails.note(email, self.now())

    def send_code(self, email, kind, password=None, pending=None):
        """Mails a fresh code. A sign-up's code carries that sign-up's password hash;
        `pending` renews an existing entry (a resent code) instead of adding one."""
        code = "%06d" % secrets.randbelow(1000000)
        entry = pending if pending is not None else {"password": password}
        entry.update(code=code, expires=self.now() + 3600, wrong=0)
        live = self.codes.setdefault((email, kind), [])
        if kind == "recovery":
            live[:] = [entry]
        elif pending is None:
            entry["id"] = self.db.execute("INSERT INTO signups (email, password) VALUES (?,?)",
                                          (email, password)).lastrowid
            live.append(entry)
            for dropped in live[:-CODES_PER_HOUR]:
                self.db.execute("DELETE FROM signups WHERE id = ?", (dropped["id"],))
            del live[:-CODES_PER_HOUR]
        link = None
        if kind == "recovery":
            link = "/auth/v1/verify?type=recovery&email=%s&token=%s" % (quote(email), code)
        self.mail(email, kind, code, link)

    def hash_password(self, password, salt=None):
        salt = salt or secrets.token_hex(8)
        digest = hashlib.pbkdf2_hmac("sha256", password.encode(), salt.encode(), 1000).hex()
        return salt + "$" + digest

    def hash_matches(self, stored, password):
        salt = (stored or "$").split("$")[0]
        return bool(stored) and secrets.compare_digest(self.hash_password(password, salt), stored)

    def password_ok(self, user, password):
        return self.hash_matches(user["password"], password)

    def live_codes(self, email, kind):
        """The entries of an address and kind whose code still works: not expired,
        not tried too often. A pending sign-up outlives its code: a resend renews it."""
        now = self.now()
        return [c for c in self.codes.get((email, kind), []) if c["expires"] >= now and c["wrong"] < CODE_ATTEMPTS]

    def refuse_wrong_code(self, email, kind):
        """A wrong code counts against every live code of the address and kind and
        against the address's hourly share of tries (`email` None: no account)."""
        if email:
            self.code_guesses.note(email, self.now())
            for entry in self.live_codes(email, kind):
                entry["wrong"] += 1
        raise auth_error(403, "Token has expired or is invalid", "otp_expired")

    def new_user(self, email, password, provider, confirmed):
        user = {"id": str(uuid.uuid4()), "email": email, "password": self.hash_password(password) if password else None,
                "confirmed": confirmed, "created_at": iso(self.now()), "provider": provider}
        self._save_user(user)
        return user

    def auth(self, method, path, query, body, caller, bearer=None):
        if path == "/auth/v1/signup":
            email = (body.get("email") or "").strip().lower()
            password = body.get("password") or ""
            if "@" not in email:
                raise auth_error(400, "Unable to validate email address: invalid format", "validation_failed")
            if len(password) < 6:
                raise auth_error(422, "Password should be at least 6 characters.", "weak_password")
            user = self.user_by_email(email)
            if user and user["confirmed"]:
                raise auth_error(422, "User already registered", "user_already_exists")
            self.count_code_mail(email)
            # Each sign-up gets its own code, bound to its own password: the account
            # takes the password of the sign-up whose code is confirmed, none before.
            if not user:
                user = self.new_user(email, None, "email", False)
            self.send_code(email, "signup", password=self.hash_password(password))
            return 200, self.public_user(user)
        if path == "/auth/v1/resend":
            email = (body.get("email") or "").strip().lower()
            user = self.user_by_email(email)
            pending = self.codes.get((email, "signup")) if user and not user["confirmed"] else None
            if user and not user["confirmed"] and not pending:
                # No sign-up to renew, so no password a code could confirm.
                raise auth_error(400, "No sign-up is waiting for this email. Sign up again.", "validation_failed")
            if user:
                self.count_code_mail(email)
            if pending:
                # A fresh code for the newest sign-up.
                self.send_code(email, "signup", pending=pending[-1])
            return 200, {}
        if path == "/auth/v1/recover":
            email = (body.get("email") or "").strip().lower()
            if self.user_by_email(email):
                self.count_code_mail(email)
                self.send_code(email, "recovery")
            return 200, {}
        if path == "/auth/v1/verify":
            args = dict(query)
            args.update(body)
            email = (args.get("email") or "").strip().lower()
            kind = "recovery" if args.get("type") == "recovery" else "signup"
            # A code cannot be guessed: an address has few tries an hour, however
            # many codes it asks for, and each code few tries before it is gone.
            if self.code_guesses.full(email, self.now()):
                raise auth_error(429, "Request rate limit reached", "over_request_rate_limit")
            user = self.user_by_email(email)
            token = str(args.get("token", "")).strip()
            entry = next((c for c in self.live_codes(email, kind)
                          if secrets.compare_digest(c["code"], token)), None) if user else None
            if entry is None:
                self.refuse_wrong_code(email if user else None, kind)
            # The address is proven the user's: every pending sign-up and code ends,
            # and a first confirmation gives the account its sign-up's password (none
            # through recovery, which sets one next).
            self.codes.pop((email, "signup"), None)
            self.codes.pop((email, "recovery"), None)
            self.db.execute("DELETE FROM signups WHERE email = ?", (email,))
            if not user["confirmed"]:
                user["password"] = entry["password"]
            user["confirmed"] = True
            self._save_user(user)
            return 200, self.session(user)
        if path == "/auth/v1/token":
            grant = dict(query).get("grant_type")
            if grant == "password":
                user = self.user_by_email(body.get("email"))
                password = body.get("password") or ""
                # A password cannot be guessed: an account has few wrong ones an hour,
                # and past them the answer is the same limit whatever is tried.
                if user and self.password_guesses.full(user["email"], self.now()):
                    raise auth_error(429, "Request rate limit reached", "over_request_rate_limit")
                if user and not user["confirmed"]:
                    pending = self.codes.get((user["email"], "signup"), [])
                    if self.password_ok(user, password) or any(self.hash_matches(c["password"], password) for c in pending):
                        raise auth_error(400, "Email not confirmed", "email_not_confirmed")
                if not user or not user["confirmed"] or not self.password_ok(user, password):
                    if user:
                        self.password_guesses.note(user["email"], self.now())
                    raise auth_error(400, "Invalid login credentials", "invalid_credentials")
                return 200, self.session(user)
            if grant == "refresh_token":
                token = self.tokens.get(body.get("refresh_token") or "")
                if not token or token["kind"] != "refresh":
                    raise auth_error(400, "Invalid Refresh Token: Refresh Token Not Found", "refresh_token_not_found")
                if token["uid"] not in self.users:
                    # The session's account was deleted: said as a hosted backend says it.
                    raise auth_error(403, "User from sub claim in JWT does not exist", "user_not_found")
                self._drop_token(body["refresh_token"])
                return 200, self.session(self.users[token["uid"]], token["sid"])
            if grant == "pkce":
                entry = self.oauth.pop(body.get("auth_code") or "", None)
                verifier = body.get("code_verifier") or ""
                challenge = base64.urlsafe_b64encode(hashlib.sha256(verifier.encode()).digest()).rstrip(b"=").decode()
                if not entry:
                    raise auth_error(404, "invalid flow state, no valid flow state found", "flow_state_not_found")
                if entry[1] != challenge:
                    raise auth_error(400, "code challenge does not match previously saved code verifier", "bad_code_verifier")
                return 200, self.session(self.users[entry[0]])
            raise auth_error(400, "unsupported grant type", "validation_failed")
        if path == "/auth/v1/logout":
            # As a hosted backend: "local" ends the caller's session, "others" every other
            # session of the user, "global" (also when no scope is given) all of them.
            scope = dict(query).get("scope") or "global"
            if scope not in ("global", "local", "others"):
                raise auth_error(400, "Parameter \"scope\" must be one of global, local, others", "validation_failed")
            if caller:
                own = self.tokens[bearer]["sid"]
                for token, entry in list(self.tokens.items()):
                    if entry["uid"] != caller["id"]:
                        continue
                    if scope == "global" or (entry["sid"] == own) == (scope == "local"):
                        self._drop_token(token)
            return 204, None
        if path == "/auth/v1/user":
            if not caller:
                raise auth_error(401, "This endpoint requires a valid Bearer token", "no_authorization")
            if method == "PUT" and body.get("password"):
                caller["password"] = self.hash_password(body["password"])
                self._save_user(caller)
            return 200, self.public_user(caller)
        raise auth_error(404, "Not found", "not_found")

    def authorize(self, query):
        args = dict(query)
        redirect = args.get("redirect_to") or ""
        if args.get("provider") != "google" or not redirect:
            return 400, {"msg": "Unsupported provider or missing redirect address"}, None
        refusal, self.oauth_refusal = self.oauth_refusal, None
        if refusal:
            location = redirect + ("&" if "?" in redirect else "?") + "error=" + quote(refusal.get("error", "access_denied")) \
                + "&error_description=" + quote(refusal.get("error_description", "The user denied access"))
            if args.get("state"):
                location += "&state=" + quote(args["state"])
            return 302, None, location
        email = (args.get("login_hint") or "google.user@example.test").lower()
        user = self.user_by_email(email) or self.new_user(email, None, "google", True)
        code = secrets.token_hex(16)
        self.oauth[code] = (user["id"], args.get("code_challenge") or "")
        location = redirect + ("&" if "?" in redirect else "?") + "code=" + code
        if args.get("state"):
            location += "&state=" + quote(args["state"])
        return 302, None, location

    # --- tables ---------------------------------------------------------------
    def owner_of(self, tbl, row):
        return row.get(TABLES[tbl][0])

    def visible(self, tbl, row, uid):
        if tbl == "clubs":
            return True
        if tbl == "coach_links":
            return uid is not None and uid in (row.get("athlete_user_id"), row.get("coach_user_id"))
        return uid is not None and self.owner_of(tbl, row) == uid

    def writable(self, tbl, row, uid):
        if tbl == "coach_links":
            return uid is not None and uid in (row.get("athlete_user_id"), row.get("coach_user_id"))
        return uid is not None and self.owner_of(tbl, row) == uid

    def rls(self, tbl):
        return table_error(403, 'new row violates row-level security policy for table "%s"' % tbl, "42501")

    def parse_filters(self, query):
        filters, options = [], {}
        for key, value in query:
            if key in ("select", "order", "offset", "limit", "on_conflict", "columns"):
                options[key] = value
            elif "." in value:
                op, arg = value.split(".", 1)
                filters.append((key, op, arg))
        return filters, options

    def select_payload(self, tbl, query, uid):
        """The reply of a select as JSON text: whole rows of a page by receive
        stamp are put together from each row's stored text."""
        filters, options = self.parse_filters(query)
        if options.get("select", "*") in ("*", ""):
            hits = self.seq_hits(tbl, filters, options, uid)
            if hits is not None:
                return ("[" + ",".join(self.row_text(tbl, rid, row) for rid, row in hits) + "]").encode()
        return json.dumps(self.select(tbl, query, uid)).encode()

    def select(self, tbl, query, uid):
        filters, options = self.parse_filters(query)
        paged = self.seq_page(tbl, filters, options, uid)
        if paged is not None:
            return paged
        rows = [r for r in self.tables[tbl].values() if self.visible(tbl, r, uid) and matches(r, filters)]
        if "order" in options:
            for part in reversed(options["order"].split(",")):
                bits = part.split(".")
                column, desc = bits[0], "desc" in bits[1:]
                nulls_last = "nullsfirst" not in bits[1:] if desc else "nullsfirst" not in bits[1:]
                present = [r for r in rows if r.get(column) is not None]
                missing = [r for r in rows if r.get(column) is None]
                present.sort(key=lambda r: self.sort_key(r.get(column)), reverse=desc)
                rows = present + missing if nulls_last else missing + present
        offset = int(options.get("offset", 0) or 0)
        limit = min(int(options.get("limit", self.page_limit) or self.page_limit), self.page_limit)
        rows = rows[offset:offset + limit]
        if options.get("select", "*") not in ("*", ""):
            columns = [c.strip() for c in options["select"].split(",")]
            rows = [{c: r.get(c) for c in columns} for r in rows]
        return rows

    def seq_page(self, tbl, filters, options, uid):
        hits = self.seq_hits(tbl, filters, options, uid)
        if hits is None:
            return None
        rows = [row for _, row in hits]
        if options.get("select", "*") not in ("*", ""):
            columns = [c.strip() for c in options["select"].split(",")]
            rows = [{c: r.get(c) for c in columns} for r in rows]
        return rows

    def seq_hits(self, tbl, filters, options, uid):
        """A select that pages a mirrored table by receive stamp (server_seq=gt.N,
        order=server_seq.asc) walks the stamp list instead of every row: the
        (row id, row) pairs of the page, or None for any other select."""
        if tbl not in SYNCED or not options.get("order", "").startswith("server_seq.asc"):
            return None
        after = [f for f in filters if f[0] == "server_seq"]
        if len(after) != 1 or after[0][1] != "gt":
            return None
        start = int(after[0][2])
        entries = self.by_seq[tbl]
        lo, hi = 0, len(entries)
        while lo < hi:
            mid = (lo + hi) // 2
            if entries[mid][0] <= start:
                lo = mid + 1
            else:
                hi = mid
        others = [f for f in filters if f[0] != "server_seq"]
        offset = int(options.get("offset", 0) or 0)
        limit = min(int(options.get("limit", self.page_limit) or self.page_limit), self.page_limit)
        hits = []
        for seq, rid in entries[lo:]:
            row = self.tables[tbl].get(rid)
            if row is None or row.get("server_seq") != seq or not self.visible(tbl, row, uid) or not matches(row, others):
                continue
            if offset:
                offset -= 1
                continue
            hits.append((rid, row))
            if len(hits) >= limit:
                break
        return hits

    @staticmethod
    def sort_key(value):
        if isinstance(value, (int, float)) and not isinstance(value, bool):
            return (0, value, "")
        t = as_time(value) if isinstance(value, str) else None
        if t is not None:
            return (0, t, "")
        return (1, 0, str(value))

    def write_rows(self, tbl, rows, uid, on_conflict, merge):
        if uid is None:
            raise self.rls(tbl)
        owner_column, constraints = TABLES[tbl]
        # The whole batch is checked before any row of it is written.
        for row in rows:
            if not isinstance(row, dict):
                raise table_error(400, "Every row of a batch must be an object", "PGRST102")
        conflict = tuple(c.strip() for c in on_conflict.split(",")) if on_conflict else constraints[0]
        merge_cons = None
        for cons in constraints:
            if set(cons) - {"user_id"} == set(conflict) - {"user_id"}:
                merge_cons = cons
        stored = []
        for row in rows:
            row = dict(row)
            row.pop("server_seq", None)
            if row.get(owner_column) is None:
                row[owner_column] = uid
            if row[owner_column] != uid:
                raise self.rls(tbl)
            if tbl in SERVER_IDS and row.get("id") is None:
                row["id"] = str(uuid.uuid4())
            if tbl == "clubs":
                # The review is the backend's: what a client sends is dropped.
                row.pop("review_status", None)
            if tbl in ("clubs", "coach_links"):
                row.setdefault("created_at", iso(self.now()))
            target = None
            for cons in constraints:
                key = unique_key(row, cons)
                existing = self.unique.get((tbl, cons), {}).get(key)
                if existing is None or existing == target:
                    continue
                old = self.tables[tbl][existing]
                if merge and cons == merge_cons:
                    if not self.writable(tbl, old, uid) or self.owner_of(tbl, old) != uid:
                        raise self.rls(tbl)
                    target = existing
                else:
                    raise table_error(409, 'duplicate key value violates unique constraint "%s_%s_key"'
                                      % (tbl, "_".join(cons)), "23505")
            if target is not None and tbl in SYNCED:
                old = self.tables[tbl][target]
                mine, theirs = as_time(row.get("updated_at")), as_time(old.get("updated_at"))
                if mine is not None and theirs is not None and mine <= theirs:
                    # Equal times change nothing; an older row leaves the stored one,
                    # stamped again so that its sender pulls it.
                    if mine < theirs:
                        self._put_row(tbl, target, dict(old))
                    stored.append(self.tables[tbl][target])
                    continue
            if target is not None:
                merged = dict(self.tables[tbl][target])
                merged.update(row)
                row = merged
            elif tbl == "clubs":
                row["review_status"] = "pending"
            self._put_row(tbl, target or self.new_rid(), row)
            stored.append(row)
        return stored

    def update_rows(self, tbl, query, values, uid):
        filters, _ = self.parse_filters(query)
        if not isinstance(values, dict):
            raise table_error(400, "The changes must be an object", "PGRST102")
        if tbl == "clubs":
            values = {k: v for k, v in values.items() if k != "review_status"}
        changed = []
        for rid, row in list(self.tables[tbl].items()):
            if matches(row, filters) and self.writable(tbl, row, uid):
                if tbl == "coach_links" and uid != row.get("athlete_user_id") and values != {"status": "revoked"}:
                    # A coach may end a link, nothing else: re-activating or editing
                    # it is the athlete's to do.
                    raise self.rls(tbl)
                new = dict(row)
                new.update(values)
                if self.owner_of(tbl, new) != self.owner_of(tbl, row):
                    raise self.rls(tbl)
                for cons in TABLES[tbl][1]:
                    key = unique_key(new, cons)
                    other = self.unique.get((tbl, cons), {}).get(key)
                    if other not in (None, rid):
                        raise table_error(409, "duplicate key value violates unique constraint", "23505")
                self._put_row(tbl, rid, new)
                changed.append(new)
        return changed

    def delete_rows(self, tbl, query, uid):
        filters, _ = self.parse_filters(query)
        for rid, row in list(self.tables[tbl].items()):
            if matches(row, filters) and self.writable(tbl, row, uid):
                self._delete_row(tbl, rid)

    # --- procedures -----------------------------------------------------------
    def rpc(self, name, params, uid, raw=b""):
        self.records.append({"kind": "rpc", "name": name, "user_id": uid}, "params", raw)
        if name == "is_registration_blocked":
            return params.get("p_email", "").lower() in self.blocked or (params.get("p_device_id") or "").lower() in self.blocked
        if name == "log_funnel_event":
            return None
        if uid is None:
            raise table_error(401, "Not signed in", "42501")
        if name == "create_round_share":
            round_uuid = params.get("p_round_uuid")
            key = unique_key({"uuid": round_uuid}, ("uuid",))
            rid = self.unique.get(("rounds", ("uuid",)), {}).get(key)
            if rid is None or self.tables["rounds"][rid].get("user_id") != uid:
                raise table_error(400, "Round not found", "P0001")
            row = self.db.execute("SELECT token FROM shares WHERE round_uuid = ?", (round_uuid,)).fetchone()
            if row:
                return row[0]
            token = secrets.token_urlsafe(12)
            self.db.execute("INSERT INTO shares VALUES (?,?,?)", (round_uuid, uid, token))
            return token
        if name == "revoke_round_share":
            self.db.execute("DELETE FROM shares WHERE round_uuid = ? AND uid = ?", (params.get("p_round_uuid"), uid))
            return None
        if name == "redeem_coach_invite":
            code = (params.get("p_code") or "").strip().upper()
            rid = self.unique.get(("coach_links", ("invite_code",)), {}).get(unique_key({"invite_code": code}, ("invite_code",)))
            link = self.tables["coach_links"].get(rid) if rid else None
            if not link or link.get("status") != "pending":
                raise table_error(400, "That invite code is not valid or was already used.", "P0001")
            if link.get("athlete_user_id") == uid:
                raise table_error(400, "You can't redeem your own invite code.", "P0001")
            link = dict(link, coach_user_id=uid, status="active", redeemed_at=iso(self.now()))
            self._put_row("coach_links", rid, link)
            return None
        if name == "coach_athlete_summary":
            athlete = params.get("p_athlete_uuid")
            links = [l for l in self.tables["coach_links"].values()
                     if l.get("athlete_uuid") == athlete and l.get("coach_user_id") == uid and l.get("status") == "active"]
            if not links:
                raise table_error(403, "You are not linked to this archer.", "P0001")
            owner = links[0]["athlete_user_id"]
            archer = next((r for r in self.tables["archers"].values()
                           if r.get("uuid") == athlete and r.get("user_id") == owner), {})
            return {"name": archer.get("name"),
                    "recent_rounds": self.athlete_rounds(owner, athlete),
                    "draw_cycles": self.athlete_draw_cycles(owner, athlete)}
        raise table_error(404, "Could not find the function public.%s" % name, "PGRST202")

    def live(self, tbl, owner):
        return [r for r in self.tables[tbl].values() if r.get("user_id") == owner and not r.get("deleted_at")]

    def athlete_rounds(self, owner, athlete):
        """The finished rounds the archer shot in, newest first (at most 20), with that
        archer's total points and arrows from the arrows of each end, or from the
        per-target scores of a 3D round."""
        shooters = {}
        for row in self.live("round_archers", owner):
            if row.get("profile_uuid") == athlete:
                shooters.setdefault(row.get("round_uuid"), row.get("uuid"))
        arrows, scores = {}, {}
        for row in self.live("round_arrows", owner):
            arrows.setdefault(row.get("round_archer_uuid"), []).append(row.get("value") or 0)
        for row in self.live("round_scores", owner):
            scores.setdefault(row.get("round_archer_uuid"), []).append(row.get("points") or 0)
        rounds = [r for r in self.live("rounds", owner) if r.get("finished_at") and r.get("uuid") in shooters]
        rounds.sort(key=lambda r: r.get("started_at") or 0, reverse=True)
        out = []
        for r in rounds[:20]:
            shooter = shooters[r.get("uuid")]
            values = arrows.get(shooter) or scores.get(shooter) or []
            out.append({"name": r.get("name"), "format": r.get("format"), "started_at": r.get("started_at"),
                        "total_points": sum(values), "arrows": len(values)})
        return out

    def athlete_draw_cycles(self, owner, athlete):
        cycles = [c for c in self.live("draw_cycle_entries", owner) if c.get("archer_uuid") == athlete]
        cycles.sort(key=lambda c: c.get("recorded_at") or 0, reverse=True)
        return [{"overall": c.get("overall"), "recorded_at": c.get("recorded_at")} for c in cycles[:20]]

    # --- functions ------------------------------------------------------------
    def function(self, name, raw, caller):
        """A function call; its body is parsed only by the functions that read it (the
        feedback function only keeps what it gets)."""
        self.records.append({"kind": name, "user_id": caller and caller["id"]}, "body", raw)
        if name == "send-feedback":
            return 200, {"ok": True}, 0
        if name == "delete-account":
            if not caller:
                return 401, {"error": "Not signed in"}, 0
            uid = caller["id"]
            # As the delete dialog says: this email and device cannot create a new account.
            device = str((json.loads(raw) if raw.strip() else {}).get("device_id") or "")
            self.blocked.add((caller.get("email") or "").lower())
            if device:
                self.blocked.add(device.lower())
            self.blocked.discard("")
            for tbl in self.tables:
                for rid, row in list(self.tables[tbl].items()):
                    if self.owner_of(tbl, row) == uid:
                        self._delete_row(tbl, rid)
            # Its refresh tokens stay, so that a renewal can say the account is gone.
            for token, entry in list(self.tokens.items()):
                if entry["uid"] == uid and entry["kind"] != "refresh":
                    self._drop_token(token)
            self.users.pop(uid, None)
            self.db.execute("DELETE FROM users WHERE id = ?", (uid,))
            return 200, {"deleted": True}, 0
        if name == "ai-coaching":
            body = json.loads(raw) if raw.strip() else {}
            mode = (body or {}).get("mode") or ""
            queued = self.ai_queue.get(mode) or []
            if queued:
                entry = queued.pop(0)
                return entry.get("status", 200), entry.get("body", {"text": "Queued answer."}), entry.get("delay_ms", 0)
            if not caller:
                return 401, {"error": "Please sign in to use the AI coach."}, 0
            digest = hashlib.sha1(json.dumps(body, sort_keys=True).encode()).hexdigest()[:8]
            if not mode and not (body or {}).get("images"):
                return 200, {"text": coach_reply((body or {}).get("turns") or [], digest)}, 0
            label = mode or "coaching"
            return 200, {"text": "Stand-in %s answer %s: keep a steady anchor and follow through." % (label, digest)}, 0
        return 404, {"error": "Function not found"}, 0


SUGGESTION_QUESTION = "Based on that, which ONE of these practice sessions"


def coach_reply(turns, digest):
    """The stand-in coach's deterministic answer to a conversation without images."""
    asked = next((t.get("text") or "" for t in reversed(turns) if t.get("fromUser")), "")
    if asked.startswith(SUGGESTION_QUESTION):
        listed = asked.split("why: ", 1)[-1].split(". Reply with", 1)[0]
        names = [name.strip() for name in listed.split(", ") if name.strip()]
        pick = names[int(digest, 16) % len(names)] if names else "Blank-bale form practice"
        return "%s\nStand-in reasoning %s: picked by the local test backend, not by a coach." % (pick, digest)
    first = asked.split("\n", 1)[0][:60]
    return '**Stand-in coach** (offline test reply %s)\n- %d turns received; you asked: "%s"' % (digest, len(turns), first)


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "QuivoraStandIn/1"
    # One write per reply, sent at once: keeps small keep-alive replies fast.
    wbufsize = 1 << 16
    disable_nagle_algorithm = True

    def log_message(self, *args):
        pass

    def do_GET(self):
        self.handle_any()

    do_POST = do_PATCH = do_PUT = do_DELETE = do_HEAD = do_GET

    def reply(self, status, body=None, headers=(), raw=None, ctype="application/json"):
        store = self.server.store
        store.hold.wait()
        data = raw if raw is not None else (b"" if body is None and status == 204 else json.dumps(body).encode())
        self.send_response(status)
        for key, value in headers:
            self.send_header(key, value)
        if data or status != 204:
            self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(data)

    def handle_any(self):
        store = self.server.store
        parts = urlsplit(self.path)
        path = unquote(parts.path)
        query = parse_qsl(parts.query, keep_blank_values=True)
        length = int(self.headers.get("Content-Length") or 0)
        limit = OBJECT_BODY_LIMIT if path.startswith("/storage/v1/object/") else BODY_LIMIT
        if length > limit or length < 0:
            # Refused unread, as the hosted gateway does; the connection ends with it.
            self.close_connection = True
            return self.reply(413, {"message": "Payload too large", "code": "413", "statusCode": "413",
                                    "error": "Payload too large"}, [("Connection", "close")])
        raw = self.rfile.read(length) if length else b""
        if path.startswith("/__test/") and self.server.test_routes:
            return self.test_route(path, query, raw)
        delay = 0
        with store.lock:
            fault = None
            for f in store.faults:
                if f["count"] > 0 and (f["path"] == path or f["path"].endswith("*") and path.startswith(f["path"][:-1])):
                    f["count"] -= 1
                    fault = f
                    break
            # Whose session sent it: the user of a live access token, else none.
            bearer = store.tokens.get((self.headers.get("Authorization") or "")[7:])
            sender = bearer["uid"] if bearer and bearer["kind"] == "access" else None
            entry = {"method": self.command, "path": path, "query": dict(query), "status": 0, "bytes": length,
                     "user": sender}
            store.log.append(entry)
            held_ms = 0
            gate = None
            if fault and fault.get("delay_ms"):
                # Answered as usual from the data as it is now, but late.
                held_ms, fault = fault["delay_ms"], None
            elif fault and fault.get("hold"):
                # Answered as usual from the data as it is now (or failed, when asked),
                # but only once released.
                gate = threading.Event()
                store.held.append(gate)
                if not fault.get("held_failure"):
                    fault = None
            if fault and fault.get("drop"):
                self.close_connection = True
                self.connection.shutdown(2)
                return
            if fault:
                entry["status"] = fault["status"]
                status, body, location, ctype, payload = fault["status"], fault.get("body", {"message": "Injected failure", "code": str(fault["status"])}), None, "application/json", None
            else:
                # A request is applied whole or not at all.
                store.begin()
                try:
                    status, body, location, ctype, payload, delay = self.route(store, path, query, raw)
                    delay = max(delay, held_ms)
                    store.end(True)
                except Refusal as refusal:
                    store.end(False)
                    status, body, location, ctype, payload = refusal.status, refusal.body, None, "application/json", None
                except (ValueError, KeyError, TypeError, AttributeError) as error:
                    store.end(False)
                    status, body, location, ctype, payload = 400, {"message": "Bad request: %s" % error, "code": "400"}, None, "application/json", None
                entry["status"] = status
            store.commit()
        if delay:
            time.sleep(delay / 1000.0)
        if gate:
            gate.wait(HOLD_LIMIT_S)
        headers = [("Location", location)] if location else []
        self.reply(status, body, headers, payload, ctype)

    def caller(self, store, surface):
        key = self.headers.get("apikey") or ""
        if self.server.key and key != self.server.key:
            raise Refusal(401, {"message": "Invalid API key", "code": "401"})
        bearer = (self.headers.get("Authorization") or "")[7:]
        if not bearer or bearer == key:
            return None
        token = store.tokens.get(bearer)
        if not token or token["kind"] != "access" or token["uid"] not in store.users:
            raise Refusal(401, {"message": "invalid JWT", "code": "PGRST301", "msg": "invalid JWT"})
        if token["exp"] <= store.now():
            raise Refusal(401, {"message": "JWT expired", "code": "PGRST303", "msg": "JWT expired"})
        return store.users[token["uid"]]

    def route(self, store, path, query, raw):
        json_body = lambda: json.loads(raw) if raw.strip() else {}
        if path == "/auth/v1/authorize":
            status, body, location = store.authorize(query)
            return status, body, location, "application/json", None, 0
        if path.startswith("/auth/v1/"):
            caller = self.caller(store, "auth") if path in ("/auth/v1/logout", "/auth/v1/user") else None
            bearer = (self.headers.get("Authorization") or "")[7:] if caller else None
            status, body = store.auth(self.command, path, query, json_body(), caller, bearer)
            return status, body, None, "application/json", None, 0
        if path.startswith("/rest/v1/rpc/"):
            caller = self.caller(store, "rest")
            result = store.rpc(path[len("/rest/v1/rpc/"):], json_body(), caller and caller["id"], raw)
            return 200, result, None, "application/json", None, 0
        if path.startswith("/rest/v1/"):
            caller = self.caller(store, "rest")
            uid = caller and caller["id"]
            tbl = path[len("/rest/v1/"):]
            if tbl not in TABLES:
                raise table_error(404, 'relation "public.%s" does not exist' % tbl, "42P01")
            prefer = self.headers.get("Prefer") or ""
            if self.command == "GET":
                return 200, None, None, "application/json", store.select_payload(tbl, query, uid), 0
            if self.command == "POST":
                body = json_body()
                rows = body if isinstance(body, list) else [body]
                on_conflict = dict(query).get("on_conflict")
                stored = store.write_rows(tbl, rows, uid, on_conflict, "merge-duplicates" in prefer)
                return (201, stored, None, "application/json", None, 0) if "return=representation" in prefer \
                    else (201, None, None, "application/json", b"", 0)
            if self.command == "PATCH":
                changed = store.update_rows(tbl, query, json_body(), uid)
                return (200, changed, None, "application/json", None, 0) if "return=representation" in prefer \
                    else (204, None, None, "application/json", b"", 0)
            if self.command == "DELETE":
                store.delete_rows(tbl, query, uid)
                return 204, None, None, "application/json", b"", 0
        if path.startswith("/storage/v1/object/"):
            caller = self.caller(store, "storage")
            rest = path[len("/storage/v1/object/"):]
            bucket, _, object_path = rest.partition("/")
            if bucket not in BUCKETS:
                raise Refusal(404, {"statusCode": "404", "error": "Bucket not found", "message": "Bucket not found"})
            if caller is None:
                raise Refusal(401, {"statusCode": "401", "error": "Unauthorized", "message": "Sign in first"})
            if self.command == "DELETE" and not object_path:
                paths = json_body().get("prefixes") or []
                for p in paths:
                    if p.startswith(caller["id"] + "/"):
                        store.db.execute("DELETE FROM objects WHERE bucket = ? AND path = ?", (bucket, p))
                return 200, [{"name": p} for p in paths], None, "application/json", None, 0
            if not object_path.startswith(caller["id"] + "/"):
                raise Refusal(403, {"statusCode": "403", "error": "Unauthorized",
                                    "message": "new row violates row-level security policy"})
            if self.command in ("POST", "PUT"):
                store.db.execute("INSERT OR REPLACE INTO objects VALUES (?,?,?)", (bucket, object_path, raw))
                return 200, {"Key": bucket + "/" + object_path}, None, "application/json", None, 0
            if self.command == "GET":
                row = store.db.execute("SELECT data FROM objects WHERE bucket = ? AND path = ?",
                                       (bucket, object_path)).fetchone()
                if not row:
                    raise Refusal(404, {"statusCode": "404", "error": "not_found", "message": "Object not found"})
                return 200, None, None, "application/octet-stream", bytes(row[0]), 0
        if path.startswith("/functions/v1/"):
            try:
                caller = self.caller(store, "functions")
            except Refusal:
                return 401, {"error": "Invalid or expired token"}, None, "application/json", None, 0
            status, body, delay = store.function(path[len("/functions/v1/"):], raw, caller)
            return status, body, None, "application/json", None, delay
        raise Refusal(404, {"message": "Not found", "code": "404"})

    def test_route(self, path, query, raw):
        store = self.server.store
        body = json.loads(raw) if raw.strip() else {}
        args = dict(query)
        with store.lock:
            if path == "/__test/outbox":
                mails = [m for m in store.outbox if not args.get("email") or m["email"] == args["email"].lower()]
                result = mails
            elif path == "/__test/log":
                if self.command == "DELETE":
                    store.log.clear()
                result = list(store.log)
            elif path == "/__test/records":
                result = [r for r in store.records if not args.get("kind") or r["kind"] == args["kind"]]
            elif path == "/__test/rows":
                result = list(store.tables.get(args.get("table"), {}).values())
            elif path == "/__test/fault" and self.command == "DELETE":
                store.faults.clear()
                result = {}
            elif path == "/__test/fault":
                store.faults.append({"path": body["path"], "count": int(body.get("count", 1)),
                                     "status": int(body.get("status", 503)), "drop": bool(body.get("drop")), "delay_ms": int(body.get("delay_ms", 0)),
                                     "hold": bool(body.get("hold")), "held_failure": bool(body.get("held_failure")),
                                     **({"body": body["body"]} if "body" in body else {})})
                result = {}
            elif path == "/__test/release":
                for gate in store.held:
                    gate.set()
                store.held.clear()
                result = {}
            elif path == "/__test/hold":
                (store.hold.clear if body.get("hold") else store.hold.set)()
                result = {}
            elif path == "/__test/clock":
                store.clock_offset += float(body.get("advance_s", 0))
                result = {"now": iso(store.now())}
            elif path == "/__test/config":
                store.page_limit = int(body.get("page_limit", store.page_limit))
                store.token_ttl = int(body.get("token_ttl", store.token_ttl))
                result = {}
            elif path == "/__test/user":
                user = store.user_by_email(body.get("email"))
                if user and "created_at" in body:
                    user["created_at"] = body["created_at"]
                    store._save_user(user)
                result = store.public_user(user) if user else None
            elif path == "/__test/block":
                store.blocked.add(body.get("value", "").lower())
                result = {}
            elif path == "/__test/oauth_refusal":
                store.oauth_refusal = body
                result = {}
            elif path == "/__test/ai":
                store.ai_queue.setdefault(body.get("mode") or "", []).append(body)
                result = {}
            else:
                result = None
            store.commit()
            data = json.dumps(result).encode()
        self.send_response(200 if result is not None else 404)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 128


def main():
    parser = argparse.ArgumentParser(description="Quivora's local stand-in backend")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--data", required=True, help="folder of the SQLite file")
    parser.add_argument("--key", default="", help="publishable key the requests must carry (none: any)")
    parser.add_argument("--token-ttl", type=int, default=3600, help="access token lifetime in seconds")
    parser.add_argument("--page-limit", type=int, default=1000, help="most rows one select returns")
    parser.add_argument("--print-mail", action="store_true", help="print one-time codes and reset links")
    parser.add_argument("--test-routes", action="store_true",
                        help="serve the /__test/ routes (outbox, rows, clock, faults): for tests only")
    options = parser.parse_args()
    if options.host not in ("127.0.0.1", "localhost", "::1"):
        parser.error("the stand-in only listens on loopback")
    server = Server((options.host, options.port), Handler)
    server.key = options.key
    server.test_routes = options.test_routes
    server.store = Store(options.data, options.token_ttl, options.page_limit, options.print_mail)
    print("port %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever(poll_interval=0.2)
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
