struct S where , {}
