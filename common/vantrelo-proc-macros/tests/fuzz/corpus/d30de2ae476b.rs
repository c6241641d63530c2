enum E {#[a] A; #[b(c)] B{#[d] x: «u8»}; C(#[e] vis«pub» «u8»); #[f] D}
