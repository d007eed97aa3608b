#!/usr/bin/env python3
"""Memory over a long session: a new player starts at the title, opens JOY
and clears level after level through the game itself (every block dragged to
its place in the level's solution, then the clear menu's Next), on past the
skin screen that every 50th clear opens and into RELAX after JOY's 200. The
script marks each clear in the log (`log cleared N`); at every mark this tool
reads the game's resident memory from /proc, and at the end prints the curve
and whether the targets hold:

  - from the tenth clear on, RSS after each clear stays within 2 MiB
    (highest minus lowest of those samples; what the skin screen and the
    main menu hold between clears is printed beside it);
  - the peak RSS of the whole run (the kernel's high-water mark, so also
    between samples) stays under 90 MB (--peak-limit, in MB of 10^6 bytes).

    bench/LongSession.py VEMO VEMOCTL [--clears N] [--windowed WxH]
                                      [--every K] [--keep DIR]

--windowed plays in a window of that size (1080x1920 for the figures); with
no display it runs itself under xvfb-run. Exit status: 0 when the session
ran through and every target that the run is long enough to judge holds, 1
when a target does not hold, 2 when the session did not run through (a
failed script, a level not cleared). A run of ten clears or fewer judges
only the peak.

Examples:
    bench/LongSession.py build/app/vemo/vemo build/app/vemoctl --clears 150
    bench/LongSession.py build/app/vemo/vemo build/app/vemoctl --clears 300 \\
        --windowed 1080x1920
"""
import argparse
import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tools" / "scenes"))
import make_flow_scripts as flow  # noqa: E402

MIB = 1024 * 1024
SETTLE_CLEARS = 10
SPREAD_LIMIT_MIB = 2.0
# (pack name for the level files, index on the main menu, levels)
PACKS = [("joy", 0, 200), ("relax", 1, 200), ("happy", 2, 100), ("delight", 3, 100)]
# The main menu's attendance card and rating prompt
# (tools/scenes/make_menu_scenes.py): OK, No thanks.
ATTENDANCE_OK = (540, 1390)
RATE_NO = (540, 1258)
SKIN_EVERY, SKIN_UNTIL = 50, 300  # the clear menu's Next opens the skins then


def place(clear):
    """(pack, menu index, level, levels in the pack) of a session's clear
    number, counted from 1 over the packs in order."""
    for pack, index, levels in PACKS:
        if clear <= levels:
            return pack, index, clear, levels
        clear -= levels
    raise ValueError("past the last pack")


def session_script(first, clears):
    """The session as one script for `vemo --script`: from the title when
    it starts at the first clear, else on the play screen of that level
    (`vemo --pack P --level N`, the earlier levels marked cleared)."""
    rows = ["# A long session: level after level cleared through the game;",
            "# written by bench/LongSession.py",
            # A morning, so that no new day begins during the session.
            "clock 2026-06-01T08:00:00"]
    if first == 1:
        rows += ["expect-scene Init", "wait 2.5", "expect-scene Main", "wait 1.2", "log main"]
    opened = first > 1
    for done in range(first, first + clears):
        pack, index, level, levels = place(done)
        if not opened:
            if done > 1:
                # The last level's Next led home, where the day's attendance
                # card (not stamped yet in a fresh data folder) and then
                # the rating prompt (ten levels cleared) open; the next
                # pack from there.
                rows += ["expect-scene Main", "wait 1.2", f"log main {done - 1}"]
                flow.click(rows, ATTENDANCE_OK, "the attendance card's OK")
                rows += ["wait 0.3"]
                flow.click(rows, RATE_NO, "the rating prompt's No thanks")
                rows += ["wait 0.5"]
            flow.click(rows, flow.pack_button(index), pack.upper())
            rows += ["wait 0.3", "expect-scene Select"]
            flow.click(rows, flow.level_button(level), f"level {level}")
            rows += ["wait 0.3"]
            opened = True
        rows += ["expect-scene Play", "wait 1.3"]
        flow.solve(rows, pack, level)
        rows += ["wait 3.5", f"log cleared {done}"]
        flow.click(rows, flow.CLEAR_NEXT, "Next")
        rows += ["wait 0.3"]
        if level == levels:
            opened = False
        elif done % SKIN_EVERY == 0 and done <= SKIN_UNTIL:
            rows += ["expect-scene Skin", "wait 1", f"log skins {done}", "key back", "wait 0.3"]
    rows += ["log end"]
    return "\n".join(rows) + "\n"


def cleared_key(pack):
    return f"Cleared{pack.capitalize()}Level"


def memory(pid):
    """(RSS, peak RSS) of a process in bytes, from /proc/PID/status."""
    found = {}
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            key, _, value = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                found[key] = int(value.split()[0]) * 1024
    return found.get("VmRSS", 0), found.get("VmHWM", 0)


def mib(n):
    return f"{n / MIB:.1f}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("vemo")
    parser.add_argument("vemoctl")
    parser.add_argument("--clears", type=int, default=150)
    parser.add_argument("--first", type=int, default=1,
                        help="start at this clear of the session (1: from the title)")
    parser.add_argument("--windowed", metavar="WxH")
    parser.add_argument("--every", type=int, default=10, help="print every K-th clear")
    parser.add_argument("--peak-limit", type=float, default=90.0, help="MB (10^6 bytes)")
    parser.add_argument("--keep", metavar="DIR", help="keep the data folder and script there")
    args = parser.parse_args()
    total = sum(levels for _, _, levels in PACKS)
    if args.first < 1 or args.clears < 1 or args.first + args.clears - 1 > total:
        parser.error(f"--first and --clears must stay within the {total} levels of the packs")
    if args.windowed and not os.environ.get("DISPLAY"):
        if not shutil.which("xvfb-run"):
            sys.exit("LongSession: --windowed needs a display or xvfb-run (package xvfb)")
        w, _, h = args.windowed.partition("x")
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", f"-screen 0 {w}x{h}x24", sys.executable,
                               *sys.argv])

    work = pathlib.Path(args.keep or tempfile.mkdtemp(prefix="vemo-long-session-"))
    data = work / "data"
    shutil.rmtree(data, ignore_errors=True)
    data.mkdir(parents=True)
    script = work / "session.vemo"
    script.write_text(session_script(args.first, args.clears))
    command = [args.vemo, "--data-dir", str(data), "--script", str(script)]
    if args.first > 1:
        # The levels before the first one are cleared already, as if played.
        earlier = args.first - 1
        for pack, _, levels in PACKS:
            done = min(levels, earlier)
            earlier -= done
            set_key = [args.vemoctl, "prefs", "set", "--data-dir", str(data)]
            if subprocess.run(set_key + [cleared_key(pack), str(done)]).returncode != 0:
                sys.exit(f"LongSession: vemoctl could not set {cleared_key(pack)}")
        pack, _, level, _ = place(args.first)
        command += ["--pack", pack, "--level", str(level)]
    command += ["--windowed", args.windowed] if args.windowed else ["--headless"]
    env = {**os.environ, "LANG": "C", "LC_ALL": "C", "SDL_AUDIODRIVER": "dummy"}
    where = "windowed " + args.windowed if args.windowed else "headless"
    print(f"vemo {where}, clears {args.first} to {args.first + args.clears - 1} "
          f"(RSS at each mark):", flush=True)
    started = time.monotonic()
    game = subprocess.Popen(command, stderr=subprocess.PIPE, stdout=subprocess.DEVNULL,
                            text=True, env=env)
    samples = []  # (mark, clears made in this run so far, seconds, rss)
    log = []
    made = 0
    peak = 0
    for line in game.stderr:
        log.append(line.rstrip("\n"))
        if not line.startswith("script: ") or game.poll() is not None:
            continue
        mark = line[len("script: "):].strip()
        try:
            rss, peak = memory(game.pid)
        except OSError:
            continue
        if mark.startswith("cleared "):
            made = int(mark.split()[1]) - args.first + 1
            show = made in (1, SETTLE_CLEARS, args.clears) or made % args.every == 0
        else:
            show = True
        samples.append((mark, made, time.monotonic() - started, rss))
        if show:
            print(f"  {mark:<12} {samples[-1][2]:7.1f} s  RSS {mib(rss):>6} MiB", flush=True)
    status = game.wait()
    seconds = time.monotonic() - started
    print(f"vemo {where}: {made} of {args.clears} clears in {seconds:.0f} s")
    if status != 0 or made != args.clears or samples[-1:][0][0:1] != ("end",):
        print("\n".join(log[-20:]))
        print(f"LongSession: the session did not run through (vemo exited {status})")
        return 2
    # The store must say the same, or a Next pressed on an uncleared board
    # would pass for a clear.
    cleared = 0
    for pack, _, _ in PACKS:
        got = subprocess.run([args.vemoctl, "prefs", "get", "--data-dir", str(data),
                              cleared_key(pack)], capture_output=True, text=True)
        cleared += int(got.stdout.strip() or 0) if got.returncode == 0 else 0
    last = args.first + args.clears - 1
    if cleared != last:
        print(f"LongSession: the save store holds {cleared} cleared levels, not {last}")
        return 2

    failed = False
    # The curve is RSS after each clear; the skin screen and the main menu
    # between packs are states of the flow, under the peak's target.
    settled = [s for s in samples if s[1] >= SETTLE_CLEARS and s[0].startswith("cleared ")]
    between = [s for s in samples if s[1] >= SETTLE_CLEARS and not s[0].startswith("cleared ")
               and s[0] != "end"]
    if args.clears > SETTLE_CLEARS and len(settled) > 1:
        values = [s[3] for s in settled]
        low, high = min(values), max(values)
        spread = (high - low) / MIB
        holds = spread <= SPREAD_LIMIT_MIB
        failed |= not holds
        lowest = next(s for s in settled if s[3] == low)
        highest = next(s for s in settled if s[3] == high)
        print(f"after each clear from the {SETTLE_CLEARS}th to the last: RSS min/median/max "
              f"{mib(low)}/{mib(statistics.median(values))}/{mib(high)} MiB "
              f"(lowest at {lowest[0]}, highest at {highest[0]}); spread {spread:.2f} MiB: "
              f"{'holds' if holds else 'does not hold'} (within {SPREAD_LIMIT_MIB:g} MiB)")
        if between:
            top = max(between, key=lambda s: s[3])
            print(f"between clears (skin screen, main menu): highest {mib(top[3])} MiB at {top[0]}")
        half = [s for s in settled if s[1] >= (SETTLE_CLEARS + args.clears) // 2]
        if len(half) > 2:
            xs, ys = [s[2] for s in half], [s[3] / MIB for s in half]
            mx, my = statistics.mean(xs), statistics.mean(ys)
            slope = sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / max(
                1e-9, sum((x - mx) ** 2 for x in xs))
            print(f"slope over the second half: {slope:+.4f} MiB/s")
    else:
        print(f"spread: not judged ({args.clears} clears; it needs more than {SETTLE_CLEARS})")
    holds = peak < args.peak_limit * 1e6
    failed |= not holds
    print(f"peak RSS {mib(peak)} MiB = {peak / 1e6:.1f} MB: "
          f"{'holds' if holds else 'does not hold'} (under {args.peak_limit:g} MB)")
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
