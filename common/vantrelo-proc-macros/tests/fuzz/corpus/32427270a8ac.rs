enum Example {}
