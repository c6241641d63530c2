struct S<,>;
