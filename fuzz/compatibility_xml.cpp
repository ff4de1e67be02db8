// The export layouts of "compatibility.xml": the versions it lists, the version check, and
// the layout of every table and version it names with its fields and type defaults.
//
// Input: one selector byte (unused), then the file.

#include "fuzz/FuzzSupport.h"

#include "Base/JdqExport.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/StringList.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::TInput input(data, size);
  static QTemporaryDir folder;
  if (!folder.isValid())
    return 0;
  const QString path = QDir(folder.path()).filePath(QStringLiteral("compatibility.xml"));
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return 0;
    file.write(input.Bytes());
  }
  SetCompatibilityFileName(path);
  try {
    TStringList versions;
    LoadCompatibilityVersions(versions);
    for (int i = 1; i < versions.Count(); ++i)
      fuzz::Expect(versions.Strings(i - 1) != versions.Strings(i), "a version listed twice");
    const QString checked = CheckCompatibilityVersion(QStringLiteral("no such version"));
    fuzz::Expect(versions.Count() == 0 ? checked == QStringLiteral("no such version")
                                       : checked == versions.Strings(versions.Count() - 1),
                 "the version check answers outside the list");
    // Every name the file might hold as a table, in every version it lists.
    static const QRegularExpression names(QStringLiteral("Name=\"([^\"]{1,64})\""));
    const QString text = input.Utf8();
    for (auto match = names.globalMatch(text); match.hasNext();) {
      const QString name = match.next().captured(1);
      for (int i = 0; i < versions.Count(); ++i)
        if (PJDQTableMapping mapping = FindCompatibilityTable(name, versions.Strings(i)))
          fuzz::Expect(mapping->FieldCount >= 0, "a layout with a negative field count");
    }
    fuzz::Expect(FindCompatibilityTable(QString(), QStringLiteral("1")) == nullptr,
                 "a layout for an empty name");
  } catch (const Exception&) {
  }
  SetCompatibilityFileName(QString());
  return 0;
}
