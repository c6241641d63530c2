struct S<$(T), const $(N): $(usize)>;
