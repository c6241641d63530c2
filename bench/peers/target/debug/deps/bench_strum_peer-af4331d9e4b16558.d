/work/wt/perf/bench/peers/target/debug/deps/bench_strum_peer-af4331d9e4b16558.d: strum-peer/src/lib.rs

/work/wt/perf/bench/peers/target/debug/deps/libbench_strum_peer-af4331d9e4b16558.rlib: strum-peer/src/lib.rs

/work/wt/perf/bench/peers/target/debug/deps/libbench_strum_peer-af4331d9e4b16558.rmeta: strum-peer/src/lib.rs

strum-peer/src/lib.rs:
