enum Config { A }
