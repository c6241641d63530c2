/work/wt/perf/bench/peers/target/debug/libbench_floor.so: /work/wt/perf/bench/peers/floor/src/lib.rs
