# [ doc = lit:" block " ]
