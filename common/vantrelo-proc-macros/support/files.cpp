/*
 * Copies the file in binary mode through a string stream and assigns `out` last, so a failure
 * leaves it unchanged.
 */
#include "support/files.h"

#include <fstream>
#include <sstream>

namespace vantrelo::support {

bool read_file(const std::filesystem::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) {
    return false;
  }
  out = std::move(buffer).str();
  return true;
}

}  // namespace vantrelo::support
