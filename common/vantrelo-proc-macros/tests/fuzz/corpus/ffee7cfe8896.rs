# [ doc = lit:"\n * a /* b */\n " ]
