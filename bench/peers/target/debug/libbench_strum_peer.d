/work/wt/perf/bench/peers/target/debug/libbench_strum_peer.rlib: /work/wt/perf/bench/peers/strum-peer/src/lib.rs
