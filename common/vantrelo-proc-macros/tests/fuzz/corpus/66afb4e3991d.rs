# name # [ doc ]
