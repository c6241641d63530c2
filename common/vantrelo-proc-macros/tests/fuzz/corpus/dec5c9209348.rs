enum E {A = «a < < HashMap < u8 , u16 > > : : X»; B}
