enum Example { A(), B {} }
