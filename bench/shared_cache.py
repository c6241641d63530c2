#!/usr/bin/env python3
"""A clean build of the macro crate with a warm shared compiler cache, against
a plain one: wall and CPU seconds side by side in one run.

    bench/shared_cache.py [--rounds N] [--out FILE] [CRATE_DIR]

Each round builds `cargo build -p vantrelo-proc-macros -j2 --offline` in an
empty target folder (`CARGO_INCREMENTAL=0`), every process pinned to two cores
(`taskset -c 0,1`): once plainly (`CXX=g++`), once through sccache
(`CXX="sccache g++"`) with an empty local cache in front of a Redis that an
earlier build filled, as a second machine of a team or CI would have it. The
two alternate, the order swapped each round. CPU time is user + system of
every process the build started, the sccache server (which runs the
preprocessor and reads the cache) and the Redis server included.

The sccache must have the Redis backend: $SCCACHE, else the one `./test.sh
sccache` puts under target/tools, else sccache on PATH. Needs redis-server,
taskset, g++. CRATE_DIR is a checkout of the project, this one by default. The
results go to bench/shared_cache.results.md unless --out says otherwise.
"""

import argparse
import datetime
import glob
import json
import os
import resource
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
PIN = ["taskset", "-c", "0,1"]


def has_redis(sccache):
    try:
        help_text = subprocess.run([sccache, "--help"], capture_output=True, text=True).stdout
    except OSError:
        return False
    return any(line.split() == ["Redis:", "true"] for line in help_text.splitlines())


def find_sccache(root):
    candidates = [os.environ.get("SCCACHE")]
    for checkout in (root, HERE.parent):
        candidates += sorted(glob.glob(str(checkout / "target/tools/sccache-*/sccache")), reverse=True)
    candidates.append(shutil.which("sccache"))
    for candidate in candidates:
        if candidate and has_redis(candidate):
            return candidate
    sys.exit("no sccache with the Redis backend: set SCCACHE, or run ./test.sh sccache once")


def free_ports(count):
    socks = [socket.socket() for _ in range(count)]
    for s in socks:
        s.bind(("127.0.0.1", 0))
    ports = [s.getsockname()[1] for s in socks]
    for s in socks:
        s.close()
    return ports


def process_cpu(pid):
    """User + system seconds of a running process (ours: the Redis server)."""
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def output(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, check=True, **kwargs).stdout.strip()


class Bench:
    def __init__(self, root, work, sccache):
        self.root, self.work, self.sccache = root, work, sccache
        self.redis_port, self.server_port = free_ports(2)
        self.builds = 0
        (work / "redis").mkdir()
        self.redis = subprocess.Popen(
            PIN + ["redis-server", "--bind", "127.0.0.1", "--port", str(self.redis_port),
                   "--dir", str(work / "redis"), "--save", "", "--appendonly", "no",
                   "--logfile", str(work / "redis/redis.log")])
        for _ in range(100):
            ping = subprocess.run(["redis-cli", "-p", str(self.redis_port), "ping"], capture_output=True, text=True)
            if ping.stdout.strip() == "PONG":
                break
            time.sleep(0.1)
        else:
            sys.exit("redis-server did not start: " + (work / "redis/redis.log").read_text())

    def close(self):
        self.redis.terminate()
        self.redis.wait()

    def server_env(self, local_cache):
        return dict(os.environ, SCCACHE_CONF=str(self.work / "no-config"), SCCACHE_SERVER_PORT=str(self.server_port),
                    SCCACHE_IDLE_TIMEOUT="0", SCCACHE_ERROR_LOG=str(self.work / "sccache.log"),
                    SCCACHE_DIR=str(local_cache), SCCACHE_MULTILEVEL_CHAIN="disk,redis",
                    SCCACHE_REDIS_ENDPOINT=f"redis://127.0.0.1:{self.redis_port}")

    def build(self, shared):
        """One clean build: (wall seconds, CPU seconds, C++ cache hits or None)."""
        self.builds += 1
        target = self.work / f"target-{self.builds}"
        env = dict(os.environ, CARGO_INCREMENTAL="0", CXX="g++")
        server = None
        if shared:
            env.update(CXX=f"{self.sccache} g++", SCCACHE_SERVER_PORT=str(self.server_port))
            # In the foreground, so that its CPU time is a child's of ours.
            server = subprocess.Popen(PIN + [self.sccache],
                                      env=dict(self.server_env(self.work / f"local-{self.builds}"),
                                               SCCACHE_START_SERVER="1", SCCACHE_NO_DAEMON="1"),
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            for _ in range(100):
                if subprocess.run([self.sccache, "--show-stats"], env=env, capture_output=True).returncode == 0:
                    break
                time.sleep(0.05)
            else:
                sys.exit("the sccache server did not start")
        cpu_before, redis_before = children_cpu(), process_cpu(self.redis.pid)
        hits = None
        try:
            start = time.perf_counter()
            subprocess.run(PIN + ["cargo", "build", "-q", "-j2", "--offline", "-p", "vantrelo-proc-macros",
                                  "--manifest-path", str(self.root / "Cargo.toml"), "--target-dir", str(target)],
                           env=env, check=True)
            wall = time.perf_counter() - start
            if shared:
                stats = json.loads(output([self.sccache, "--show-stats", "--stats-format", "json"], env=env))
                hits = stats["stats"]["cache_hits"]["counts"].get("C/C++", 0)
        finally:
            if shared:
                subprocess.run([self.sccache, "--stop-server"], env=env, capture_output=True)
                server.wait()
        cpu = children_cpu() - cpu_before + process_cpu(self.redis.pid) - redis_before
        shutil.rmtree(target)
        return wall, cpu, hits


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--out", type=Path, default=HERE / "shared_cache.results.md")
    parser.add_argument("crate_dir", nargs="?", type=Path, default=HERE.parent)
    args = parser.parse_args()
    root = args.crate_dir.resolve()
    sccache = find_sccache(root)
    commit = output(["git", "-C", str(root), "rev-parse", "--short", "HEAD"])
    if output(["git", "-C", str(root), "status", "--porcelain", "--untracked-files=no"]):
        commit += " (with uncommitted changes)"

    with tempfile.TemporaryDirectory(prefix="shared-cache-") as tmp:
        bench = Bench(root, Path(tmp), sccache)
        try:
            # Untimed: the sources in the page cache, and Redis filled by a
            # build that misses both units.
            bench.build(shared=False)
            _, _, warm_hits = bench.build(shared=True)
            assert warm_hits == 0, f"the cache was not empty: {warm_hits} hits"
            plain, shared = [], []
            for round_ in range(args.rounds):
                order = [False, True] if round_ % 2 == 0 else [True, False]
                for is_shared in order:
                    wall, cpu, hits = bench.build(is_shared)
                    if is_shared:
                        assert hits == 2, f"round {round_ + 1}: {hits} hits, not both units"
                        shared.append((wall, cpu))
                    else:
                        plain.append((wall, cpu))
                    print(f"round {round_ + 1} {'shared' if is_shared else 'plain '}: "
                          f"{wall:.2f} s wall, {cpu:.2f} s CPU", flush=True)
        finally:
            bench.close()

    def med(rows, i):
        return statistics.median(row[i] for row in rows)

    wall_ratios = [s[0] / p[0] for p, s in zip(plain, shared)]
    cpu_ratios = [s[1] / p[1] for p, s in zip(plain, shared)]
    versions = {
        "rustc": output(["rustc", "--version"]),
        "g++": output(["g++", "--version"]).splitlines()[0],
        "sccache": output([sccache, "--version"]),
        "redis-server": output(["redis-server", "--version"]).split(" sha=")[0],
    }
    lines = [
        "# A warm shared compiler cache against a plain build",
        "",
        f"Measured {datetime.date.today().isoformat()} on commit `{commit}` with `bench/shared_cache.py` "
        f"({args.rounds} rounds, interleaved, the order swapped each round; {os.cpu_count()}-core machine, "
        "the runs pinned to 2 of its cores).",
        "",
        "`cargo build -q -j2 --offline -p vantrelo-proc-macros` from an empty target folder "
        "(`CARGO_INCREMENTAL=0`, `taskset -c 0,1`): plain with `CXX=g++`; shared with "
        "`CXX=\"sccache g++\"`, an empty local cache in front of a Redis a first build filled "
        "(`SCCACHE_MULTILEVEL_CHAIN=disk,redis`), both C++ units hits from Redis in every round. "
        "CPU is user + system of every process, the sccache and Redis servers included.",
        "",
        "| | plain, median (s) | shared, median (s) | shared / plain, median of rounds (range) |",
        "|---|---|---|---|",
        f"| wall | {med(plain, 0):.2f} | {med(shared, 0):.2f} | "
        f"{statistics.median(wall_ratios):.2f} ({min(wall_ratios):.2f}-{max(wall_ratios):.2f}) |",
        f"| CPU | {med(plain, 1):.2f} | {med(shared, 1):.2f} | "
        f"{statistics.median(cpu_ratios):.2f} ({min(cpu_ratios):.2f}-{max(cpu_ratios):.2f}) |",
        "",
        "Rounds (wall / CPU seconds): "
        + "; ".join(f"{p[0]:.2f}/{p[1]:.2f} plain, {s[0]:.2f}/{s[1]:.2f} shared" for p, s in zip(plain, shared)) + ".",
        "",
        "Versions: " + "; ".join(versions.values()) + ".",
    ]
    args.out.write_text("\n".join(lines) + "\n")
    print("\n".join(lines[7:11]))
    print(f"written to {args.out}")


if __name__ == "__main__":
    main()
