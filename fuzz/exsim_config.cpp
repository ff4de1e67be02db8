// The local exchange's configuration files: every setting, listeners, faults and includes,
// among them files that include themselves or each other and chains of any depth. Reading
// ends with the configuration or a std::runtime_error, never with an overflow.
//
// Input: one selector byte, then two files separated by the first NUL byte: "main.conf"
// (read) and "other.conf" (there to be included). With bit 0 of the selector, the second
// file also includes the first again at its end.

#include "fuzz/FuzzSupport.h"

#include "tools/exchange-sim/SimConfig.h"

#include <QDir>
#include <QTemporaryDir>

#include <fstream>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::TInput input(data, size);
  static QTemporaryDir folder;
  if (!folder.isValid())
    return 0;
  std::string_view rest = input.View();
  const std::string_view first = fuzz::TakeUntil(rest, '\0');
  const std::string main = QDir(folder.path()).filePath(QStringLiteral("main.conf")).toStdString();
  const std::string other =
      QDir(folder.path()).filePath(QStringLiteral("other.conf")).toStdString();
  std::ofstream(main, std::ios::binary | std::ios::trunc) << first;
  {
    std::ofstream file(other, std::ios::binary | std::ios::trunc);
    file << rest;
    if ((input.Selector & 1) != 0)
      file << "\ninclude main.conf\n";
  }
  try {
    const exsim::Config config = exsim::LoadConfig(main);
    fuzz::Expect(!config.interfacePath.empty(), "a configuration without an interface file");
  } catch (const std::runtime_error&) {
  }
  return 0;
}
