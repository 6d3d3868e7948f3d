#!/usr/bin/env python3
"""Where a thread waits: reads `perf script` output of sched:sched_switch
events recorded system-wide with call graphs (the thread switched out, and
switched in again), and sums the time the thread spent off its core by what
it was doing when it left: the first named functions of its call stack.

    gui_waits.py PERF_SCRIPT_OUTPUT TID

Prints the span, the time on and off the core, and the waits by call site,
longest first. A thread taken off while runnable is counted as "preempted".
"""
import collections
import re
import sys

EVENT = re.compile(r"\s*(\d+)\s+([\d.]+): sched:sched_switch: (.*)")
# Frames that say nothing of what the thread was doing: the kernel's
# scheduling, libc's locks, frames without a symbol.
UNNAMED = re.compile(r"^(\[unknown\]|_|schedule|futex|do_|entry_|exit_|lll_|pthread|start_thread|clone)")
FRAMES_SHOWN = 3
LINES_SHOWN = 8


def events(lines):
    """Each event with its whole call stack, innermost frame first."""
    current = None
    for line in lines:
        match = EVENT.match(line)
        if match:
            if current is not None:
                yield current
            current = {"time": float(match.group(2)), "trace": match.group(3), "stack": []}
        elif current is not None and line.strip():
            parts = line.split(None, 1)
            if len(parts) == 2:
                current["stack"].append(parts[1].split(" (")[0].strip())
    if current is not None:
        yield current


def call_site(event):
    if re.search(r"prev_state=R\b", event["trace"]):
        return "preempted"
    named = [frame for frame in event["stack"] if not UNNAMED.match(frame) and "inlined" not in frame]
    return " < ".join(named[:FRAMES_SHOWN]) or "(no named frame)"


def main():
    path, tid = sys.argv[1], sys.argv[2]
    waited = collections.Counter()
    times = collections.Counter()
    left_at = site = None
    first = last = None
    with open(path, errors="replace") as lines:
        for event in events(lines):
            first = event["time"] if first is None else first
            last = event["time"]
            if f"prev_pid={tid} " in event["trace"]:
                left_at, site = event["time"], call_site(event)
            elif f"next_pid={tid} " in event["trace"] and left_at is not None:
                waited[site] += event["time"] - left_at
                times[site] += 1
                left_at = None
    if first is None:
        print("no switches of that thread recorded")
        return 1
    span = last - first
    off = sum(waited.values())
    print(f"over {span * 1000:.0f} ms: on its core {(span - off) * 1000:.0f} ms, off it {off * 1000:.0f} ms")
    for site, seconds in waited.most_common(LINES_SHOWN):
        print(f"{seconds * 1000:8.1f} ms {times[site]:6d} waits  {site[:150]}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
