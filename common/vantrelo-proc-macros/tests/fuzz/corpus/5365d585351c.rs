enum E { A = <T as Foo }
