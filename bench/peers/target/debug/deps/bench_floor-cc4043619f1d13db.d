/work/wt/perf/bench/peers/target/debug/deps/bench_floor-cc4043619f1d13db.d: floor/src/lib.rs

/work/wt/perf/bench/peers/target/debug/deps/libbench_floor-cc4043619f1d13db.so: floor/src/lib.rs

floor/src/lib.rs:
