enum E {A(«u8») = «1»; B{x: «u8»} = «2»; C}
