struct S<const N: «usize» = «3», const M: «usize» = «{1 + 2}», const K: «i32» = «- 1», const B: «bool»,>;
