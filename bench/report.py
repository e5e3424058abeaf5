#!/usr/bin/python3
"""Prints each figure that bench/run.sh measured beside its budget.

    report.py DIR    (DIR holds frame.json, startup.jsonl and play.json)
"""

import json
import os
import statistics
import sys

FRAME_60HZ_US = 1e6 / 60
FRAME_BUDGET_US = 500
CPU_BUDGET = 0.10
STARTUP_BUDGET_S = 0.5


def frame_times(path):
    """{live sparks: microseconds per frame}."""
    with open(path) as f:
        report = json.load(f)
    times = {}
    for run in report["benchmarks"]:
        if run.get("run_type", "iteration") == "iteration" and run["name"].startswith("BM_PlayFrame/"):
            sparks = int(run["name"].split("/")[1])
            scale = {"us": 1, "ms": 1e3, "ns": 1e-3}[run["time_unit"]]
            times[sparks] = run["real_time"] * scale
    return times


def startup_runs(path):
    with open(path) as f:
        return [json.loads(line) for line in f if line.strip()]


def verdict(ok):
    return "ok" if ok else "OVER BUDGET"


def line(figure, measured, budget, ok):
    print("%-44s %-26s %-12s %s" % (figure, measured, budget, "" if ok is None else verdict(ok)))


def report_frame(times):
    frame = times.get(150)
    if frame is None:
        return
    line("play frame: 9 moles up, 150 sparks", "%.0f us (%.1f %% of 1/60 s)"
         % (frame, 100 * frame / FRAME_60HZ_US), "<= 500 us", frame <= FRAME_BUDGET_US)
    others = ", ".join("%d sparks %.0f us" % (n, t) for n, t in sorted(times.items()) if n != 150)
    print("    (no pacing, dummy video driver; %s)" % others)


def report_cpu(play):
    share = play["round_cpu_share"]
    line("processor, a whole round of the program", "%.1f %% of one core" % (100 * share),
         "<= 10 %", share <= CPU_BUDGET)
    threads = ", ".join("%s %.1f %%" % (name, 100 * value)
                        for name, value in play["round_threads_cpu_share"].items() if value > 0)
    print("    (%.1f s of processor in %.1f s, %d hits; by thread: %s)"
          % (play["round_cpu_s"], play["round_wall_s"], play["round_hits"], threads))


def report_startup(play, runs):
    seen = play["startup_s"]
    line("start-up to the first title frame", "%.2f s (seen on screen)" % seen, "<= 0.5 s",
         seen <= STARTUP_BUDGET_S)
    print("    (the program's median of %d runs: %s s)"
          % (len(play["startup_runs_s"]), " ".join("%.2f" % s for s in play["startup_runs_s"])))
    if not runs:
        return
    totals = [run["total_ms"] for run in runs]
    median = statistics.median(totals)
    typical = min(runs, key=lambda run: abs(run["total_ms"] - median))
    tunes = sum(pack["load_ms"] for pack in typical["packs"])
    expand = sum(pack["expand_ms"] for pack in typical["packs"])
    print("    (in the process, %d runs: median %.0f ms, best %.0f ms; in the median run the"
          " three tunes take %.0f ms, %.0f %%, of which expanding %.2f ms and decoding the rest;"
          " kit start %.0f ms, loading texts %.0f ms, title %.0f ms)"
          % (len(runs), median, min(totals), tunes, 100 * tunes / typical["total_ms"], expand,
             typical["kit_ms"], typical["loading_text_ms"], typical["title_ms"]))


def report_memory(play):
    line("peak resident memory, start-up + a round", "%.1f MiB (VmHWM)" % (play["peak_rss_kib"] / 1024),
         "-", None)


def main():
    folder = sys.argv[1]
    play_path = os.path.join(folder, "play.json")
    with open(play_path) as f:
        play = json.load(f)
    line("figure", "measured", "budget", None)
    report_frame(frame_times(os.path.join(folder, "frame.json")))
    report_cpu(play)
    report_startup(play, startup_runs(os.path.join(folder, "startup.jsonl")))
    report_memory(play)
    load = os.getloadavg()
    print("(load average while measuring: %.1f %.1f %.1f on %d processors)"
          % (load[0], load[1], load[2], os.cpu_count()))


if __name__ == "__main__":
    main()
