# [ doc = lit:" it\'s\t\\ \u{1}é" ] +
