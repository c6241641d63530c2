/work/wt/perf/bench/peers/target/debug/deps/bench_identity-2f0c820e65b98e1e.d: identity/src/lib.rs

/work/wt/perf/bench/peers/target/debug/deps/libbench_identity-2f0c820e65b98e1e.so: identity/src/lib.rs

identity/src/lib.rs:
