# [ doc = lit:" outer" ]
