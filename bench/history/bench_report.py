#!/usr/bin/env python3
"""bytrove-report's speed beside vnstat's, each on its own data, in one run.

Ten years of history at fifty sessions a day (182,500 records) for one
connection; `-d --json` over all of it and `-s --json` over one month are
timed as whole process runs (start-up included), and `vnstat --json d 0`
(every day) on a vnstat database of the same ten years. Prints the median and
the spread (fastest, slowest) of each and the ratio of the medians.

usage: bench/history/bench_report.py [BYTROVE_REPORT] [RUNS]
(default build/release/history/bytrove-report, 30 runs; needs the packages of
BYTROVE_BENCH_PACKAGES in scripts/deps.sh)
"""
import os
import resource
import shutil
import sqlite3
import statistics
import struct
import subprocess
import sys
import tempfile
import time

NAME = "GPRS 中国_1"
YEARS = 10
PER_DAY = 50


def write_history(root):
    work = os.path.join(root, "Program Files", "Bytrove", "WorkDir")
    os.makedirs(work)
    start = int(time.mktime((2016, 12, 1, 0, 0, 0, 0, 0, -1)))
    days = YEARS * 365
    with open(os.path.join(work, NAME + ".hst"), "wb") as f:
        f.write(bytes(32))
        chunk = []
        for d in range(days):
            base = start + d * 86400
            for k in range(PER_DAY):
                chunk.append(struct.pack("<qIIIIII", base + k * 1700, 100000 + k, 20000 + k, 0, 600, 0, 0))
            if len(chunk) > 50000:
                f.write(b"".join(chunk))
                chunk = []
        f.write(b"".join(chunk))
    return start, days


def write_vnstat(root, start, days):
    db = os.path.join(root, "vnstat")
    os.makedirs(db)
    cfg = os.path.join(root, "vnstat.conf")
    with open(cfg, "w") as f:
        f.write('DatabaseDir "%s"\nDailyDays -1\nMonthlyMonths -1\nListDays 0\n' % db)
    subprocess.run(["vnstatd", "--config", cfg, "--initdb"], check=True, capture_output=True)
    subprocess.run(["vnstat", "--config", cfg, "--add", "-i", "bench0", "--force"], check=True,
                   capture_output=True)
    con = sqlite3.connect(os.path.join(db, "vnstat.db"))
    iface = con.execute("select id from interface where name='bench0'").fetchone()[0]
    rows = [(iface, time.strftime("%Y-%m-%d", time.localtime(start + d * 86400)), 5000000 + d, 1000000 + d)
            for d in range(days)]
    con.executemany("insert into day (interface, date, rx, tx) values (?, ?, ?, ?)", rows)
    con.commit()
    con.close()
    return cfg


def cpu_of_children():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime


def timed(argv, env, runs):
    """Wall and CPU (user + system) milliseconds of each run; on a shared
    machine the CPU time is the steadier of the two."""
    wall, cpu = [], []
    for _ in range(runs):
        c, t = cpu_of_children(), time.perf_counter()
        p = subprocess.run(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        wall.append((time.perf_counter() - t) * 1000)
        cpu.append((cpu_of_children() - c) * 1000)
        if p.returncode != 0:
            sys.exit("%s failed: %s" % (argv, p.stderr.decode()))
    return wall, cpu, len(p.stdout)


def main():
    report = sys.argv[1] if len(sys.argv) > 1 else "build/release/history/bytrove-report"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 30
    root = tempfile.mkdtemp(prefix="bytrove-bench-report.")
    try:
        start, days = write_history(os.path.join(root, "device"))
        cfg = write_vnstat(root, start, days)
        env = dict(os.environ, BYTROVE_DEVICE_ROOT=os.path.join(root, "device"))
        now = ["--now", "2026-11-30 12:00"]
        cases = [
            ("bytrove-report -d --json (10 years)", [report, "-c", NAME, "-d", "--json"] + now),
            ("bytrove-report -d table (10 years)", [report, "-c", NAME, "-d"] + now),
            ("bytrove-report -s --json (one month)",
             [report, "-c", NAME, "-s", "--json", "--from", "2026-10-01", "--to", "2026-10-31"] + now),
            ("bytrove-report (summary)", [report] + now),
            ("bytrove-report --help (start-up)", [report, "--help"]),
            ("vnstat --json d 0 (10 years)", ["vnstat", "--config", cfg, "-i", "bench0", "--json", "d", "0"]),
        ]
        wall_med, cpu_med = {}, {}
        print("%d records, %d days; %d runs each; milliseconds per process run; load %.1f" %
              (days * PER_DAY, days, runs, os.getloadavg()[0]))
        print("%-38s %24s   %24s" % ("", "wall: median (min-max)", "cpu: median (min-max)"))
        for label, argv in cases:
            wall, cpu, size = timed(argv, env, runs)
            wall_med[label], cpu_med[label] = statistics.median(wall), statistics.median(cpu)
            print("%-38s %7.1f (%6.1f-%6.1f)   %7.1f (%6.1f-%6.1f)  %7d bytes" %
                  (label, wall_med[label], min(wall), max(wall), cpu_med[label], min(cpu), max(cpu), size))
        ours, theirs = "bytrove-report -d --json (10 years)", "vnstat --json d 0 (10 years)"
        print("ratio -d --json / vnstat: wall %.2f, cpu %.2f" %
              (wall_med[ours] / wall_med[theirs], cpu_med[ours] / cpu_med[theirs]))
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
