enum Example { VariantA, VariantB }
