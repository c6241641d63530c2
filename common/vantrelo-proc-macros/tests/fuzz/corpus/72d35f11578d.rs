enum Foo { A } trailing
