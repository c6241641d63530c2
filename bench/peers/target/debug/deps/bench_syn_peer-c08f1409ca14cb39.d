/work/wt/perf/bench/peers/target/debug/deps/bench_syn_peer-c08f1409ca14cb39.d: syn-peer/src/lib.rs

/work/wt/perf/bench/peers/target/debug/deps/libbench_syn_peer-c08f1409ca14cb39.so: syn-peer/src/lib.rs

syn-peer/src/lib.rs:
