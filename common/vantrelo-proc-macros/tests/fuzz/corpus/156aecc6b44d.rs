# [ doc = lit:"" ]
