#pragma once
// A new folder in the system's temporary folder, removed with everything in it when the
// object goes. Standard library only, for tests without Qt (Qt tests use QTemporaryDir).
//
//   tt_test::TempFolder logs("jxt-test");       // e.g. /tmp/jxt-test-Ab12Cd
//   WriteFile(logs.File("ca.pem"), text);

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace tt_test {

class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix = "tt-test") {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
      throw std::runtime_error("cannot make a temporary folder " + pattern + ": " +
                               std::strerror(errno));
    fPath = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(fPath, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return fPath; }
  // The path of `name` inside the folder.
  std::string File(const std::string& name) const { return fPath + "/" + name; }

 private:
  std::string fPath;
};

} // namespace tt_test
