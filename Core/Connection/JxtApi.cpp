/*
 * Loads the client library and resolves its functions into one table of addresses. The constructor
 * builds the absolute file name, opens the file, fills the table row by row and records which
 * optional functions were found. The typed accessors then read the table by fixed row number, so
 * the name list, the accessors and TJxtSrlAddOn must agree on the order.
 */
#include "Core/Connection/JxtApi.h"

#include "Platform/Rtl/Exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <dlfcn.h>

// Moving a name here would make an accessor call it with another function's signature: row 23, for
// instance, must stay JxtErrorMsgEx.
const std::array<const char*, kJxtEntryCount> kJxtEntryNames = {
    "JxtConnect",
    "JxtDisconnect",
    "JxtStructure",
    "JxtExecTrans",
    "JxtOpenTable",
    "JxtCloseTable",
    "JxtAddTable",
    "JxtRefresh",
    "JxtErrorMsg",
    "JxtFreeBuffer",
    "JxtGetSnapshot",
    "JxtSetSnapshot",
    "JxtExecTransIP",
    "JxtGetExtData",
    "JxtConnectionStats",
    "JxtConnectionStatus",
    "JxtGetVersion",
    "JxtConnectionCerts",
    "JxtGetServInfo",
    "JxtSoftConnect",
    "JxtLogon",
    "JxtSelectBoards",
    "JxtGetExtDataRange",
    "JxtErrorMsgEx",
    "JxtStructure2",
    "JxtExecTransEx",
    "JxtGetTablesFromSnapshot",
    "JxtOpenTableAtSnapshot",
    "JxtStructureEx",
    "JxtConnectEx",
};

namespace {

QString ExecutableFolder() {
  // /proc/self/exe also works before (and without) a QCoreApplication.
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

} // namespace

QString TJxtApi::LibraryFileName(const QString& path) {
  // Without a slash the index is -1, so the whole path becomes the file name. "sub/x.so" gives the
  // executable's folder followed by "/sub/x.so".
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  QString folder = slash >= 0 ? path.left(slash + 1) : QString();
  const QString name = path.mid(slash + 1);
  // The loader must never search for the file: a relative folder is taken from the
  // executable's folder, not from the current directory.
  if (folder.isEmpty() || !folder.startsWith(QLatin1Char('/')))
    folder = ExecutableFolder() + QLatin1Char('/') + folder;
  if (!folder.endsWith(QLatin1Char('/')))
    folder += QLatin1Char('/');
  return folder + (name.isEmpty() ? QStringLiteral("libjxtsrl.so") : name);
}

TJxtApi::TJxtApi(const QString& path) : fFileName(LibraryFileName(path)) {
  void* handle = dlopen(fFileName.toUtf8().constData(), RTLD_LAZY | RTLD_LOCAL);
  if (!handle) {
    // dlerror clears its message once read, so it is called a single time.
    const char* error = dlerror();
    throw Exception(error ? QString::fromLocal8Bit(error)
                          : QStringLiteral("Cannot load \"%1\"").arg(fFileName));
  }
  fDllHandle = handle;
  for (int row = 0; row < kJxtEntryCount; ++row) {
    fEntries[row] = dlsym(handle, kJxtEntryNames[row]);
    if (!fEntries[row] && row < kJxtRequiredCount) {
      // A constructor that throws gets no destructor call, so the handle must be closed here.
      dlclose(handle);
      fDllHandle = nullptr;
      throw Exception(QStringLiteral("%1 function is not supported by JXTSRL.DLL library")
                          .arg(QLatin1String(kJxtEntryNames[row])));
    }
  }
  // Row 12 maps to member 0 and row 29 to member 17.
  for (int row = kJxtRequiredCount; row < kJxtEntryCount; ++row)
    if (fEntries[row])
      fJxtSrlAddons.Include(static_cast<TJxtSrlAddOn>(row - kJxtRequiredCount));
}

// Function pointers taken from the accessors must not be used after this.
TJxtApi::~TJxtApi() {
  if (fDllHandle)
    dlclose(fDllHandle);
}

const char* TJxtApi::JxtErrorMsgEx(int32_t code, const char* language) const {
  if (const TJxtErrorMsgExProc ex = JxtErrorMsgEx())
    return ex(code, language);
  return JxtErrorMsg()(code);
}
