// The machine's load averages as uptime prints them, for figures taken on a
// machine that others share.
#pragma once

#include <fstream>
#include <string>

inline std::string machine_load() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return "load " + one + " " + five + " " + fifteen;
}
