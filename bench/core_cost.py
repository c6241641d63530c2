#!/usr/bin/env python3
"""The C++ core's own instructions per macro use, for checkouts side by side.

Usage: bench/core_cost.py [--size N] CRATE_DIR...

For each checkout the macro crate is built by cargo in a fresh target
folder, so that its build script compiles the core as a user's build does
(CXX and CXXFLAGS from the environment apply), and core_cost.cpp is linked
against that core. Every macro of the benchmark then runs on its item (the
one bench.py writes, of N variants or fields, 10 by default) under
callgrind, 1 and 101 times; per use is the difference over 100. It takes
seconds where bench/run.sh takes minutes, and counts the core alone: the
bridge and the compiler are not in it.
"""

import argparse
import glob
import os
import subprocess
import sys
import tempfile
from pathlib import Path

BENCH = Path(__file__).resolve().parent
sys.path.insert(0, str(BENCH))
import bench  # noqa: E402  (the macros, their items, callgrind's totals)

SUPPORT = ("lexer.cpp", "literals.cpp", "files.cpp")


def build(crate_dir, work):
    """The harness linked against the core of the checkout at `crate_dir`."""
    crate = Path(crate_dir).resolve() / "common" / "vantrelo-proc-macros"
    target = work / "target"
    subprocess.run(["cargo", "build", "-q", "-p", "vantrelo-proc-macros", "--manifest-path",
                    str(Path(crate_dir).resolve() / "Cargo.toml"), "--target-dir", str(target)],
                   check=True)
    archive = glob.glob(str(target / "debug/build/vantrelo-proc-macros-*/out/libvantrelo_core.a"))[0]
    binary = work / "core_cost"
    cxx = os.environ.get("CXX", "g++").split()
    support = [str(crate / "support" / name) for name in SUPPORT]
    subprocess.run(cxx + ["-std=c++20", "-Og", "-I", str(crate / "src"), "-I", str(crate),
                          str(BENCH / "core_cost.cpp"), *support, archive, "-o", str(binary)],
                   check=True)
    return binary


def instructions(binary, macro, source, times):
    out_file = binary.parent / "callgrind.out"
    run = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out_file}",
                          str(binary), macro, source, str(times)],
                         capture_output=True, text=True)
    if run.returncode != 0:
        raise SystemExit(f"{macro}: {run.stderr.strip().splitlines()[-1]}")
    return bench.total_instructions(out_file)


def source_of(macro, size):
    """The tokens the compiler hands the macro: a derive gets the item
    without its derive, an attribute the item under it."""
    text = bench.item(macro.shape, "Item", size)
    return f"{macro.prefix} {text}" if macro.attribute else text


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("crate_dirs", nargs="+")
    parser.add_argument("--size", type=int, default=10)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="vantrelo-core-cost-") as tmp:
        binaries = []
        for i, crate_dir in enumerate(args.crate_dirs):
            work = Path(tmp) / str(i)
            work.mkdir()
            binaries.append(build(crate_dir, work))
        print("| macro | " + " | ".join(args.crate_dirs) + " |")
        print("|---|" + "---:|" * len(binaries))
        for macro in bench.MACROS:
            source = source_of(macro, args.size)
            cells = []
            for binary in binaries:
                once = instructions(binary, macro.name, source, 1)
                many = instructions(binary, macro.name, source, 101)
                cells.append(f"{(many - once) // 100:,}")
            print(f"| {macro.name} | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
