#!/usr/bin/env python3
"""--history against a reference written apart from the program.

Writes logs whose spans are known (a bit toggling fast, overlapping bits,
episodes across midnight and the new year, a bit still active at the end,
lines without a time or a code between), works out each episode and
summary here, and compares the program's plain and JSON output with them.
Usage: history_reference.py PROGRAM
"""
import datetime as dt
import json
import os
import subprocess
import sys
import tempfile

PROGRAM = sys.argv[1]
TEXTS = {0: "Power low", 1: "Fan stall", 3: "Relay", 7: "Sensor"}
DETAILS = {1: ("fault", "Fan blocked", "Clean the fan.")}


def table():
    rows = ["bit,text,severity,cause,remedy"]
    for bit, text in sorted(TEXTS.items()):
        severity, cause, remedy = DETAILS.get(bit, ("", "", ""))
        rows.append(f"{bit},{text},{severity},{cause},{remedy}")
    return "\n".join(rows) + "\n"


def name(bit):
    text = TEXTS.get(bit)
    return f"{bit} 0x{1 << bit:08x}" + (f" {text}" if text is not None else " (no text)")


def plain_duration(ms, millis):
    seconds, rest = divmod(ms, 1000)
    days, seconds = divmod(seconds, 86400)
    hours, seconds = divmod(seconds, 3600)
    minutes, seconds = divmod(seconds, 60)
    if days:
        text = f"{days}d{hours:02}h{minutes:02}m{seconds:02}"
    elif hours:
        text = f"{hours}h{minutes:02}m{seconds:02}"
    elif minutes:
        text = f"{minutes}m{seconds:02}"
    else:
        text = f"{seconds}"
    return text + (f".{rest:03}" if millis else "") + "s"


def reference(events):
    """events: (moment as datetime, shown text, millis, code). Plain lines and JSON objects."""
    plain, objects = [], []
    active = {}  # bit -> (moment, shown, millis)
    state = {}  # bit -> dict
    code = 0
    last = None
    for moment, shown, millis, value in events:
        last = (moment, shown, millis)
        raised = [b for b in range(32) if value >> b & 1 and not code >> b & 1]
        cleared = [b for b in range(32) if code >> b & 1 and not value >> b & 1]
        for bit in raised:
            active[bit] = (moment, shown, millis)
            s = state.setdefault(bit, {"episodes": 0, "first": shown, "last": None, "spans": [], "millis": False})
            s["episodes"] += 1
            plain.append(f"raised {name(bit)} at {shown}")
            objects.append({"episode": "raised", "time": shown, "error": error(bit)})
        for bit in cleared:
            start, start_shown, start_millis = active.pop(bit)
            ms = max(0, int((moment - start).total_seconds() * 1000))
            shows = millis or start_millis
            s = state[bit]
            s["last"] = shown
            s["spans"].append(ms)
            s["millis"] = s["millis"] or shows
            plain.append(f"cleared {name(bit)} at {shown} after {plain_duration(ms, shows)}")
            objects.append({"episode": "cleared", "time": shown, "raised": start_shown,
                            "after_seconds": ms / 1000, "error": error(bit)})
        code = value
    for bit in sorted(state):
        s = state[bit]
        spans = list(s["spans"])
        shows = s["millis"]
        if bit in active:
            start, _, start_millis = active[bit]
            spans.append(max(0, int((last[0] - start).total_seconds() * 1000)))
            shows = shows or start_millis or last[2]
        total, longest = sum(spans), max(spans)
        words = f"summary {name(bit)}: {s['episodes']} episode{'s' if s['episodes'] != 1 else ''}, "
        words += f"first raised at {s['first']}"
        if s["last"]:
            words += f", last cleared at {s['last']}"
        words += f", active {plain_duration(total, shows)} in all, longest {plain_duration(longest, shows)}"
        if bit in active:
            words += ", still active"
        plain.append(words)
        summary = {"summary": error(bit), "episodes": s["episodes"], "first_raised": s["first"]}
        if s["last"]:
            summary["last_cleared"] = s["last"]
        summary.update({"total_seconds": total / 1000, "longest_seconds": longest / 1000, "active": bit in active})
        objects.append(summary)
    return plain, objects


def error(bit):
    entry = {"bit": bit, "mask": f"0x{1 << bit:08x}", "text": TEXTS.get(bit)}
    severity, cause, remedy = DETAILS.get(bit, ("", "", ""))
    for key, value in (("severity", severity), ("cause", cause), ("remedy", remedy)):
        if value:
            entry[key] = value
    return entry


def iso_log():
    """ISO stamps with an offset, to the millisecond on some lines."""
    zone = dt.timezone(dt.timedelta(hours=1))
    start = dt.datetime(2026, 12, 31, 23, 58, 0, tzinfo=zone)
    events, lines = [], ["# started", ""]
    steps = [(0, 0x1), (5000, 0x3), (10000, 0x2)]
    # A bit toggling fast, over midnight and the new year.
    at = 100000
    for i in range(40):
        steps.append((at, 0x2 | (0x8 if i % 2 == 0 else 0)))
        at += 37 * (i % 5) + 1
    steps += [(at + 5000, 0x82), (at + 7000, 0x80), (at + 90061001, 0x81)]
    for offset_ms, value in steps:
        moment = start + dt.timedelta(milliseconds=offset_ms)
        millis = moment.microsecond != 0
        shown = moment.isoformat(timespec="milliseconds" if millis else "seconds")
        events.append((moment, shown, millis, value))
        lines.append(f"{shown} pump status=0x{value:08x} ok")
        lines.append("  continued, no time, no code")
    # A line without a time: the code takes the time of the line before.
    lines.append(f"no stamp {0x80:08X}")
    events.append((events[-1][0], events[-1][1], events[-1][2], 0x80))
    return "\r\n".join(lines) + "\n", events


def syslog_log():
    """syslog's stamps over the new year; the year from the file's time."""
    start = dt.datetime(2026, 12, 31, 23, 59, 50)
    events, lines = [], []
    for offset_s, value in [(0, 0x1), (15, 0x9), (20, 0x8), (3600 * 30, 0x0), (3600 * 30 + 1, 0x2)]:
        moment = start + dt.timedelta(seconds=offset_s)
        stamp = f"{moment:%b} {moment.day:2} {moment:%H:%M:%S}"
        events.append((moment, moment.isoformat(timespec="seconds"), False, value))
        lines.append(f"{stamp} host gw[12]: code {value:08x}")
    return "\n".join(lines) + "\n", events


def run(arguments):
    result = subprocess.run([PROGRAM, *arguments], capture_output=True)
    if result.returncode != 0 or result.stderr:
        sys.exit(f"{arguments}: status {result.returncode}, {result.stderr!r}")
    return result.stdout.decode()


def main():
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        texts = os.path.join(folder, "texts.csv")
        with open(texts, "w") as file:
            file.write(table())
        for label, (log, events) in (("iso", iso_log()), ("syslog", syslog_log())):
            path = os.path.join(folder, label + ".log")
            with open(path, "w", newline="") as file:
                file.write(log)
            reference_time = dt.datetime(2027, 1, 5).timestamp()
            os.utime(path, (reference_time, reference_time))
            plain, objects = reference(events)
            got_plain = run(["--history", "--texts", texts, path]).splitlines()
            got_json = [json.loads(line) for line in run(["--history", "--json", "--texts", texts, path]).splitlines()]
            for kind, want, got in (("plain", plain, got_plain), ("json", objects, got_json)):
                if want != got:
                    failures += 1
                    print(f"{label} {kind}: differs", file=sys.stderr)
                    for i in range(max(len(want), len(got))):
                        w = want[i] if i < len(want) else None
                        g = got[i] if i < len(got) else None
                        if w != g:
                            print(f"  want {w}\n  got  {g}", file=sys.stderr)
                            break
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
