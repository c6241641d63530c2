# ! [ doc = lit:"" ]
