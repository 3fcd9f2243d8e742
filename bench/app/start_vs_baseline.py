#!/usr/bin/env python3
"""The desktop program's start to painted table against the bare C baseline's run on the same file.

Each round starts `bench_app_open --start-once FILE` (the window shown, FILE opened, the table
painted, the process ended) and then the baseline (../shared/bench/limit.c: one read, strtod,
the sums, the report) on the same file, in turn, so both see the same machine. Prints the medians,
the program's peak memory against the file's size, and the ratio of the medians.

    bench/app/start_vs_baseline.py --bench build/bin/bench_app_open               # p200
    bench/app/start_vs_baseline.py --bench build/bin/bench_app_open --sizes p20,p200 --cpus 0-4
"""
import argparse, os, statistics, subprocess, sys, time

HERE = os.path.dirname(os.path.abspath(__file__))
# shared/ lies beside the repository (a worktree's repository is two folders deeper).
SHARED = next((p for p in (os.path.join(HERE, "..", "..", "..", "shared", "bench"),
                           os.path.join(HERE, "..", "..", "..", "..", "shared", "bench"))
               if os.path.exists(os.path.join(p, "limit.c"))), "")
SIZES = {"p20": 20, "p200": 200, "p2000": 2000}


def timed(cmd, cpus):
    if cpus:
        cmd = ["taskset", "-c", cpus] + cmd
    start = time.perf_counter()
    proc = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    wall = time.perf_counter() - start
    if proc.returncode != 0:
        sys.exit("%s exited with %d: %s" % (" ".join(cmd), proc.returncode, proc.stderr.decode()[-400:]))
    return wall, proc.stdout.decode()


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--bench", required=True, help="the bench_app_open to time")
    ap.add_argument("--shared", default=SHARED, help="the folder of limit.c and gen_data.py")
    ap.add_argument("--sizes", default="p200")
    ap.add_argument("--cpus", default="")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--work", default="/tmp/mra-bench")
    args = ap.parse_args()
    os.makedirs(args.work, exist_ok=True)
    limit = os.path.join(args.work, "limit")
    src = os.path.join(args.shared, "limit.c")
    if not os.path.exists(limit) or os.path.getmtime(limit) < os.path.getmtime(src):
        subprocess.run(["gcc", "-O2", "-o", limit, src, "-lm"], check=True)
    env_platform = os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")
    print("size   start to painted s  peak MiB (x file)   baseline s   ratio  (QT_QPA_PLATFORM=%s)" % env_platform)
    for name in args.sizes.split(","):
        data = os.path.join(args.work, "mra_n32767_p%d.csv" % SIZES[name])
        if not os.path.exists(data):
            subprocess.run([sys.executable, os.path.join(args.shared, "gen_data.py"), "--rows", "32767",
                            "--explanatory", str(SIZES[name]), "-o", data], check=True, stdout=subprocess.DEVNULL)
        size_mib = os.path.getsize(data) / 2**20
        app = [os.path.abspath(args.bench), "--start-once", data]
        base = [limit, data, os.path.join(args.work, "report-limit.csv")]
        timed(app, args.cpus); timed(base, args.cpus)  # warm-up, not counted
        a, b, peaks = [], [], []
        for _ in range(args.runs):
            wall, out = timed(app, args.cpus)
            a.append(wall); peaks.append(float(out.split()[-1]))
            b.append(timed(base, args.cpus)[0])
        peak = statistics.median(peaks)
        print("%-6s %10.3f         %7.1f (%.2fx)     %8.3f    %.3f" % (
            name, statistics.median(a), peak, peak / size_mib, statistics.median(b),
            statistics.median(a) / statistics.median(b)))


if __name__ == "__main__":
    main()
