#!/usr/bin/env python3
"""Times each engine operation against its command-line peer on one file.

Runs peer and engine alternately, prints medians, ratios and peak memory.
Usage: ratios.py BUILD_DIR [--mib N] [--runs N] [--dir FOLDER] [--ops LIST] [--no-judge]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TARGETS = {"split": 1.1, "join": 1.1, "checksum": 1.05, "compare": 0.5}
WINDOW_TARGET = 1.2  # with the progress window attached, against the engine alone


def run(argv, stdout=subprocess.DEVNULL):
    """Runs a command; returns (seconds, peak resident MiB, seconds of the
    operation itself as the program reports it, else None)."""
    with tempfile.TemporaryFile() as err:
        start = time.perf_counter()
        proc = subprocess.Popen(argv, stdout=stdout, stderr=err)
        _, status, usage = os.wait4(proc.pid, 0)
        seconds = time.perf_counter() - start
        proc.returncode = os.waitstatus_to_exitcode(status)
        err.seek(0)
        text = err.read().decode(errors="replace")
        if proc.returncode != 0:
            sys.exit(f"{argv[0]} failed ({proc.returncode}): {text[-2000:]}")
    own = [float(line.split()[1]) for line in text.splitlines() if line.startswith("execute-seconds ")]
    return seconds, usage.ru_maxrss / 1024.0, own[0] if own else None


def make_data(folder, mib):
    data = os.path.join(folder, "data.bin")
    with open(data, "wb") as f:
        for _ in range(mib):
            f.write(os.urandom(1 << 20))
    copy = os.path.join(folder, "copy.bin")
    shutil.copyfile(data, copy)
    return data, copy


def remove_pieces(folder, prefix):
    for name in os.listdir(folder):
        if name.startswith(prefix):
            os.remove(os.path.join(folder, name))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--mib", type=int, default=1024)
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--dir", default=None)
    ap.add_argument("--ops", default="split,join,checksum,compare",
                    help="comma-separated operations to time")
    ap.add_argument("--no-judge", action="store_true",
                    help="only run everything once through (for CI); exit 0 unless a run fails")
    args = ap.parse_args()
    tool = os.path.join(args.build, "bench", "tolvane-run")
    window_tool = os.path.join(args.build, "bench", "tolvane-run-window")
    os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")

    work = tempfile.mkdtemp(prefix="tolvane-ratios-", dir=args.dir)
    try:
        data, copy = make_data(work, args.mib)
        piece_dir = os.path.join(work, "pieces")
        os.mkdir(piece_dir)
        subprocess.run(["split", "-b", "2097152", "-a", "3", "--numeric-suffixes=1",
                        data, os.path.join(piece_dir, "whole.")], check=True)
        pieces = sorted(os.path.join(piece_dir, p) for p in os.listdir(piece_dir))
        joined = os.path.join(piece_dir, "whole")
        split_dir = os.path.join(work, "split")
        os.mkdir(split_dir)

        def peer_split():
            return run(["split", "-b", "2097152", "-a", "3", "--numeric-suffixes=1",
                        data, os.path.join(split_dir, "data.bin.")])

        def ours_split(program=tool):
            return run([program, "split", data, "2048", split_dir])

        def peer_join():
            with open(joined, "wb") as out:
                return run(["cat"] + pieces, stdout=out)

        def ours_join(program=tool):
            return run([program, "join", pieces[0]])

        cases = [
            ("split", "split -b 2097152", peer_split, ours_split,
             lambda: remove_pieces(split_dir, "data.bin.")),
            ("join", "cat", peer_join, ours_join,
             lambda: os.path.exists(joined) and os.remove(joined)),
            ("checksum", "md5sum", lambda: run(["md5sum", data]),
             lambda program=tool: run([program, "checksum", data]), lambda: None),
            ("compare", "cmp", lambda: run(["cmp", data, copy]),
             lambda program=tool: run([program, "compare", data, copy]), lambda: None),
        ]

        # The results must agree before the times mean anything.
        want = subprocess.run(["md5sum", data], capture_output=True, text=True).stdout.split()[0]
        got = subprocess.run([tool, "checksum", data], capture_output=True, text=True).stdout.strip()
        if got.lower() != want:
            sys.exit(f"checksum differs: {got} vs {want}")

        print(f"{args.mib} MiB file, {args.runs} alternating runs, {os.cpu_count()} cores"
              + (", not judged" if args.no_judge else ""))
        print(f"{'operation':10} {'peer':18} {'peer s':>8} {'ours s':>8} {'ratio':>6} "
              f"{'target':>6} {'peak MiB':>9}")
        failed = False

        def settle(clean):
            # Removing a large output leaves work to the kernel; let it
            # finish so the next run doesn't pay for it.
            clean()
            os.sync()
            time.sleep(0.3)

        def alternate(first, second, clean, own_time=False):
            """Medians of both (whole runs, or the operations' own times)."""
            pick = 2 if own_time else 0
            a_t, b_t, rss = [], [], []
            for _ in range(args.runs):
                settle(clean)
                a_t.append(first()[pick])
                settle(clean)
                result = second()
                b_t.append(result[pick])
                rss.append(result[1])
            clean()
            return statistics.median(a_t), statistics.median(b_t), max(rss)

        selected = [c for c in cases if c[0] in args.ops.split(",")]
        for name, peer_name, peer, ours, clean in selected:
            peer_s, ours_s, rss = alternate(peer, ours, clean)
            ratio = ours_s / peer_s
            ok = ratio <= TARGETS[name] and rss < 64
            failed |= not ok
            print(f"{name:10} {peer_name:18} {peer_s:8.3f} {ours_s:8.3f} {ratio:6.2f} "
                  f"{TARGETS[name]:6.2f} {rss:9.1f}{'' if ok or args.no_judge else '  MISSED'}")

        if os.path.exists(window_tool):
            print()
            # The operation's own time in both: the window's program start is
            # not part of a run the user starts from an open window.
            print(f"{'operation':10} {'engine s':>8} {'window s':>8} {'ratio':>6} {'target':>6}")
            for name, _, _, ours, clean in selected:
                engine_s, window_s, _ = alternate(ours, lambda: ours(window_tool), clean, own_time=True)
                ratio = window_s / engine_s
                ok = ratio <= WINDOW_TARGET
                failed |= not ok
                print(f"{name:10} {engine_s:8.3f} {window_s:8.3f} {ratio:6.2f} "
                      f"{WINDOW_TARGET:6.2f}{'' if ok or args.no_judge else '  MISSED'}")
        return 1 if failed and not args.no_judge else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
