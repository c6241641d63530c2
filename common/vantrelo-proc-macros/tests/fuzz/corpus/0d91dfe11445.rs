# [ x ] #j ! y
