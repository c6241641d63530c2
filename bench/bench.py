#!/usr/bin/env python3
"""Runs every benchmark of the macro crate and writes bench/RESULTS.md.

Usage: bench/run.sh [--quick] [--jobs N] [--rounds N] [CRATE_DIR]

CRATE_DIR is a checkout of the project (default: this one). The
measurements, all side by side in one run:

- Per use, by instruction counts: valgrind's callgrind on one
  `rustc --emit=metadata` (the command cargo check runs) of a generated crate
  of many items, each with one derive. The same crate with the expansion
  written out by hand is subtracted; the unit is the identity derive (a
  derive that returns nothing: the identity crate minus the bare crate).
- Per use against input size, and the linearity check: callgrind's inclusive
  count of each derive's entry function (the macro's own work, the
  compiler's side of the bridge included), one item per use, from ten
  variants or fields to 200,000; beside it, vantrelo-expand's whole run on a
  file of one use found past as many attributed fields, attributed variants,
  nested modules, or statements and items of a function body.
- Clean builds of the macro crate and of the peers on 2 cores
  (`taskset -c 0,1`, `cargo build -j2`, empty target directories), the
  crates interleaved round by round; medians and spread. Then what each
  adds to a workspace that already builds syn: ours with g++, with clang
  and through a warm shared sccache on Redis, beside the syn peers.
- The core with GCC and with clang: the instructions of its compile, by
  unit, and its own instructions per use of each macro (core_cost.py).

A macro is added to the benchmark by one line in MACROS; a macro whose
expansion fails (a generator not built yet) is reported as skipped.
"""

import argparse
import concurrent.futures
import datetime
import json
import os
import re
import resource
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field
from pathlib import Path

BENCH = Path(__file__).resolve().parent
PEERS = BENCH / "peers"


@dataclass
class Macro:
    name: str
    shape: str
    # Lines written before every item in every crate of this macro (the
    # derives the generated code relies on).
    prefix: str = ""
    # Extra dependencies of the generated crates, as Cargo.toml lines.
    deps: tuple = ()
    attribute: bool = False
    # Peers: (label, the attribute line that applies them).
    peers: tuple = ()


FLOOR = "floor (plain proc_macro, same trees)"
SYN = "syn 2 + quote"
STRUM = "strum"
EXPANDER = "vantrelo-expand"


def syn_peer(name, attribute=False):
    """The syn 2 + quote peer of a macro (bench/peers/syn-peer)."""
    if attribute:
        return (SYN, f"#[bench_syn_peer::syn_{name}]")
    return (SYN, f"#[derive(bench_syn_peer::Syn{name})]")


# One line per macro.
MACROS = [
    Macro("EnumDisplay", "enum", peers=(
        (FLOOR, "#[derive(bench_floor::FloorEnumDisplay)]"),
        syn_peer("EnumDisplay"),
        (STRUM + " Display + IntoStaticStr", "#[derive(strum::Display, strum::IntoStaticStr)]"))),
    Macro("ConfigDisplay", "config", peers=(
        (FLOOR, "#[derive(bench_floor::FloorConfigDisplay)]"),
        syn_peer("ConfigDisplay"))),
    Macro("EnumFromStr", "enum", peers=(syn_peer("EnumFromStr"), (STRUM + " EnumString", "#[derive(strum::EnumString)]"))),
    Macro("EnumAll", "enum", peers=(syn_peer("EnumAll"),)),
    Macro("CustomValueEnum", "enum", prefix="#[derive(vantrelo_proc_macros::EnumDisplay, Clone)]",
          deps=('clap = "4"',), peers=(syn_peer("CustomValueEnum"),)),
    Macro("MatchEachVariantMacro", "tuple_enum", peers=(syn_peer("MatchEachVariantMacro"),)),
    Macro("FakeEncode", "struct", deps=('bincode = "2"',), peers=(syn_peer("FakeEncode"),)),
    Macro("FakeDecode", "struct", prefix="#[derive(Default)]", deps=('bincode = "2"',),
          peers=(syn_peer("FakeDecode"),)),
    Macro("PartialClone", "struct", deps=("vantrelo-common = { path = \"{crate_dir}/common/vantrelo-common\" }",),
          peers=(syn_peer("PartialClone"),)),
    Macro("deserialize_default_on_error", "struct", attribute=True,
          prefix="#[derive(Default, serde::Deserialize)]",
          deps=('serde = { version = "1", features = ["derive"] }', 'log = "0.4"'),
          peers=(syn_peer("deserialize_default_on_error", attribute=True),)),
]

# The entry functions whose inclusive cost is the macro's own work.
ENTRY = {
    "EnumDisplay": "vantrelo_proc_macros::enum_display",
    "ConfigDisplay": "vantrelo_proc_macros::config_display",
    FLOOR + "/enum": "bench_floor::floor_enum_display",
    FLOOR + "/config": "bench_floor::floor_config_display",
    SYN + "/enum": "bench_syn_peer::syn_enum_display",
    SYN + "/config": "bench_syn_peer::syn_config_display",
}

NATO = ["Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot", "Golf", "Hotel", "India", "Juliett"]
CONFIG_FIELDS = [
    ("", "port", "u16"),
    ("#[cfg_display(debug_fmt)] ", "name", "String"),
    ("", "proxy", "Option<String>"),
    ("#[cfg_display(path)] ", "root", "::std::path::PathBuf"),
    ("#[cfg_display(skip)] ", "token", "String"),
    ("", "retries", "u32"),
    ("#[cfg_display(debug_fmt)] ", "tags", "Vec<String>"),
    ("", "timeout", "Option<u64>"),
    ("", "verbose", "bool"),
    ("", "label", "String"),
]
STRUCT_FIELDS = ["u16", "String", "Option<String>", "u32", "Vec<u8>", "bool", "u64", "Option<u32>", "i8", "char"]


def numbered(words, j):
    return words[j % 10] + (str(j // 10) if j >= 10 else "")


def item(shape, name, size, helpers=True):
    """The item of `size` variants or fields, as a user writes it; without
    the helper attributes where no derive declares them."""
    if shape == "enum":
        body = ", ".join(numbered(NATO, j) for j in range(size))
        return f"pub enum {name} {{ {body} }}"
    if shape == "tuple_enum":
        body = ", ".join(f"{numbered(NATO, j)}({STRUCT_FIELDS[j % 10]})" for j in range(size))
        return f"pub enum {name} {{ {body} }}"
    if shape == "config":
        fields = []
        for j in range(size):
            attr, base, ty = CONFIG_FIELDS[j % 10]
            attr = attr if helpers else ""
            fields.append(f"{attr}pub {base}{j // 10 if j >= 10 else ''}: {ty}")
        return f"pub struct {name} {{ {', '.join(fields)} }}"
    if shape == "struct":
        fields = ", ".join(f"pub f{j}: {STRUCT_FIELDS[j % 10]}" for j in range(size))
        return f"pub struct {name} {{ {fields} }}"
    raise ValueError(shape)


def manifest(name, deps, crate_dir):
    """The Cargo.toml of a generated crate: `deps` are Cargo.toml lines, with
    `{crate_dir}` standing for the checkout measured."""
    lines = ["[package]", f'name = "{name}"', 'version = "0.1.0"', 'edition = "2021"', "publish = false",
             "[dependencies]", *(d.replace("{crate_dir}", str(crate_dir)) for d in deps)]
    return "\n".join(lines) + "\n"


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, text=True, **kw)


def log(*args):
    print(datetime.datetime.now().strftime("%H:%M:%S"), *args, flush=True)


# ---------------------------------------------------------------- generation


class Workspace:
    """The generated crates: one cargo workspace, one target directory."""

    def __init__(self, work, crate_dir):
        self.root = work / "gen"
        self.crate_dir = crate_dir
        self.capture = work / "capture"
        self.members = {}
        self.root.mkdir(parents=True)
        self.capture.mkdir()

    def add(self, name, source, deps):
        directory = self.root / name
        (directory / "src").mkdir(parents=True)
        (directory / "Cargo.toml").write_text(manifest(name, deps, self.crate_dir))
        header = "#![allow(dead_code, unused, non_camel_case_types, non_snake_case)]\n"
        (directory / "src" / "lib.rs").write_text(header + source)
        self.members[name] = deps

    def check(self, names, target):
        """Runs cargo check on the crates, capturing each one's rustc command;
        returns the names that compiled."""
        members = ", ".join(f'"{m}"' for m in self.members)
        (self.root / "Cargo.toml").write_text(f'[workspace]\nresolver = "2"\nmembers = [{members}]\n')
        lock = self.root / "Cargo.lock"
        if not lock.exists():
            shutil.copy(PEERS / "Cargo.lock", lock)
        wrapper = self.root.parent / "capture-rustc.py"
        wrapper.write_text(CAPTURE_WRAPPER)
        wrapper.chmod(0o755)
        env = dict(os.environ, RUSTC_WRAPPER=str(wrapper), BENCH_CAPTURE=str(self.capture),
                   CARGO_TARGET_DIR=str(target), CARGO_INCREMENTAL="0")
        ok = []
        # Dependencies first, together; then each crate alone so that one
        # failure does not hide the others.
        proc = subprocess.run(["cargo", "check", "-q", "-j8", "--keep-going"] + sum((["-p", n] for n in names), []),
                              cwd=self.root, env=env, text=True, capture_output=True)
        for name in names:
            captured = (self.capture / f"{name}.json").exists()
            if captured and (proc.returncode == 0 or name.startswith("gen_scale_")):
                ok.append(name)
                continue
            single = subprocess.run(["cargo", "check", "-q", "-p", name], cwd=self.root, env=env, text=True,
                                    capture_output=True)
            if single.returncode == 0:
                ok.append(name)
            else:
                (self.capture / f"{name}.failed").write_text(single.stderr)
        return ok


CAPTURE_WRAPPER = r'''#!/usr/bin/env python3
# RUSTC_WRAPPER for the benchmarks: records the command of each generated
# crate so that it can be run again under callgrind, then runs it.
import json, os, sys
args = sys.argv[1:]
if "--crate-name" in args:
    name = args[args.index("--crate-name") + 1]
    if name.startswith("gen_"):
        with open(os.path.join(os.environ["BENCH_CAPTURE"], name + ".json"), "w") as f:
            json.dump({"cwd": os.getcwd(), "argv": args, "env": dict(os.environ)}, f)
        # The scaling crates are only run under callgrind: a full check of
        # 200,000 variants would take longer than the whole benchmark.
        if name.startswith("gen_scale_"):
            sys.exit(0)
os.execvp(args[0], args)
'''


def build_expander(crate_dir, work):
    """The workspace's expander (the vantrelo-expand package), for the
    hand-written expansions: a wrapper taking `MACRO FILE` that prints the
    expansion of the file's item with MACRO, as source text."""
    target = crate_dir / "target" / "bench-expander"
    run(["cargo", "build", "-q", "-p", "vantrelo-expand", "--manifest-path", str(crate_dir / "Cargo.toml"),
         "--target-dir", str(target)])
    binary = str(target / "debug" / "vantrelo-expand")
    out = work / "vantrelo-expand"
    out.write_text(f"#!{sys.executable}\nimport os, sys\n"
                   f"os.execv({binary!r}, [{binary!r}, '--no-rustfmt', '--macro', sys.argv[1], sys.argv[2]])\n")
    out.chmod(0o755)
    return out


def expansion(expander, macro, work):
    """Our expansion of the macro on a one-item file, as source text, with
    `BenchItem` for the item's name; None when the macro fails."""
    text = item(macro.shape, "BenchItem", 10)
    if macro.attribute and macro.prefix:
        text = macro.prefix + "\n" + text
    path = work / f"item-{macro.name}.rs"
    path.write_text(text + "\n")
    proc = subprocess.run([str(expander), macro.name, str(path)], text=True, capture_output=True)
    if proc.returncode != 0:
        return None, (proc.stderr or proc.stdout).strip()
    return proc.stdout, None


def item_name(shape, i):
    return {"enum": "E", "tuple_enum": "M", "config": "C", "struct": "S"}[shape] + str(i)


def source_of(macro, count, size, derive=None, hand=None, bare=False):
    """`count` items; each with `derive` (an attribute line) applied, or
    followed by the hand-written expansion, or bare."""
    out = []
    for i in range(count):
        name = item_name(macro.shape, i)
        text = item(macro.shape, name, size, helpers=derive is not None)
        prefix = macro.prefix + "\n" if macro.prefix else ""
        if hand is not None:
            if macro.attribute:
                out.append(hand.replace("BenchItem", name))
            else:
                out.append(prefix + text + "\n" + hand.replace("BenchItem", name))
        elif derive is not None:
            out.append((derive + "\n" + prefix if macro.attribute else prefix + derive + "\n") + text)
        else:
            out.append(prefix + text)
    return "\n".join(out) + "\n"


def ours_line(macro):
    if macro.attribute:
        return f"#[vantrelo_proc_macros::{macro.name}]"
    return f"#[derive(vantrelo_proc_macros::{macro.name})]"


OURS_DEP = 'vantrelo-proc-macros = { path = "{crate_dir}/common/vantrelo-proc-macros" }'
PEER_DEPS = (
    f'bench-identity = {{ path = "{PEERS}/identity" }}',
    f'bench-floor = {{ path = "{PEERS}/floor" }}',
    f'bench-syn-peer = {{ path = "{PEERS}/syn-peer" }}',
    'strum = { version = "0.27", features = ["derive"] }',
)


# ---------------------------------------------------------------- callgrind


def callgrind(capture, out_file, extra_args=(), bootstrap=False, timeout=None):
    with open(capture) as f:
        cmd = json.load(f)
    env = dict(cmd["env"])
    env.pop("RUSTC_WRAPPER", None)
    if bootstrap:
        env["RUSTC_BOOTSTRAP"] = "1"
    argv = cmd["argv"] + list(extra_args)
    subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out_file}", *argv],
                   cwd=cmd["cwd"], env=env, check=True, capture_output=True, timeout=timeout)
    return total_instructions(out_file)


def total_instructions(out_file):
    with open(out_file) as f:
        for line in f:
            if line.startswith("totals:") or line.startswith("summary:"):
                return int(line.split()[1])
    raise RuntimeError(f"no totals in {out_file}")


def inclusive(out_file, patterns):
    """Inclusive instruction counts of the functions whose names contain each
    pattern (the largest match)."""
    proc = run(["callgrind_annotate", "--inclusive=yes", "--threshold=100", str(out_file)], capture_output=True)
    found = {p: 0 for p in patterns}
    for line in proc.stdout.splitlines():
        m = re.match(r"\s*([\d,]+)\s+\([^)]*\)\s+(.*)", line) or re.match(r"\s*([\d,]+)\s+(.*)", line)
        if not m:
            continue
        count = int(m.group(1).replace(",", ""))
        name = m.group(2)
        for p in patterns:
            if p in name and count > found[p]:
                found[p] = count
    return found


def parallel(jobs, tasks):
    """Runs (key, function) tasks on `jobs` threads; returns {key: result or
    the exception}."""
    results = {}
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        futures = {pool.submit(f): key for key, f in tasks}
        for future in concurrent.futures.as_completed(futures):
            key = futures[future]
            try:
                results[key] = future.result()
            except Exception as error:  # reported, not fatal
                results[key] = error
                log("failed:", key, error)
    return results


def slug(text):
    return re.sub(r"\W+", "_", text).strip("_").lower()


# ---------------------------------------------------------- same output


def check_same_output(crate_dir, work):
    """Stops the benchmark unless every peer but strum writes, for a few items
    of each macro, the same expansion as ours: the per-use figures subtract
    one hand-written expansion from both, so a peer that writes less looks
    cheaper than it is. Compares `-Zunpretty=expanded` (with
    RUSTC_BOOTSTRAP=1) of one crate, built once for each macro and side."""
    root = work / "same"
    (root / "src").mkdir(parents=True)
    deps = {OURS_DEP, *PEER_DEPS}
    modules = []
    pairs = []  # (macro index, macro name, peer side)
    for i, macro in enumerate(MACROS):
        deps.update(macro.deps)
        sides = [("ours", ours_line(macro))]
        sides += [(slug(label), line) for label, line in macro.peers if not label.startswith(STRUM)]
        for side, line in sides:
            cfg = f'#[cfg(all(bench_side = "{side}", bench_macro = "{i}"))]'
            modules.append(f"{cfg}\nmod m {{\n{source_of(macro, 2, 10, derive=line)}}}\n")
        pairs += [(i, macro.name, side) for side, _ in sides[1:]]
    (root / "Cargo.toml").write_text(manifest("bench_same_output", sorted(deps), crate_dir) + "[workspace]\n")
    shutil.copy(PEERS / "Cargo.lock", root / "Cargo.lock")
    header = "#![allow(dead_code, unused, non_camel_case_types, non_snake_case, unexpected_cfgs)]\n"
    (root / "src" / "lib.rs").write_text(header + "".join(modules))
    env = dict(os.environ, RUSTC_BOOTSTRAP="1", CARGO_TARGET_DIR=str(work / "same-target"))
    env.pop("RUSTC_WRAPPER", None)

    def expanded(i, side):
        return run(["cargo", "rustc", "-q", "--offline", "--profile", "check", "--", "-Zunpretty=expanded",
                    "--cfg", f'bench_side="{side}"', "--cfg", f'bench_macro="{i}"'],
                   cwd=root, env=env, capture_output=True).stdout

    ours = {i: expanded(i, "ours") for i, _, _ in pairs}
    differ = [f"{name}: {side}" for i, name, side in pairs if expanded(i, side) != ours[i]]
    if differ:
        sys.exit("peers whose expansion differs from ours (run with --keep and compare `cargo rustc -- "
                 f"-Zunpretty=expanded` in {root}): " + "; ".join(differ))
    log(f"the peers write the same expansions as ours ({len(pairs)} peers of {len(ours)} macros)")


# ---------------------------------------------------------------- per use


# Items per generated crate, by shape: the structs' output costs the
# compiler ten times the enums', and callgrind runs fifty times slower.
ITEMS = {"enum": 2000, "tuple_enum": 2000, "config": 200, "struct": 200}


def items_of(args, shape):
    return ITEMS[shape] // (10 if args.quick else 1)


def per_use(args, ws, expander, work):
    """Whole-crate instruction counts; returns the rows of the table."""
    crates = {}  # crate name -> (macro, role, label)
    baselines = {}  # macro name -> its bare and identity crates
    skipped = []
    shapes_done = set()
    for macro in MACROS:
        hand, error = expansion(expander, macro, work)
        if hand is None:
            skipped.append((macro.name, error.splitlines()[0] if error else "expansion failed"))
            continue
        key = slug(macro.name)
        count = items_of(args, macro.shape)
        base = (macro.shape, macro.prefix, macro.deps)
        if base not in shapes_done:
            shapes_done.add(base)
        tag = slug(f"{macro.shape}_{macro.prefix}")
        bare, identity = f"gen_bare_{tag}", f"gen_identity_{tag}"
        if bare not in ws.members:
            ws.add(bare, source_of(macro, count, 10, bare=True), (OURS_DEP,) + macro.deps)
            ws.add(identity, source_of(macro, count, 10, derive="#[derive(bench_identity::Identity)]"),
                   (OURS_DEP,) + PEER_DEPS[:1] + macro.deps)
        # Shared by the macros that take the same items: listed under the first.
        crates.setdefault(bare, (macro, "bare", "no derive"))
        crates.setdefault(identity, (macro, "identity", "identity derive"))
        baselines[macro.name] = (bare, identity)
        ws.add(f"gen_hand_{key}", source_of(macro, count, 10, hand=hand), (OURS_DEP,) + macro.deps)
        crates[f"gen_hand_{key}"] = (macro, "hand", "expansion written by hand")
        ws.add(f"gen_ours_{key}", source_of(macro, count, 10, derive=ours_line(macro)), (OURS_DEP,) + macro.deps)
        crates[f"gen_ours_{key}"] = (macro, "ours", "vantrelo-proc-macros")
        for label, line in macro.peers:
            name = f"gen_peer_{key}_{slug(label)[:24]}"
            ws.add(name, source_of(macro, count, 10, derive=line), (OURS_DEP,) + PEER_DEPS + macro.deps)
            crates[name] = (macro, "peer", label)
    # The syn parse alone, on the enums: what syn costs before any output.
    enum_macro = MACROS[0]
    count = items_of(args, enum_macro.shape)
    ws.add("gen_peer_syn_identity", source_of(enum_macro, count, 10, derive="#[derive(bench_syn_peer::SynIdentity)]"),
           PEER_DEPS)
    crates["gen_peer_syn_identity"] = (enum_macro, "parse-only", "syn 2 parse only (returns nothing)")
    log(f"checking {len(crates)} generated crates")
    compiled = set(ws.check(list(crates), work / "target"))
    for name, (macro, role, label) in list(crates.items()):
        if name not in compiled:
            reason = (ws.capture / f"{name}.failed").read_text().strip().splitlines()
            skipped.append((f"{macro.name}: {label}", reason[-1] if reason else "did not compile"))
            del crates[name]
    log(f"callgrind on {len(crates)} crates, {args.jobs} at a time")
    counts = parallel(args.jobs, [
        (name, lambda name=name: callgrind(ws.capture / f"{name}.json", work / f"{name}.callgrind"))
        for name in crates])
    ours_detail = {}
    for name, (macro, role, label) in crates.items():
        if role == "ours" and isinstance(counts.get(name), int):
            ours_detail[macro.name] = inclusive(work / f"{name}.callgrind", [
                f"vantrelo_proc_macros::{snake(macro.name)}", "vt_expand", "bridge::flatten", "bridge::rebuild",
                "bridge::build", "ts_concat_trees", "ts_from_str", "Dispatcher<rustc_expand::proc_macro_server::Rustc>>::dispatch",
                "DeriveProcMacro as rustc_expand::base::MultiItemModifier>::expand",
                "AttrProcMacro as rustc_expand::base::AttrProcMacro>::expand"])
    return crates, counts, ours_detail, skipped, baselines


def snake(name):
    return re.sub(r"(?<!^)(?=[A-Z])", "_", name).lower()


# ---------------------------------------------------------------- scaling


def scaling(args, ws, work):
    """Inclusive cost of each derive's entry function, one use per item,
    against the item's size."""
    jobs = []
    for macro in MACROS[:2]:
        derives = [("ours", ours_line(macro), ENTRY[macro.name])]
        for label, line in macro.peers:
            base = label if label in (FLOOR, SYN) else None
            if base:
                derives.append((label, line, ENTRY[f"{base}/{macro.shape}"]))
            elif label.startswith(STRUM):
                entries = ["strum_macros::display", "strum_macros::into_static_str"]
                derives.append((label, line, entries))
        for size in args.sizes:
            count = max(1, args.plot_variants // size)
            for label, line, entry in derives:
                # The largest size is for the linearity check of ours alone:
                # the peers' runs there would double the benchmark's time.
                if size == max(args.sizes) and label != "ours":
                    continue
                name = f"gen_scale_{slug(macro.name)}_{size}_{slug(label)[:16]}"
                ws.add(name, source_of(macro, count, size, derive=line), (OURS_DEP,) + PEER_DEPS)
                jobs.append((name, macro.name, label, size, count, entry))
    log(f"checking {len(jobs)} scaling crates")
    compiled = set(ws.check([j[0] for j in jobs], work / "target"))
    jobs = [j for j in jobs if j[0] in compiled]

    def measure(name, entry):
        out = work / f"{name}.callgrind"
        # Only the expansion matters here: skip the analysis of the output.
        try:
            callgrind(ws.capture / f"{name}.json", out, ["-Zno-analysis"], bootstrap=True, timeout=args.timeout)
        except subprocess.TimeoutExpired:
            return "timeout"
        entries = entry if isinstance(entry, list) else [entry]
        found = inclusive(out, entries)
        return sum(found.values())

    # The largest first, so that the slowest runs start early.
    jobs.sort(key=lambda j: -j[3])
    results = parallel(args.jobs, [(j[0], lambda j=j: measure(j[0], j[5])) for j in jobs])
    rows = []
    for name, macro, label, size, count, _ in jobs:
        value = results.get(name)
        if isinstance(value, int) and value > 0:
            rows.append((macro, label, size, value / count))
        elif value == "timeout":
            rows.append((macro, label, size, None))
    return rows


# The shapes whose uses vantrelo-expand finds by walking past N things that
# look like the start of an item (an attributed field, variant, statement or
# module, an item in a function body) and are not uses: one use per file.
EXPANDER_SHAPES = ["attributed fields", "attributed variants", "nested modules", "function body with items"]


def expander_source(shape, size):
    """A file of one use whose search walks past `size` fields, variants,
    modules or statements and items."""
    if shape == "attributed fields":
        fields = "".join(f"    #[cfg_display(debug_fmt)]\n    f{j}: u8,\n" for j in range(size))
        return f"#[derive(vantrelo_proc_macros::ConfigDisplay)]\nstruct C {{\n{fields}}}\n"
    if shape == "attributed variants":
        variants = "".join(f'    #[doc = "{j}"]\n    {numbered(NATO, j)},\n' for j in range(size))
        return f"#[derive(vantrelo_proc_macros::EnumDisplay)]\nenum E {{\n{variants}}}\n"
    if shape == "nested modules":
        opens = "".join(f"#[allow(dead_code)]\nmod m{j} {{\n" for j in range(size))
        return opens + "#[derive(vantrelo_proc_macros::EnumDisplay)]\nenum E { A }\n" + "}\n" * size
    if shape == "function body with items":
        body = "".join(f"    #[allow(unused)]\n    let x{j} = {j};\n    struct S{j};\n" for j in range(size))
        return f"fn f() {{\n{body}    #[derive(vantrelo_proc_macros::EnumDisplay)]\n    enum E {{ A }}\n}}\n"
    raise ValueError(shape)


def release_expander(crate_dir):
    """vantrelo-expand as `cargo install --path expand` builds it."""
    target = crate_dir / "target" / "bench-expander"
    run(["cargo", "build", "-q", "--release", "-p", "vantrelo-expand", "--manifest-path",
         str(crate_dir / "Cargo.toml"), "--target-dir", str(target)])
    return target / "release" / "vantrelo-expand"


def expander_scaling(args, crate_dir, work):
    """Callgrind's total for one run of vantrelo-expand on each shape and
    size: the lexer, the search, the expansion and the layout, for the
    linearity table beside the derives' rows."""
    binary = release_expander(crate_dir)
    files = work / "expander-scaling"
    files.mkdir()
    jobs = []
    for shape in EXPANDER_SHAPES:
        for size in args.sizes:
            path = files / f"{slug(shape)}_{size}.rs"
            path.write_text(expander_source(shape, size))
            jobs.append((shape, size, path))

    def measure(path):
        out = path.with_suffix(".callgrind")
        try:
            run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", str(binary), "--no-rustfmt",
                 str(path)], capture_output=True, timeout=args.timeout)
        except subprocess.TimeoutExpired:
            return "timeout"
        return total_instructions(out)

    log(f"callgrind on vantrelo-expand: {len(jobs)} files")
    jobs.sort(key=lambda j: -j[1])
    results = parallel(args.jobs, [((shape, size), lambda path=path: measure(path)) for shape, size, path in jobs])
    rows = []
    for shape, size, _ in sorted(jobs, key=lambda j: (EXPANDER_SHAPES.index(j[0]), j[1])):
        value = results.get((shape, size))
        if isinstance(value, int):
            rows.append((EXPANDER, shape, size, value))
        elif value == "timeout":
            rows.append((EXPANDER, shape, size, None))
    return rows


# ---------------------------------------------------------------- the core


def compilers():
    """The C++ compilers the core is measured with: GCC, and clang where
    installed."""
    return ["g++"] + ([CLANG] if CLANG else [])


def core_compile(crate_dir, work, cxx):
    """The instructions of every compiler process (driver, compiler proper,
    assembler) that compiles the core, as build.rs runs them in a cargo
    build of the macro crate, by unit: {unit: (instructions, flags)}."""
    out = work / f"compile-{slug(cxx)}"
    cg = out / "cg"
    cg.mkdir(parents=True)
    # build.rs splits a CXX that is not a file name with shell quoting, so
    # valgrind runs as a wrapper of the compiler.
    env = dict(os.environ, CARGO_INCREMENTAL="0",
               CXX=f"valgrind --tool=callgrind --trace-children=yes --callgrind-out-file={cg}/cg.%p {cxx}")
    env.pop("RUSTC_WRAPPER", None)
    run(["cargo", "build", "-q", "-p", "vantrelo-proc-macros", "--manifest-path", str(crate_dir / "Cargo.toml"),
         "--target-dir", str(out / "target")], env=env)
    units = {}
    for path in cg.iterdir():
        with open(path, errors="replace") as f:
            head = f.read(65536)
        command = re.search(r"^cmd:\s*(.*)$", head, re.M)
        unit = command and re.search(r"(vantrelo_core_\d+)\.", command.group(1))
        # The toolchain's `--version` probes are not the core's compile.
        if not unit or "--version" in command.group(1):
            continue
        count, flags = units.get(unit.group(1), (0, ""))
        words = command.group(1).split()
        # The driver's command line shows the flags build.rs gave.
        if Path(words[0]).name == cxx:
            flags = " ".join(w for w in words if re.match(r"-(O|f(no-)?[a-z-]+$)", w) and w != "-fPIC")
        units[unit.group(1)] = (count + total_instructions(path), flags)
    return dict(sorted(units.items()))


def core_per_use(crate_dir, cxx):
    """bench/core_cost.py's table for the core built by `cxx`: {macro:
    instructions of the C++ core per use}."""
    env = dict(os.environ, CXX=cxx)
    env.pop("RUSTC_WRAPPER", None)
    table = run([sys.executable, str(BENCH / "core_cost.py"), str(crate_dir)], env=env, capture_output=True).stdout
    rows = (re.match(r"\|\s*(\w+)\s*\|\s*([\d,]+)\s*\|", line) for line in table.splitlines())
    return {m.group(1): int(m.group(2).replace(",", "")) for m in rows if m}


def core_costs(args, crate_dir, work):
    """The core's compile and its own cost per use, with each compiler, all
    at once (a few callgrind runs of seconds each)."""
    tasks = []
    for cxx in compilers():
        tasks.append((("compile", cxx), lambda cxx=cxx: core_compile(crate_dir, work, cxx)))
        tasks.append((("per use", cxx), lambda cxx=cxx: core_per_use(crate_dir, cxx)))
    log(f"the core with {', '.join(compilers())}: its compile and its cost per use")
    results = parallel(args.jobs, tasks)
    return {key: value for key, value in results.items() if not isinstance(value, Exception)}


# ---------------------------------------------------------------- builds


# The clang the flags of build.rs were chosen with (test.sh installs it),
# else the first clang++ on PATH.
CLANG = next((name for name in ("clang++-16", "clang++", "clang++-19", "clang++-18", "clang++-17")
              if shutil.which(name)), None)
CLANG_LABEL = f"vantrelo-proc-macros, its C++ built by clang (`CXX={CLANG}`)" if CLANG else None
SYN_FULL_LABEL = "syn 2 `full` + quote + proc-macro2 (the same ten macros)"
SYN_DEFAULT_LABEL = "syn 2 default features + quote + proc-macro2 (the same ten macros)"


def clean_builds(args, crate_dir, work):
    """Clean builds on 2 cores, interleaved; returns {label: [seconds]}."""
    subjects = [
        ("vantrelo-proc-macros", crate_dir, ["-p", "vantrelo-proc-macros"], {}),
        (SYN_FULL_LABEL, PEERS, ["-p", "bench-syn-peer", "--features", "full"], {}),
        (SYN_DEFAULT_LABEL, PEERS, ["-p", "bench-syn-peer"], {}),
        ("strum 0.27 with `derive` (strum_macros and its deps)", PEERS, ["-p", "bench-strum-peer"], {}),
        ("floor (plain proc_macro)", PEERS, ["-p", "bench-floor"], {}),
        ("identity derive (empty proc-macro crate)", PEERS, ["-p", "bench-identity"], {}),
    ]
    if CLANG:
        subjects.insert(1, (CLANG_LABEL, crate_dir, ["-p", "vantrelo-proc-macros"], {"CXX": CLANG}))
    run(["cargo", "fetch", "-q"], cwd=PEERS)
    times = {label: [] for label, _, _, _ in subjects}
    for round_index in range(args.rounds):
        order = subjects[round_index % len(subjects):] + subjects[:round_index % len(subjects)]
        for label, directory, cargo_args, extra_env in order:
            target = Path(tempfile.mkdtemp(dir=work, prefix="build-"))
            env = dict(os.environ, CARGO_TARGET_DIR=str(target), CARGO_INCREMENTAL="0", **extra_env)
            env.pop("RUSTC_WRAPPER", None)
            start = time.monotonic()
            run(["taskset", "-c", "0,1", "cargo", "build", "-q", "-j2", "--offline"] + cargo_args,
                cwd=directory, env=env)
            times[label].append(time.monotonic() - start)
            shutil.rmtree(target, ignore_errors=True)
        log(f"clean builds, round {round_index + 1} of {args.rounds}")
    return times


# The workspace of a user of `deserialize_default_on_error` and
# `CustomValueEnum`: serde's and clap's derives, which build syn (syn 3 in
# this registry), quote and proc-macro2. Each subject joins it as the
# dependency of one more crate, whose build is what the subject adds.
ADDED_BASE = ('serde = { version = "1", features = ["derive"] }', 'clap = { version = "4", features = ["derive"] }')
OURS_ADDED = "vantrelo-proc-macros"
SYN3_ADDED = "syn + quote, the same ten macros, on the syn 3 the workspace builds"
SYN2_ADDED = "syn 2 + quote, the same ten macros (syn 2 built as well)"


@dataclass
class Added:
    """A subject of the added builds: the crate's dependency line, the C++
    compiler (None: the default), and whether it goes through sccache on the
    shared Redis."""
    label: str
    dep: str
    cxx: str = None
    shared_cache: bool = False


def added_subjects():
    ours = 'vantrelo-proc-macros = { path = "{crate_dir}/common/vantrelo-proc-macros" }'
    subjects = [Added(f"{OURS_ADDED}, g++", ours, "g++")]
    if CLANG:
        subjects.append(Added(f"{OURS_ADDED}, {CLANG}", ours, CLANG))
    subjects.append(Added(f"{OURS_ADDED}, g++ through sccache, the shared cache (Redis) warm, the local one empty",
                          ours, "g++", shared_cache=True))
    subjects.append(Added(SYN3_ADDED, f'bench-syn-peer = {{ path = "{PEERS}/syn-peer", default-features = false, '
                                      'features = ["syn3"] }'))
    subjects.append(Added(SYN2_ADDED, f'bench-syn-peer = {{ path = "{PEERS}/syn-peer" }}'))
    return subjects


class SharedCache:
    """A Redis of its own on the loopback address (shared_cache.py's) and,
    for each build, an sccache server with an empty local cache in front of
    it, in the foreground so that its CPU time is a child's of ours."""

    def __init__(self, crate_dir, work):
        import shared_cache
        self.module = shared_cache
        self.sccache = shared_cache.find_sccache(crate_dir)
        (work / "shared-cache").mkdir()
        self.bench = shared_cache.Bench(crate_dir, work / "shared-cache", self.sccache)
        self.servers = 0
        self.server = None

    def start(self, prefix=()):
        """Starts a server; returns what its clients' environment adds."""
        self.servers += 1
        env = self.bench.server_env(self.bench.work / f"local-{self.servers}")
        self.server = subprocess.Popen([*prefix, self.sccache], env=dict(env, SCCACHE_START_SERVER="1",
                                                                         SCCACHE_NO_DAEMON="1"),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Its port answers once it serves; asking the client instead would
        # start a server of the client's own while this one is not up yet.
        deadline = time.monotonic() + 120
        while True:
            try:
                socket.create_connection(("127.0.0.1", self.bench.server_port), timeout=1).close()
                break
            except OSError:
                if self.server.poll() is not None or time.monotonic() > deadline:
                    raise RuntimeError("the sccache server did not start")
                time.sleep(0.05)
        ours = {key: value for key, value in env.items() if key.startswith("SCCACHE_")}
        return dict(ours, CXX=f"{self.sccache} g++")

    def stop(self, env):
        """Stops the server; returns the C++ compiles it took from the cache."""
        stats = json.loads(run([self.sccache, "--show-stats", "--stats-format", "json"], env=env,
                               capture_output=True).stdout)
        run([self.sccache, "--stop-server"], env=env, capture_output=True)
        self.server.wait()
        return stats["stats"]["cache_hits"]["counts"].get("C/C++", 0)

    def redis_cpu(self):
        return self.module.process_cpu(self.bench.redis.pid)

    def close(self):
        self.bench.close()


def added_builds(args, crate_dir, work):
    """What each subject adds to a workspace that already builds syn, on 2
    cores: wall and CPU seconds per round (interleaved, each round from a copy
    of the built workspace), instructions of one run under callgrind, and the
    units that run built. Returns {label: {"wall": [...], "cpu": [...],
    "instructions": n, "units": [...], "hits": [...]}}."""
    subjects = added_subjects()
    cache = None
    try:
        cache = SharedCache(crate_dir, work)
    except (SystemExit, OSError) as error:
        subjects = [s for s in subjects if not s.shared_cache]
        log(f"added to a syn workspace: no shared-cache row ({error})")
    try:
        return measure_added(args, crate_dir, work, subjects, cache)
    finally:
        if cache:
            cache.close()


def measure_added(args, crate_dir, work, subjects, cache):
    root = work / "syn-workspace"
    members = {"base": ADDED_BASE}
    for i, subject in enumerate(subjects):
        members[f"with_{i}"] = ADDED_BASE + (subject.dep,)
    for name, deps in members.items():
        (root / name / "src").mkdir(parents=True)
        (root / name / "src" / "lib.rs").write_text("")
        (root / name / "Cargo.toml").write_text(manifest(name, deps, crate_dir))
    (root / "Cargo.toml").write_text(
        '[workspace]\nresolver = "2"\nmembers = [' + ", ".join(f'"{m}"' for m in members) + "]\n")
    shutil.copy(crate_dir / "Cargo.lock", root / "Cargo.lock")
    run(["cargo", "fetch", "-q"], cwd=root)
    warm = work / "syn-workspace-built"
    base_env = dict(os.environ, CARGO_TARGET_DIR=str(warm), CARGO_INCREMENTAL="0")
    base_env.pop("RUSTC_WRAPPER", None)
    run(["taskset", "-c", "0,1", "cargo", "build", "-q", "-j2", "--offline", "-p", "base"], cwd=root, env=base_env)
    log("added to a syn workspace: the workspace is built")

    def build(i, target, prefix=(), server_prefix=(), verbose=False, pin=True):
        """One build of with_i from a copy of the workspace: (wall, CPU
        seconds, cargo's stderr, C++ cache hits or None)."""
        subject = subjects[i]
        env = dict(base_env, CARGO_TARGET_DIR=str(target))
        if subject.cxx:
            env["CXX"] = subject.cxx
        shutil.copytree(warm, target, symlinks=True)
        before, redis_before = resource.getrusage(resource.RUSAGE_CHILDREN), 0.0
        if subject.shared_cache:
            # The server is started for each build, so it counts.
            redis_before = cache.redis_cpu()
            env.update(cache.start([*server_prefix, *(["taskset", "-c", "0,1"] if pin else [])]))
        start = time.monotonic()
        try:
            proc = subprocess.run([*prefix, *(["taskset", "-c", "0,1"] if pin else []), "cargo", "build", "-j2",
                                   "--offline", "-p", f"with_{i}"] + (["-v"] if verbose else ["-q"]),
                                  cwd=root, env=env, check=True, text=True, capture_output=True)
            wall = time.monotonic() - start
        finally:
            hits = cache.stop(env) if subject.shared_cache else None
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        if subject.shared_cache:
            cpu += cache.redis_cpu() - redis_before
        return wall, cpu, proc.stderr, hits

    results = {s.label: {"wall": [], "cpu": [], "hits": []} for s in subjects}
    # The first build of each subject lists the units it builds; the shared
    # cache's fills Redis.
    for i, subject in enumerate(subjects):
        target = Path(tempfile.mkdtemp(dir=work, prefix="added-")) / "t"
        _, _, stderr, _ = build(i, target, verbose=True)
        results[subject.label]["units"] = re.findall(r"^\s*Compiling (\S+)", stderr, re.M)
        shutil.rmtree(target.parent, ignore_errors=True)
    order = list(range(len(subjects)))
    for round_index in range(args.rounds):
        shift = round_index % len(order)
        for i in order[shift:] + order[:shift]:
            target = Path(tempfile.mkdtemp(dir=work, prefix="added-")) / "t"
            wall, cpu, _, hits = build(i, target)
            result = results[subjects[i].label]
            result["wall"].append(wall)
            result["cpu"].append(cpu)
            if hits is not None:
                result["hits"].append(hits)
            shutil.rmtree(target.parent, ignore_errors=True)
        log(f"added to a syn workspace, round {round_index + 1} of {args.rounds}")

    def instructions(i):
        """Every process but cargo itself, under callgrind (the sccache
        server and what it runs included, Redis not)."""
        target = Path(tempfile.mkdtemp(dir=work, prefix="added-")) / "t"
        out = target.parent / "cg"
        out.mkdir()
        tool = ("valgrind", "--tool=callgrind", "--trace-children=yes", f"--callgrind-out-file={out}/callgrind.%p")
        # Counts do not depend on the cores, so these runs go side by side.
        build(i, target, prefix=tool, server_prefix=tool, pin=False)
        by_program = {}
        for path in out.iterdir():
            with open(path) as f:
                head = f.read(4096)
            # Cargo's own bookkeeping is left out: the compilers, linkers and
            # build scripts are the subject's cost.
            command = re.search(r"^cmd:\s*(\S+)", head, re.M)
            if command and not command.group(1).endswith("/cargo"):
                program = Path(command.group(1)).name
                by_program[program] = by_program.get(program, 0) + total_instructions(path)
        shutil.rmtree(target.parent, ignore_errors=True)
        log(f"added, {subjects[i].label}: " + ", ".join(
            f"{program} {count / 1e9:.2f} G" for program, count in sorted(by_program.items(), key=lambda x: -x[1])))
        return sum(by_program.values())

    # The shared cache's server is one at a time (one port): its run goes
    # first, alone, the others after it side by side.
    counts = {}
    cached = [i for i, s in enumerate(subjects) if s.shared_cache]
    for i in cached:
        counts[i] = instructions(i)
    counts.update(parallel(args.jobs, [(i, lambda i=i: instructions(i)) for i in order if i not in cached]))
    for i, subject in enumerate(subjects):
        if isinstance(counts.get(i), int):
            results[subject.label]["instructions"] = counts[i]
    log("added to a syn workspace: instructions counted")
    return results


# ---------------------------------------------------------------- report


def per_round(ours, other):
    """Ours over the other, round by round (the rounds interleaved)."""
    return [a / b for a, b in zip(ours, other)]


def fmt_k(value):
    return f"{value / 1000:,.0f}k"


def cxx_name():
    return os.environ.get("CXX", "g++")


def compiler_version(cxx):
    return run([cxx, "--version"], capture_output=True).stdout.splitlines()[0]


def core_compile_section(core):
    """The table of the core's compile with each compiler."""
    compiled = {cxx: core[("compile", cxx)] for cxx in compilers() if ("compile", cxx) in core}
    if not compiled:
        return []
    units = sorted({unit for by_unit in compiled.values() for unit in by_unit})
    gcc_total = sum(count for count, _ in compiled.get("g++", {}).values())
    lines = [
        "## The core's compile, GCC and clang",
        "",
        "Callgrind's instructions of every compiler process (driver, compiler proper, assembler) that "
        "compiles the C++ core in `cargo build -p vantrelo-proc-macros` from an empty target directory "
        "(`CXX=\"valgrind --tool=callgrind --trace-children=yes COMPILER\"`, as `bench/compile_cost.sh` runs it), "
        "by unit, with the flags build.rs gives each; its `--version` probes left out. "
        "Versions: " + "; ".join(compiler_version(cxx) for cxx in compiled) + ".",
        "",
        "| compiler | " + " | ".join(f"`{unit}.cpp`" for unit in units) + " | total | over g++ |",
        "|---|" + "---:|" * (len(units) + 2),
    ]
    for cxx, by_unit in compiled.items():
        total = sum(count for count, _ in by_unit.values())
        cells = [f"{by_unit[unit][0] / 1e9:.2f} G" if unit in by_unit else "" for unit in units]
        over = f"{total / gcc_total:.2f}" if gcc_total and cxx != "g++" else ""
        lines.append(f"| {cxx} | " + " | ".join(cells) + f" | {total / 1e9:.2f} G | {over} |")
    lines.append("")
    for cxx, by_unit in compiled.items():
        flags = "; ".join(f"`{unit}.cpp` `{flag}`" for unit, (_, flag) in by_unit.items())
        lines += [f"Flags, {cxx}: {flags}.", ""]
    return lines


def core_per_use_section(core, summary):
    """The table of the C++ core's own cost per use with each compiler,
    beside a whole use where the per-use part ran."""
    costs = {cxx: core[("per use", cxx)] for cxx in compilers() if ("per use", cxx) in core}
    if not costs:
        return []
    clang = CLANG if CLANG in costs else None
    have_use = any((m.name, "vantrelo-proc-macros") in summary for m in MACROS)
    header = "| macro | " + " | ".join(costs) + " |"
    if clang and "g++" in costs:
        header += f" {clang} / g++ |"
    if have_use:
        header += " a whole use (the per-use table) | the core's share, g++ |"
        if clang and "g++" in costs:
            header += f" {clang}'s extra, of a use |"
    lines = [
        "## The C++ core's own cost per use, GCC and clang",
        "",
        "`bench/core_cost.py` with `CXX` set to each compiler: the macro crate built by cargo (build.rs "
        "compiles the core with the flags it gives that compiler), `core_cost.cpp` linked against that "
        "core, then callgrind on 1 and on 101 expansions of one lexed item (the per-use table's item of "
        "ten variants or fields); per use = the difference / 100. The bridge and the compiler are not in "
        "it. A whole use is the per-use table's (ours there, its core built by the default compiler), in instructions.",
        "",
        header,
        "|---|" + "---:|" * (header.count("|") - 2),
    ]
    for macro in MACROS:
        if not all(macro.name in by_macro for by_macro in costs.values()):
            continue
        cells = [f"{by_macro[macro.name]:,}" for by_macro in costs.values()]
        if clang and "g++" in costs:
            cells.append(f"{costs[clang][macro.name] / costs['g++'][macro.name]:.2f}")
            summary[("core per use", macro.name, clang, "g++")] = costs[clang][macro.name] / costs["g++"][macro.name]
        if have_use:
            use = summary.get((macro.name, "vantrelo-proc-macros"), (None, None, None))[2]
            if use and "g++" in costs:
                cells += [fmt_k(use), f"{costs['g++'][macro.name] / use * 100:.1f} %"]
                if clang:
                    cells.append(f"{(costs[clang][macro.name] - costs['g++'][macro.name]) / use * 100:+.1f} %")
            else:
                cells += [""] * (3 if clang else 2)
        lines.append(f"| {macro.name} | " + " | ".join(cells) + " |")
    lines.append("")
    return lines


def added_section(args, added, summary):
    """The table of what each subject adds to a workspace that builds syn."""
    peers = [label for label in (SYN3_ADDED, SYN2_ADDED) if label in added]
    lines = [
        "## Added to a workspace that already builds syn",
        "",
        "A workspace of one crate that depends on serde with `derive` and clap with `derive` (as users of "
        "`deserialize_default_on_error` and `CustomValueEnum` do; here they build syn 3, quote and "
        "proc-macro2) is built first, `cargo build -p base`. Then, from a copy of that target directory, "
        "`taskset -c 0,1 cargo build -j2 --offline -p with_N` builds one more crate with the same "
        "dependencies and the subject: what the subject adds to the build. Ours three ways: its C++ "
        f"compiled by g++, by {CLANG or 'clang (not installed)'}, and by g++ through sccache (`CXX=\"sccache g++\"`, "
        "as `bench/shared_cache.py` runs it): a Redis of its own on the loopback address, filled by a first "
        "build, and in every build a new sccache server with an empty local cache in front of it "
        "(`SCCACHE_MULTILEVEL_CHAIN=disk,redis`), as a second machine of a team or CI has it. "
        f"{args.rounds} rounds, the subjects interleaved; wall and CPU seconds (user and system time of cargo "
        "and everything it ran, the sccache server and Redis included), medians and range; instructions: the "
        "same build once under `valgrind --tool=callgrind --trace-children=yes` (the sccache server too), "
        "every process but cargo itself summed (Redis not counted). The ratio columns: this subject / the "
        "peer, per round for the seconds (median), for wall, CPU and instructions.",
        "",
        "| subject | wall (s) | CPU (s) | instructions | units built | "
        + " | ".join(f"this / {'the syn 3 peer' if p == SYN3_ADDED else 'the syn 2 peer'}" for p in peers) + " |",
        "|---|---:|---:|---:|---|" + "---:|" * len(peers),
    ]
    ours_gcc = next(iter(added))
    for label, result in added.items():
        wall, cpu = result["wall"], result["cpu"]
        count = result.get("instructions")
        cells = []
        for peer in peers:
            if peer == label:
                cells.append("")
                continue
            other = added[peer]
            wall_ratio = statistics.median(per_round(wall, other["wall"]))
            cpu_ratio = statistics.median(per_round(cpu, other["cpu"]))
            instr_ratio = count / other["instructions"] if count and other.get("instructions") else None
            cells.append(f"{wall_ratio:.2f}, {cpu_ratio:.2f}, " + (f"{instr_ratio:.2f}" if instr_ratio else "-"))
            # The keys of earlier runs: ours with g++ over each peer.
            key = ("added", peer) if label == ours_gcc else ("added", label, peer)
            summary[key + ("wall",)] = wall_ratio
            if instr_ratio:
                summary[key + ("instructions",)] = instr_ratio
        units = ", ".join(result["units"])
        if result["hits"]:
            units += f" (C++ units from the cache, each round: {', '.join(map(str, result['hits']))})"
        lines.append(
            f"| {label} | {statistics.median(wall):.2f} ({min(wall):.2f}-{max(wall):.2f}) "
            f"| {statistics.median(cpu):.2f} ({min(cpu):.2f}-{max(cpu):.2f}) "
            f"| {f'{count / 1e9:.2f} G' if count else '-'} | {units} | " + " | ".join(cells) + " |")
    lines.append("")
    return lines


def write_report(args, crate_dir, per_use_data, core, scale_rows, times, added, work, started):
    crates, counts, ours_detail, skipped, baselines = per_use_data
    commit = subprocess.run(["git", "rev-parse", "--short", "HEAD"], cwd=crate_dir, text=True,
                            capture_output=True).stdout.strip() or "unknown"
    dirty = subprocess.run(["git", "status", "--porcelain", "--untracked-files=no", "--", ".",
                            ":!bench/RESULTS.md", ":!bench/per_use.png", ":!bench/results.json"],
                           cwd=crate_dir, text=True, capture_output=True).stdout.strip()
    rustc = run(["rustc", "--version"], capture_output=True).stdout.strip()
    cxx = run([os.environ.get("CXX", "g++"), "--version"], capture_output=True).stdout.splitlines()[0]
    lines = [
        "# Benchmark results",
        "",
        f"Measured {started:%Y-%m-%d %H:%M} UTC on commit `{commit}`{' (with local changes)' if dirty else ''} "
        f"of `{crate_dir}`; {rustc}; {cxx}; {os.cpu_count()} cores shared with other work."
        f"{' Quick mode: smaller inputs, fewer rounds.' if args.quick else ''}",
        "",
        f"Produced by `bench/run.sh{' --quick' if args.quick else ''}` (see bench/README.md for what each part runs).",
        "",
    ]
    summary = {}
    by_macro = {}
    for name, (macro, role, label) in crates.items():
        value = counts.get(name)
        if isinstance(value, int):
            by_macro.setdefault(macro.name, []).append((role, label, value))
    lines += [
        "## Per use, in instruction counts",
        "",
        f"`valgrind --tool=callgrind rustc ... --emit=dep-info,metadata` (the command `cargo check` runs, "
        f"captured from it) on a generated crate of many items ({items_of(args, 'enum'):,} enums, "
        f"{items_of(args, 'config'):,} structs), each with one derive, the dev profile "
        "(the macros unoptimised, as in a user's `cargo build`). Per use = (crate - the same crate with "
        "the expansion written by hand) / items; for peers whose output differs (strum) the hand-written "
        "expansion of the macro they stand in for is subtracted. The identity derive (a derive that "
        "returns nothing) is (identity crate - bare crate) / items. Over hand-written = whole crate / "
        "hand-written crate - 1.",
        "",
    ]
    for macro_name, rows in by_macro.items():
        values = {role: v for role, _, v in rows if role == "hand"}
        bare, identity = baselines.get(macro_name, (None, None))
        if isinstance(counts.get(bare), int) and isinstance(counts.get(identity), int):
            values["bare"], values["identity"] = counts[bare], counts[identity]
            rows = [r for r in rows if r[0] not in ("bare", "identity")]
            rows += [("bare", "no derive", values["bare"]), ("identity", "identity derive", values["identity"])]
        if not {"bare", "identity", "hand"} <= values.keys():
            continue
        n = items_of(args, next(m for m in MACROS if m.name == macro_name).shape)
        unit = (values["identity"] - values["bare"]) / n
        hand = values["hand"]
        lines += [f"### {macro_name}", "",
                  f"{n:,} items of ten variants or fields. Identity derive on these items: {fmt_k(unit)} instructions per use. "
                  f"Hand-written crate: {hand / 1e6:,.0f} M instructions (bare: {values['bare'] / 1e6:,.0f} M).", "",
                  "| derive | whole crate (M instr.) | per use | identity derives per use | over hand-written |",
                  "|---|---:|---:|---:|---:|"]
        order = ("bare", "identity", "hand", "ours", "peer", "parse-only")
        for role, label, value in sorted(rows, key=lambda r: order.index(r[0])):
            if role in ("bare", "identity", "hand"):
                lines.append(f"| {label} | {value / 1e6:,.0f} | | | |")
                continue
            if role == "parse-only":
                # It outputs nothing: compared with the bare crate.
                use = (value - values["bare"]) / n
                lines.append(f"| {label} | {value / 1e6:,.0f} | {fmt_k(use)} | {use / unit:.2f} | |")
                continue
            use = (value - hand) / n
            ratio = use / unit
            over = value / hand - 1
            lines.append(f"| {label} | {value / 1e6:,.0f} | {fmt_k(use)} | {ratio:.2f} | {over * 100:.1f} % |")
            summary[(macro_name, label)] = (ratio, over, use)
        lines.append("")
        detail = ours_detail.get(macro_name)
        # An attribute macro's step includes the derives on its output.
        if detail and not next(m for m in MACROS if m.name == macro_name).attribute:
            entry = detail.get(f"vantrelo_proc_macros::{snake(macro_name)}", 0)
            in_core = detail.get("vt_expand", 0)
            server = detail.get("Dispatcher<rustc_expand::proc_macro_server::Rustc>>::dispatch", 0)
            outer = max(detail.get("DeriveProcMacro as rustc_expand::base::MultiItemModifier>::expand", 0),
                        detail.get("AttrProcMacro as rustc_expand::base::AttrProcMacro>::expand", 0))
            lines += [
                f"Where ours goes, per use (callgrind inclusive counts): the compiler's whole derive step "
                f"{fmt_k(outer / n)}; the macro's entry {fmt_k(entry / n)}, of which the C++ core (`vt_expand`) "
                f"{fmt_k(in_core / n)} and the compiler's side of the bridge (its dispatcher) {fmt_k(server / n)}; "
                f"the Rust bridge and proc_macro's client the rest, {fmt_k((entry - in_core - server) / n)}.", ""]
    if skipped:
        lines += ["Not measured (the generator has not landed, or its crate did not compile):", ""]
        lines += [f"- {name}: {reason}" for name, reason in skipped]
        lines.append("")

    if core:
        lines += core_per_use_section(core, summary)
    if scale_rows:
        lines += [
            "## Per use against input size; linearity",
            "",
            "Callgrind's inclusive count of each derive's entry function (the macro's own work, the "
            "compiler's side of the bridge included, not the compile of the output), averaged over the uses, "
            "one item of N variants or fields per use; `rustc -Zno-analysis` (with `RUSTC_BOOTSTRAP=1`) so "
            "that only parsing and expansion run. Plot: `per_use.png`.",
            "",
            f"The {EXPANDER} rows: callgrind's total for one run of `vantrelo-expand --no-rustfmt FILE` "
            "(the release build `cargo install` makes; lexing, the search for uses, the expansion and its "
            "layout) on a file of one use whose search walks past N things that may start an item: N fields "
            "each with `#[cfg_display(debug_fmt)]` (ConfigDisplay), N variants each with a `#[doc]` "
            "(EnumDisplay), N nested modules each with an attribute, or a function body of N attributed "
            "statements and N unit structs (the use an enum among them).",
            "",
        ]
        sizes = sorted({r[2] for r in scale_rows})
        series = {}
        for macro_name, label, size, value in scale_rows:
            series.setdefault((macro_name, label), {})[size] = value
        lines += ["| derive | " + " | ".join(f"{s:,}" for s in sizes) + " |",
                  "|---|" + "---:|" * len(sizes)]
        for (macro_name, label), values in series.items():
            cells = [("" if s not in values else f"> {args.timeout} s" if values[s] is None else fmt_k(values[s]))
                     for s in sizes]
            lines.append(f"| {macro_name}: {label} | " + " | ".join(cells) + " |")
        lines.append("")
        low, high = args.linear
        lines += [f"Linearity, {low:,} to {high:,} variants, fields or N ({high // low}x the input; "
                  f"the target is at most {12 * high // low // 10}x the cost):", ""]
        for (macro_name, label), values in series.items():
            if low in values and values[low] is None:
                lines.append(f"- {macro_name}, {label}: neither run finished in {args.timeout} s under callgrind "
                             f"(the largest that did: {max((k for k, v in values.items() if v), default=0):,})")
                continue
            if values.get(low) and high in values:
                if values[high] is None:
                    lines.append(f"- {macro_name}, {label}: the {high:,} run did not finish in {args.timeout} s "
                                 f"under callgrind (the {low:,} one cost {fmt_k(values[low])})")
                    continue
                ratio = values[high] / values[low]
                lines.append(f"- {macro_name}, {label}: {ratio:.2f}x")
                summary[(macro_name, label, "linear")] = ratio
        lines.append("")
        if any(name != EXPANDER for name, _ in series):
            plot(series, work, Path(args.output) / "per_use.png")

    if core:
        lines += core_compile_section(core)
    if times:
        ours_label = next(iter(times))
        with_clang = CLANG_LABEL in times
        lines += [
            "## Clean build on 2 cores",
            "",
            f"`taskset -c 0,1 cargo build -q -j2 --offline` from an empty target directory (dev profile, "
            f"`CARGO_INCREMENTAL=0`), {args.rounds} rounds, the crates interleaved (the order rotated each round). "
            "The machine is shared: other builds ran at the same time, so the spread is shown; "
            "the ratio columns are per round (ours in that round / the other in that round), their median and range"
            f"{f', ours with the default C++ compiler ({cxx_name()}) and with {CLANG}' if with_clang else ''}.",
            "",
            "| crate | median (s) | min | max | ours / this, median (range) |"
            + (f" ours with {CLANG} / this |" if with_clang else ""),
            "|---|---:|---:|---:|---:|" + ("---:|" if with_clang else ""),
        ]

        def ratio_cell(ours, label):
            if label == ours:
                return " |"
            ratios = per_round(times[ours], times[label])
            return f" {statistics.median(ratios):.2f} ({min(ratios):.2f}-{max(ratios):.2f}) |"

        for label, values in times.items():
            line = f"| {label} | {statistics.median(values):.2f} | {min(values):.2f} | {max(values):.2f} |"
            line += ratio_cell(ours_label, label)
            summary[("build", label)] = statistics.median(per_round(times[ours_label], values))
            if with_clang:
                line += ratio_cell(CLANG_LABEL, label)
                if label != CLANG_LABEL:
                    summary[("build", CLANG, label)] = statistics.median(per_round(times[CLANG_LABEL], values))
            lines.append(line)
        lines.append("")
    if added:
        lines += added_section(args, added, summary)
    lines += [f"Whole run: {(time.monotonic() - args.start) / 60:.1f} minutes.", ""]
    output = Path(args.output)
    output.mkdir(parents=True, exist_ok=True)
    (output / "RESULTS.md").write_text("\n".join(lines))
    (output / "results.json").write_text(json.dumps({" / ".join(map(str, k)): v for k, v in summary.items()}, indent=1))


def plot(series, work, path):
    path.parent.mkdir(parents=True, exist_ok=True)
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    fig, axes = plt.subplots(1, 2, figsize=(12, 5))
    for ax, macro_name in zip(axes, ["EnumDisplay", "ConfigDisplay"]):
        for (name, label), values in series.items():
            if name != macro_name:
                continue
            sizes = sorted(s for s in values if values[s] is not None)
            ax.plot(sizes, [values[s] for s in sizes], marker="o", label=label)
        ax.set_xscale("log")
        ax.set_yscale("log")
        ax.set_xlabel("variants" if macro_name == "EnumDisplay" else "fields")
        ax.set_ylabel("instructions per use (derive entry, inclusive)")
        ax.set_title(macro_name)
        ax.grid(True, which="both", alpha=0.3)
        ax.legend(fontsize=8)
    fig.tight_layout()
    fig.savefig(path, dpi=110)


# ---------------------------------------------------------------- main


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("crate_dir", nargs="?", default=str(BENCH.parent))
    parser.add_argument("--quick", action="store_true", help="a tenth of the items, linearity from 2,000 to 20,000, "
                        "one build round (about 6 minutes)")
    parser.add_argument("--jobs", type=int, default=6, help="callgrind runs at a time (default 6)")
    parser.add_argument("--rounds", type=int, default=None, help="clean-build rounds (default 5, quick 1)")
    parser.add_argument("--skip", action="append", default=[], choices=["core", "per-use", "scaling", "expander", "builds", "added"])
    parser.add_argument("--keep", action="store_true", help="keep the work directory")
    parser.add_argument("--output", default=str(BENCH), help="where RESULTS.md and per_use.png go (default bench/)")
    parser.add_argument("--timeout", type=int, default=300, help="seconds allowed per scaling run (default 300)")
    args = parser.parse_args()
    args.start = time.monotonic()
    started = datetime.datetime.now(datetime.timezone.utc)
    crate_dir = Path(args.crate_dir).resolve()
    args.rounds = args.rounds or (1 if args.quick else 5)
    args.linear = (2000, 20000) if args.quick else (20000, 200000)
    args.sizes = [10, 100, 1000, *args.linear] if not args.quick else [10, 100, 1000, *args.linear]
    args.plot_variants = 2000
    work = Path(tempfile.mkdtemp(prefix="vantrelo-bench-"))
    log(f"crate {crate_dir}, work directory {work}")
    try:
        ws = Workspace(work, crate_dir)
        expander = build_expander(crate_dir, work)
        if "per-use" not in args.skip:
            check_same_output(crate_dir, work)
        core = core_costs(args, crate_dir, work) if "core" not in args.skip else {}
        data = per_use(args, ws, expander, work) if "per-use" not in args.skip else ({}, {}, {}, [], {})
        rows = scaling(args, ws, work) if "scaling" not in args.skip else []
        rows += expander_scaling(args, crate_dir, work) if "expander" not in args.skip else []
        times = clean_builds(args, crate_dir, work) if "builds" not in args.skip else {}
        added = added_builds(args, crate_dir, work) if "added" not in args.skip else {}
        write_report(args, crate_dir, data, core, rows, times, added, work, started)
        log("wrote", Path(args.output) / "RESULTS.md")
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
