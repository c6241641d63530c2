// Reading a whole file, for the tools and test programs that take sources.
#pragma once

#include <filesystem>
#include <string>

namespace vantrelo::support {

// The file's bytes in `out`; false when it cannot be opened or read.
bool read_file(const std::filesystem::path& path, std::string& out);

}  // namespace vantrelo::support
