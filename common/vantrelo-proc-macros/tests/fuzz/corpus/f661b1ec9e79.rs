enum E { A = , B }
