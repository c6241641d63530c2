struct S x
