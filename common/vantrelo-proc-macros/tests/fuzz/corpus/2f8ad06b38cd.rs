struct Config {}
