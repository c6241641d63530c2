/work/wt/perf/bench/peers/target/debug/libbench_identity.so: /work/wt/perf/bench/peers/identity/src/lib.rs
