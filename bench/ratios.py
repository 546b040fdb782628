#!/usr/bin/env python3
"""Runs the benchmark programs and prints every measure beside its baseline.

Each measure and its baseline run in one process (the program's own
repetitions); the table shows the medians and their ratio, or the time
itself where the goal is a time. Cold measures start their program once per
repetition, so each is the first thing that process does.

    bench/ratios.py BUILD_DIR/bench [--repetitions 3] [--filter TEXT] [--older OLDER_BUILD_DIR/bench]

A measure whose baseline is OLDER is timed against the same benchmark of
an older build (--older; left out without it): the two programs take turns,
one process each per repetition, and the table shows their medians.

Run it on one core (taskset -c 0): cold measures and their baselines are
separate processes, and cores of one machine can differ a lot (the same cold
run of record saves took 120 ms on one core and 200 ms on the next), so on
several cores a cold ratio compares whichever cores the processes landed on.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys

# The baseline of a measure timed against the same benchmark of an older build.
OLDER = "<older build>"

# (measure, program, benchmark, baseline, goal): a goal below 10 is a ratio,
# "<N ms" a time; None when there is none. A cold benchmark (name ending in
# "/cold") runs in a process of its own per repetition.
MEASURES = [
    ("TAdoMD load / plain sqlite3", "bench_adomd", "BM_LoadAdoMD", "BM_LoadPlainSqlite", 1.3),
    ("TAdoMD reload / plain sqlite3", "bench_adomd", "BM_ReloadAdoMD", "BM_LoadPlainSqlite", None),
    ("TAdoMD 1 000 refreshes by id", "bench_adomd", "BM_RefreshRecordById", None, None),
    ("ExecSQL inserts / plain sqlite3", "bench_connection", "BM_InsertExecSQL", "BM_InsertPlainSqlite", 1.3),
    ("OpenQuery read, every cell / plain sqlite3", "bench_connection", "BM_ReadOpenQuery", "BM_ReadPlainSqlite", 1.2),
    ("record saves / plain inserts with log rows, warm", "bench_zaznampost", "BM_RecordSaves/warm",
     "BM_PlainInsertsWithLogRows/warm", 1.5),
    ("record saves / plain inserts with log rows, cold", "bench_zaznampost", "BM_RecordSaves/cold",
     "BM_PlainInsertsWithLogRows/cold", 1.5),
    ("memory table load and sort, 100 000 rows", "bench_memtable", "BM_LoadAndSort", "BM_PlainLoadAndSort", "<100 ms"),
    ("memory table load / plain vector", "bench_memtable", "BM_Load", "BM_PlainLoad", None),
    ("memory table sort / plain vector", "bench_memtable", "BM_SortByTextAndDate", "BM_PlainSort", None),
    ("memory table filter / plain vector", "bench_memtable", "BM_FilterText", "BM_PlainFilter", None),
    ("memory table walk / plain vector", "bench_memtable", "BM_WalkWithCursor", "BM_PlainWalk", None),
    ("memory table locate / plain vector", "bench_memtable", "BM_LocateLast", "BM_PlainLocateLast", None),
    ("open a 100 000-row record list / plain read", "bench_seznopen", "BM_OpenRecordList", "BM_PlainSqliteRead", 1.5),
    ("report prepare and PDF, 1 000 rows / QPainter PDF", "bench_report", "BM_ListToPdf/1000",
     "BM_RawTextToPdf/1000", 1.1),
    ("report prepare and PDF, 10 000 rows / QPainter PDF", "bench_report", "BM_ListToPdf/10000",
     "BM_RawTextToPdf/10000", None),
    ("report text of 8 000 lines / of 1 000 lines", "bench_report", "BM_PrepareLongText/8000",
     "BM_PrepareLongText/1000", 9.0),
    ("report rich text of 8 000 lines / of 1 000 lines", "bench_report", "BM_PrepareLongRichText/8000",
     "BM_PrepareLongRichText/1000", 9.0),
    ("report, a photo per row / plain decodes of the photos", "bench_report", "BM_PicturePerRow/150",
     "BM_PlainPicturePerRow/150", 1.3),
    ("report rich text, a photo per row / plain decodes", "bench_report", "BM_RichTextPicturePerRow/12",
     "BM_PlainRichTextPicturePerRow/12", 1.3),
    ("report, a kilobyte declaring a 65 500 square JPEG refused", "bench_report", "BM_DeclaredPictureRefused/2",
     None, "<100 ms"),
    ("start to main window, 10 years x 20 plants", "bench_start", "BM_StartToMainWindow_10Years20Plants",
     "BM_StartBare", "<300 ms"),
    ("start to main window, empty database", "bench_start", "BM_StartToMainWindow_Empty", "BM_StartBare",
     "<200 ms"),
    ("marking 100 000 list rows / plain flags", "bench_seznmarks", "BM_MarkAll", "BM_PlainMarkAll", None),
    ("clearing 100 000 marks / plain flags", "bench_seznmarks", "BM_ClearAll", "BM_PlainClearAll", None),
    ("inverting 100 000 marks / plain flags", "bench_seznmarks", "BM_Invert", "BM_PlainInvert", None),
    ("poll of 25 000 new rows / plain read", "bench_aktualizujdata", "BM_PollOfNewRows",
     "BM_PlainReadOfLogAndRows", None),
    ("poll of 25 000 changed rows / plain read", "bench_aktualizujdata", "BM_PollOfChangedRows",
     "BM_PlainReadOfLogAndRows", None),
    ("invoice amounts on records / int64", "bench_prepocetcena", "BM_PrepocetCena_Zaznamy",
     "BM_PrepocetCena_Int64", None),
    ("analysis into the result list / one SQL query", "bench_infofunkce", "BM_AnalysisIntoResultList",
     "BM_GroupingAsOneSqlQuery", None),
    ("salvage of a damaged file, 200 000 rows / 25 000 rows", "bench_localsalvage",
     "BM_SalvageOfADamagedFile/scale:8/header_bit:0", "BM_SalvageOfADamagedFile/scale:1/header_bit:0", 9.0),
    ("salvage of a flipped header bit, 200 000 rows / 25 000 rows", "bench_localsalvage",
     "BM_SalvageOfADamagedFile/scale:8/header_bit:1", "BM_SalvageOfADamagedFile/scale:1/header_bit:1", 9.0),
    ("backup of a 200 MB database / older build", "bench_zaloha", "BM_ManualBackup", OLDER, 1.1),
    ("\"Ukončit se zálohou\", 200 MB database / older build", "bench_zaloha", "BM_ExitWithBackup", OLDER, 1.1),
]


def matches(run_name, name):
    """Whether a reported run is the named benchmark (the name may be followed by "/iterations:..." and such)."""
    return run_name == name or run_name.startswith(name + "/")


def pattern_of(names):
    return "^(" + "|".join(names) + ")(/|$)"


def run(program, names, repetitions):
    """Median real time in ms of each named benchmark of one run of program."""
    pattern = pattern_of(names)
    out = subprocess.run(
        [program, "--benchmark_filter=" + pattern, "--benchmark_format=json",
         "--benchmark_repetitions=%d" % repetitions, "--benchmark_report_aggregates_only=true",
         # A measure and its baseline take turns, so a change of load on the machine meets both.
         "--benchmark_enable_random_interleaving=true"],
        check=True, capture_output=True, text=True).stdout
    medians = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
            for name in names:
                if matches(b["run_name"], name):
                    medians[name] = b["real_time"] * scale
    return medians


def run_cold(program, name, repetitions):
    """Median of one-iteration runs, each in a process of its own."""
    times = []
    for _ in range(repetitions):
        out = subprocess.run([program, "--benchmark_filter=" + pattern_of([name]), "--benchmark_format=json"],
                             check=True, capture_output=True, text=True).stdout
        b = json.loads(out)["benchmarks"][0]
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
        times.append(b["real_time"] * scale)
    return statistics.median(times)


def run_against(program, older, name, repetitions):
    """Medians of the benchmark in this build and in the older one, taking turns."""
    mine, theirs = [], []
    for _ in range(repetitions):
        for path, times in ((program, mine), (older, theirs)):
            out = subprocess.run([path, "--benchmark_filter=" + pattern_of([name]), "--benchmark_format=json"],
                                 check=True, capture_output=True, text=True).stdout
            b = json.loads(out)["benchmarks"][0]
            scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
            times.append(b["real_time"] * scale)
    return statistics.median(mine), statistics.median(theirs)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("bench_dir", help="the folder holding the built benchmark programs")
    parser.add_argument("--repetitions", type=int, default=3)
    parser.add_argument("--filter", default="", help="only measures whose name holds this text")
    parser.add_argument("--older", default="", help="the benchmark folder of an older build, for the OLDER baselines")
    args = parser.parse_args()

    chosen = [m for m in MEASURES if args.filter.lower() in m[0].lower() and (m[3] != OLDER or args.older)]
    # Warm measures of one program in one process.
    wanted = {}
    for _, program, bench, base, _ in chosen:
        for name in (bench, base):
            if name and base != OLDER and not name.endswith("/cold"):
                wanted.setdefault(program, []).append(name)
    times = {}
    for _, program, bench, base, _ in chosen:
        if base == OLDER:
            times[(program, bench)], times[(program, OLDER + bench)] = run_against(
                os.path.join(args.bench_dir, program), os.path.join(args.older, program), bench, args.repetitions)
    for program, names in wanted.items():
        path = os.path.join(args.bench_dir, program)
        if not os.path.exists(path):
            print("missing: " + path, file=sys.stderr)
            continue
        for name, t in run(path, sorted(set(names)), args.repetitions).items():
            times[(program, name)] = t
    for _, program, bench, base, _ in chosen:
        for name in (bench, base):
            if name and name.endswith("/cold") and os.path.exists(os.path.join(args.bench_dir, program)):
                times[(program, name)] = run_cold(os.path.join(args.bench_dir, program), name, args.repetitions)

    rows = [("measure", "time ms", "baseline ms", "ratio", "goal", "")]
    for label, program, bench, base, goal in chosen:
        t = times.get((program, bench))
        b = times.get((program, OLDER + bench if base == OLDER else base)) if base else None
        ratio = t / b if t is not None and b else None
        if isinstance(goal, str):
            limit = float(goal.strip("<ms "))
            met = "" if t is None else ("met" if t < limit else "NOT met")
            goal_text = goal
        elif goal is not None:
            met = "" if ratio is None else ("met" if ratio <= goal else "NOT met")
            goal_text = "<= %.1fx" % goal
        else:
            met, goal_text = "", ""
        rows.append((label, "-" if t is None else "%.1f" % t, "-" if b is None else "%.1f" % b,
                     "-" if ratio is None else "%.2fx" % ratio, goal_text, met))
    widths = [max(len(r[i]) for r in rows) for i in range(len(rows[0]))]
    for r in rows:
        print("  ".join(c.ljust(widths[i]) if i == 0 else c.rjust(widths[i]) for i, c in enumerate(r)).rstrip())


if __name__ == "__main__":
    main()
