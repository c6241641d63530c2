/work/wt/perf/bench/peers/target/debug/libbench_syn_peer.so: /work/wt/perf/bench/peers/syn-peer/src/lib.rs
