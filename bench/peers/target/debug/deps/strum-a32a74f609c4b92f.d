/work/wt/perf/bench/peers/target/debug/deps/strum-a32a74f609c4b92f.d: /root/.cargo/registry/src/index.crates.io-1949cf8c6b5b557f/strum-0.27.2/src/lib.rs /root/.cargo/registry/src/index.crates.io-1949cf8c6b5b557f/strum-0.27.2/src/additional_attributes.rs

/work/wt/perf/bench/peers/target/debug/deps/libstrum-a32a74f609c4b92f.rlib: /root/.cargo/registry/src/index.crates.io-1949cf8c6b5b557f/strum-0.27.2/src/lib.rs /root/.cargo/registry/src/index.crates.io-1949cf8c6b5b557f/strum-0.27.2/src/additional_attributes.rs

/work/wt/perf/bench/peers/target/debug/deps/libstrum-a32a74f609c4b92f.rmeta: /root/.cargo/registry/src/index.crates.io-1949cf8c6b5b557f/strum-0.27.2/src/lib.rs /root/.cargo/registry/src/index.crates.io-1949cf8c6b5b557f/strum-0.27.2/src/additional_attributes.rs

/root/.cargo/registry/src/index.crates.io-1949cf8c6b5b557f/strum-0.27.2/src/lib.rs:
/root/.cargo/registry/src/index.crates.io-1949cf8c6b5b557f/strum-0.27.2/src/additional_attributes.rs:
