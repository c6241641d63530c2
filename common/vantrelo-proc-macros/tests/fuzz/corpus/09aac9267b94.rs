enum Example<T> where T: Copy { A }
