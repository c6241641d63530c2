# ! [ doc = lit:" inner" ]
