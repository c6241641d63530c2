struct Config;
