#include "zoSettings.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>

namespace {

std::atomic<bool> testVersion{false};
std::atomic<bool> demoMode{false};

// Whether `argument` is the switch `name`: "-" or "/" followed by the name, any case.
bool IsSwitch(const QString& argument, QStringView name) {
  if (argument.size() != name.size() + 1)
    return false;
  const QChar first = argument.front();
  if (first != u'-' && first != u'/')
    return false;
  return QStringView(argument).sliced(1).compare(name, Qt::CaseInsensitive) == 0;
}

} // namespace

bool IsTestVersion() {
  return testVersion.load(std::memory_order_relaxed);
}

bool IsDemoMode() {
  return demoMode.load(std::memory_order_relaxed);
}

void InitializeProgramFlags(const QString& exeFolder, const QStringList& arguments) {
  testVersion.store(QFileInfo(QDir(exeFolder).filePath(QStringLiteral("version.dat"))).isFile(),
                    std::memory_order_relaxed);
  bool demo = false;
  for (qsizetype i = 1; i < arguments.size(); ++i)
    if (IsSwitch(arguments[i], u"demo"))
      demo = true;
  demoMode.store(demo, std::memory_order_relaxed);
}
