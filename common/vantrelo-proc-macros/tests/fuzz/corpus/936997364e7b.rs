# ! [ doc = lit:" inner block " ]
