#!/usr/bin/env python3
"""Times each engine operation against its command-line peer.

Runs peer and engine alternately, checks once that each one's output is right,
and prints medians, ratios and each program's own peak memory.
Usage: ratios.py BUILD_DIR [--mib N] [--small-mib N] [--runs N] [--dir FOLDER]
                 [--ops LIST] [--markdown] [--no-judge]
"""
import argparse
import datetime
import filecmp
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TARGETS = {"split": 1.1, "join": 1.1, "split-small": 1.1, "join-small": 1.0,
           "checksum": 1.05, "compare": 0.5}
WINDOW_TARGET = 1.2  # with the progress window attached, against the engine alone
PEAK_LIMIT_MIB = 64  # the engine's own peak resident memory
PIECE_KIB = 2048  # the pieces of the large file
SMALL_PIECE_KIB = 1  # the pieces of the many-small-pieces case
JOIN_BASE = "w"  # the joins' pieces are w.001, w.002, ...: short, for cat's command line


def run(measure, argv, stdout=None, cwd=None):
    """Runs a command under the launcher; returns (seconds, the program's own
    peak resident MiB, seconds of the operation itself as the program reports
    it, else None)."""
    launcher = [measure] + (["--stdout", stdout] if stdout else [])
    with tempfile.TemporaryFile() as err:
        proc = subprocess.run(launcher + argv, stdout=subprocess.DEVNULL, stderr=err, cwd=cwd)
        err.seek(0)
        text = err.read().decode(errors="replace")
    if proc.returncode != 0:
        sys.exit(f"{argv[0]} failed ({proc.returncode}): {text[-2000:]}")
    values = {}
    for line in text.splitlines():
        key, _, value = line.partition(" ")
        if key in ("measure-seconds", "measure-peak-kib", "execute-seconds"):
            values[key] = float(value)
    return values["measure-seconds"], values["measure-peak-kib"] / 1024.0, values.get("execute-seconds")


def piece_suffix(n):
    """Ours: the number zero-padded to at least three digits (.001, .1000)."""
    return f".{n:03d}"


def piece_count(size, piece_bytes):
    return max(1, -(-size // piece_bytes))


def peer_split_argv(data, out_prefix, piece_bytes, count):
    """split with enough digits for every piece, and at least our three."""
    digits = max(3, len(str(count)))
    return ["split", "-b", str(piece_bytes), "-a", str(digits), "--numeric-suffixes=1", data, out_prefix]


def command_line_bytes(argv):
    """What execve counts against its limit: the strings, their pointers and the
    environment's."""
    env = [f"{k}={v}" for k, v in os.environ.items()]
    return sum(len(os.fsencode(a)) + 1 + 8 for a in argv + env) + 16


def join_names(count):
    return [JOIN_BASE + piece_suffix(n) for n in range(1, count + 1)]


def write_pieces(data, folder, piece_bytes):
    """The join's input, named as ours are; made here, so that neither program
    under test makes the other's input."""
    names = []
    with open(data, "rb") as src:
        while block := src.read(piece_bytes):
            names.append(JOIN_BASE + piece_suffix(len(names) + 1))
            with open(os.path.join(folder, names[-1]), "wb") as out:
                out.write(block)
    return names


def check_pieces(folder, prefix, data, piece_bytes, count, who):
    """The pieces in FOLDER named PREFIX + number are 1..COUNT and hold DATA in
    order. Our names and the peer's pad the number differently, so they are
    matched by the number's value."""
    by_number = {}
    for name in os.listdir(folder):
        if name.startswith(prefix) and name[len(prefix):].isdigit():
            by_number[int(name[len(prefix):])] = name
    if sorted(by_number) != list(range(1, count + 1)):
        sys.exit(f"{who}: {len(by_number)} pieces in {folder}, {count} wanted")
    with open(data, "rb") as src:
        for n in range(1, count + 1):
            with open(os.path.join(folder, by_number[n]), "rb") as piece:
                if piece.read() != src.read(piece_bytes):
                    sys.exit(f"{who}: piece {by_number[n]} does not hold its part of {data}")


def check_same(path, data, who):
    if not filecmp.cmp(path, data, shallow=False):
        sys.exit(f"{who}: {path} differs from {data}")


def remove_pieces(folder, prefix):
    for name in os.listdir(folder):
        if name.startswith(prefix):
            os.remove(os.path.join(folder, name))


def remove_file(path):
    if os.path.exists(path):
        os.remove(path)


class Case:
    """One operation: its peer's run and ours, the clean-up between runs, and
    the check of the output a run left (None where the output is a figure
    that is checked once before the timing)."""

    def __init__(self, name, label, peer_label, peer, ours, clean=lambda: None, check=None):
        self.name, self.label, self.peer_label = name, label, peer_label
        self.peer, self.ours, self.clean, self.check = peer, ours, clean, check


def make_cases(args, ops, work, measure, tool):
    """The selected cases, their files made."""
    data = os.path.join(work, "data.bin")
    size = args.mib << 20
    with open(data, "wb") as f:
        for _ in range(args.mib):
            f.write(os.urandom(1 << 20))
    copy = os.path.join(work, "copy.bin")
    if "compare" in ops:
        shutil.copyfile(data, copy)
    small = os.path.join(work, "small.bin")
    small_size = min(args.small_mib, args.mib) << 20
    if "split-small" in ops or "join-small" in ops:
        with open(data, "rb") as src, open(small, "wb") as out:
            out.write(src.read(small_size))

    cases = []

    def add_split_and_join(suffix, source, source_size, piece_kib, label):
        piece_bytes = piece_kib * 1024
        count = piece_count(source_size, piece_bytes)
        if "split" + suffix not in ops and "join" + suffix not in ops:
            return
        out_dir = os.path.join(work, "split" + suffix)
        os.mkdir(out_dir)
        prefix = os.path.basename(source) + "."
        peer_argv = peer_split_argv(source, os.path.join(out_dir, prefix), piece_bytes, count)
        cases.append(Case(
            "split" + suffix, f"split into {label} pieces", " ".join(peer_argv[:6]),
            lambda: run(measure, peer_argv),
            lambda program=tool: run(measure, [program, "split", source, str(piece_kib), out_dir]),
            lambda: remove_pieces(out_dir, prefix),
            lambda who: check_pieces(out_dir, prefix, source, piece_bytes, count, who)))

        # The pieces in a folder of their own, given by short relative names,
        # to both: `cat` with every piece on its command line, one process
        # reading each piece in turn as our join does. A file list through
        # xargs would start several processes, and absolute names would make
        # 65,536 pieces overrun the command line's limit.
        if "join" + suffix not in ops:
            return
        piece_dir = os.path.join(work, "pieces" + suffix)
        os.mkdir(piece_dir)
        names = write_pieces(source, piece_dir, piece_bytes)
        joined = os.path.join(piece_dir, JOIN_BASE)
        cases.append(Case(
            "join" + suffix, f"join of {label} pieces", "cat",
            lambda: run(measure, ["cat"] + names, stdout=joined, cwd=piece_dir),
            lambda program=tool: run(measure, [program, "join", names[0]], cwd=piece_dir),
            lambda: remove_file(joined),
            lambda who: check_same(joined, source, who)))

    add_split_and_join("", data, size, PIECE_KIB, "2 MiB")
    add_split_and_join("-small", small, small_size, SMALL_PIECE_KIB, "1 KiB")
    cases.append(Case("checksum", "checksum", "md5sum", lambda: run(measure, ["md5sum", data]),
                      lambda program=tool: run(measure, [program, "checksum", data])))
    cases.append(Case("compare", "compare of two equal files", "cmp",
                      lambda: run(measure, ["cmp", data, copy]),
                      lambda program=tool: run(measure, [program, "compare", data, copy])))

    # The results that are figures must agree before the times mean anything.
    if "checksum" in ops:
        want = subprocess.run(["md5sum", data], capture_output=True, text=True).stdout.split()[0]
        got = subprocess.run([tool, "checksum", data], capture_output=True, text=True).stdout.strip()
        if got.lower() != want:
            sys.exit(f"checksum differs: {got} vs {want}")
    if "compare" in ops:
        got = subprocess.run([tool, "compare", data, copy], capture_output=True, text=True).stdout.strip()
        if got != "-1":
            sys.exit(f"compare of two equal files gives {got}, not -1")
    return [c for c in cases if c.name in ops]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--mib", type=int, default=1024, help="size of the file (MiB)")
    ap.add_argument("--small-mib", type=int, default=64,
                    help="size of the file split into 1 KiB pieces (MiB, at most --mib)")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--dir", default=None)
    ap.add_argument("--ops", default=",".join(TARGETS), help="comma-separated operations to time")
    ap.add_argument("--markdown", action="store_true",
                    help="also print the figures as the README's tables")
    ap.add_argument("--no-judge", action="store_true",
                    help="only run everything once through (for CI); exit 0 unless a run fails")
    args = ap.parse_args()
    if args.mib < 1 or args.small_mib < 1 or args.runs < 1:
        ap.error("--mib, --small-mib and --runs must be at least 1")
    ops = args.ops.split(",")
    unknown = [op for op in ops if op not in TARGETS]
    if unknown:
        ap.error(f"unknown operation {', '.join(unknown)}; known: {', '.join(TARGETS)}")
    for op, mib, piece_kib in (("join", args.mib, PIECE_KIB),
                               ("join-small", min(args.small_mib, args.mib), SMALL_PIECE_KIB)):
        count = piece_count(mib << 20, piece_kib * 1024)
        if op in ops and command_line_bytes(["cat"] + join_names(count)) > os.sysconf("SC_ARG_MAX"):
            ap.error(f"{op}: cat of {count} pieces would overrun the command line's limit "
                     f"({os.sysconf('SC_ARG_MAX')} bytes); choose a smaller size")
    build = os.path.abspath(args.build)  # runs start in the pieces' folders
    measure = os.path.join(build, "bench", "tolvane-measure")
    tool = os.path.join(build, "bench", "tolvane-run")
    window_tool = os.path.join(build, "bench", "tolvane-run-window")
    os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")
    load_before = os.getloadavg()[0]

    work = os.path.abspath(tempfile.mkdtemp(prefix="tolvane-ratios-", dir=args.dir))
    try:
        selected = make_cases(args, ops, work, measure, tool)
        floor = run(measure, ["true"])[1]
        small_mib = min(args.small_mib, args.mib)
        print(f"{args.mib} MiB file, {small_mib} MiB in 1 KiB pieces, {args.runs} alternating runs, "
              f"{os.cpu_count()} cores, load {load_before:.1f}"
              + (", not judged" if args.no_judge else ""))
        print(f"peak = the program's own peak resident memory (`true` reads {floor:.1f} MiB)")
        print(f"{'operation':12} {'peer':40} {'peer s':>8} {'ours s':>8} {'ratio':>6} "
              f"{'target':>6} {'peer MiB':>8} {'ours MiB':>8}")
        failed = False

        def settle(clean):
            # Removing a large output leaves work to the kernel; let it
            # finish so the next run doesn't pay for it.
            clean()
            os.sync()
            time.sleep(0.3)

        def alternate(case, first, second, own_time=False):
            """Medians of both (whole runs, or the operations' own times) and
            the peaks; the first run of each is checked."""
            pick = 2 if own_time else 0
            times, peaks = ([], []), ([], [])
            for i in range(args.runs):
                for side, (who, program) in enumerate((first, second)):
                    settle(case.clean)
                    result = program()
                    if i == 0 and case.check:
                        case.check(who)
                    times[side].append(result[pick])
                    peaks[side].append(result[1])
            case.clean()
            return [statistics.median(t) for t in times], [max(p) for p in peaks]

        rows, window_rows = [], []
        for case in selected:
            (peer_s, ours_s), (peer_peak, ours_peak) = alternate(
                case, (case.peer_label, case.peer), ("ours", case.ours))
            ratio = ours_s / peer_s
            ok = ratio <= TARGETS[case.name] and ours_peak < PEAK_LIMIT_MIB
            failed |= not ok
            rows.append((case, peer_s, ours_s, ratio, peer_peak, ours_peak))
            print(f"{case.name:12} {case.peer_label:40} {peer_s:8.3f} {ours_s:8.3f} {ratio:6.2f} "
                  f"{TARGETS[case.name]:6.2f} {peer_peak:8.1f} {ours_peak:8.1f}"
                  f"{'' if ok or args.no_judge else '  MISSED'}", flush=True)

        if os.path.exists(window_tool):
            print()
            # The operation's own time in both: the window's program start is
            # not part of a run the user starts from an open window.
            print(f"{'operation':12} {'engine s':>8} {'window s':>8} {'ratio':>6} {'target':>6}")
            for case in selected:
                (engine_s, window_s), _ = alternate(
                    case, ("ours", case.ours), ("window", lambda: case.ours(window_tool)), own_time=True)
                ratio = window_s / engine_s
                ok = ratio <= WINDOW_TARGET
                failed |= not ok
                window_rows.append((case, engine_s, window_s, ratio))
                print(f"{case.name:12} {engine_s:8.3f} {window_s:8.3f} {ratio:6.2f} "
                      f"{WINDOW_TARGET:6.2f}{'' if ok or args.no_judge else '  MISSED'}", flush=True)

        if args.markdown:
            print_markdown(args, small_mib, load_before, os.getloadavg()[0], rows, window_rows)
        return 1 if failed and not args.no_judge else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


def cpu_model():
    try:
        with open("/proc/cpuinfo", encoding="utf-8") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return "unknown processor"


def print_markdown(args, small_mib, load_before, load_after, rows, window_rows):
    """The figures as the README's Performance section shows them."""
    print()
    print(f"Latest figures, measured on {datetime.date.today().isoformat()} on {os.cpu_count()} cores "
          f"({cpu_model()}), load average {load_before:.1f} at the start and {load_after:.1f} at the end, "
          f"{args.mib} MiB file ({small_mib} MiB for the 1 KiB pieces) in the page cache, "
          f"medians of {args.runs} alternating runs:")
    print()
    print("| operation | peer | peer s | Tolvane s | ratio | target | peer peak | Tolvane peak |")
    print("|---|---|---|---|---|---|---|---|")
    for case, peer_s, ours_s, ratio, peer_peak, ours_peak in rows:
        print(f"| {case.label} | `{case.peer_label}` | {peer_s:.3f} | {ours_s:.3f} | {ratio:.2f} | "
              f"{TARGETS[case.name]:.2f} | {peer_peak:.1f} MiB | {ours_peak:.1f} MiB |")
    if window_rows:
        print()
        print("With the progress window attached (the operation's own time in both):")
        print()
        print("| operation | engine alone s | with window s | ratio | target |")
        print("|---|---|---|---|---|")
        for case, engine_s, window_s, ratio in window_rows:
            print(f"| {case.label} | {engine_s:.3f} | {window_s:.3f} | {ratio:.2f} | {WINDOW_TARGET:.2f} |")


if __name__ == "__main__":
    sys.exit(main())
