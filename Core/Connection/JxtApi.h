#pragma once
// The client library bound at run time: the file is loaded with dlopen by absolute path and
// its entry points are looked up by name. Twelve names must be present; eighteen more are
// optional and recorded as a capability set that callers test before calling them.
//
// Only the connection's worker thread calls the entry points; the holder (TUlsoBridge)
// serialises creating and destroying the object.

#include "jxtsrl/jxtsrl.h"

#include <QString>
#include <array>
#include <cstdint>

// The optional entry points, in lookup order (rows 12..29 of the name table).
enum TJxtSrlAddOn : uint8_t {
  jsaExecTransIP,
  jsaGetExtData,
  jsaConnStats,
  jsaConnStatus,
  jsaGetVersion,
  jsaConnCerts,
  jsaGetServInfo,
  jsaSoftConnect,
  jsaLogon,
  jsaSelectBoards,
  jsaGetExtDataRange,
  jsaErrorMsgEx,
  jsaStructure2,
  jsaExecTransEx,
  jsaGetTablesFromSnapshot,
  jsaOpenTableAtSnapshot,
  jsaStructureEx,
  jsaConnectEx,
};
inline constexpr int kJxtSrlAddOnCount = 18;

// A set of TJxtSrlAddOn, one bit per member in declaration order.
class TJxtSrlAddOns {
 public:
  constexpr TJxtSrlAddOns() = default;
  constexpr bool Contains(TJxtSrlAddOn addOn) const { return (fBits >> addOn) & 1U; }
  constexpr void Include(TJxtSrlAddOn addOn) { fBits |= 1U << addOn; }
  constexpr uint32_t Bits() const { return fBits; }
  friend constexpr bool operator==(TJxtSrlAddOns, TJxtSrlAddOns) = default;

 private:
  uint32_t fBits = 0;
};

// Entry-point types of the library's C interface. JxtSoftConnect and JxtLogon are looked up
// for the capability set only; nothing calls them.
using TJxtConnectProc = decltype(&::JxtConnect);
using TJxtDisconnectProc = decltype(&::JxtDisconnect);
using TJxtStructureProc = decltype(&::JxtStructure);
using TJxtExecTransProc = decltype(&::JxtExecTrans);
using TJxtOpenTableProc = decltype(&::JxtOpenTable);
using TJxtCloseTableProc = decltype(&::JxtCloseTable);
using TJxtAddTableProc = decltype(&::JxtAddTable);
using TJxtRefreshProc = decltype(&::JxtRefresh);
using TJxtErrorMsgProc = decltype(&::JxtErrorMsg);
using TJxtFreeBufferProc = decltype(&::JxtFreeBuffer);
using TJxtGetSnapshotProc = decltype(&::JxtGetSnapshot);
using TJxtSetSnapshotProc = decltype(&::JxtSetSnapshot);
using TJxtExecTransIPProc = decltype(&::JxtExecTransIP);
using TJxtGetExtDataProc = decltype(&::JxtGetExtData);
using TJxtConnectionStatsProc = decltype(&::JxtConnectionStats);
using TJxtConnectionStatusProc = decltype(&::JxtConnectionStatus);
using TJxtGetVersionProc = decltype(&::JxtGetVersion);
using TJxtConnectionCertsProc = decltype(&::JxtConnectionCerts);
using TJxtGetServInfoProc = decltype(&::JxtGetServInfo);
using TJxtSoftConnectProc = void (*)();
using TJxtLogonProc = void (*)();
using TJxtSelectBoardsProc = decltype(&::JxtSelectBoards);
using TJxtGetExtDataRangeProc = decltype(&::JxtGetExtDataRange);
using TJxtErrorMsgExProc = decltype(&::JxtErrorMsgEx);
using TJxtStructure2Proc = decltype(&::JxtStructure2);
using TJxtExecTransExProc = decltype(&::JxtExecTransEx);
using TJxtGetTablesFromSnapshotProc = decltype(&::JxtGetTablesFromSnapshot);
using TJxtOpenTableAtSnapshotProc = decltype(&::JxtOpenTableAtSnapshot);
using TJxtStructureExProc = decltype(&::JxtStructureEx);
using TJxtConnectExProc = decltype(&::JxtConnectEx);

// The thirty names in lookup order; rows 0..11 are required.
inline constexpr int kJxtEntryCount = 30;
inline constexpr int kJxtRequiredCount = 12;
extern const std::array<const char*, kJxtEntryCount> kJxtEntryNames;

class TJxtApi {
 public:
  // Loads the library and binds every name. `path`: a file, a folder ending in "/", or
  // empty; a missing folder part means the executable's folder, a missing file name
  // "libjxtsrl.so". Raises Exception with the loader's message when the file does not load,
  // or "<name> function is not supported by JXTSRL.DLL library" for a missing required
  // name (the library is unloaded again).
  explicit TJxtApi(const QString& path);
  ~TJxtApi();
  TJxtApi(const TJxtApi&) = delete;
  TJxtApi& operator=(const TJxtApi&) = delete;

  // The absolute file name that `path` gives (as the constructor builds it).
  static QString LibraryFileName(const QString& path);

  TJxtSrlAddOns GetJxtSrlAddons() const { return fJxtSrlAddons; }
  const QString& FileName() const { return fFileName; }

  // The library's text for `code` in `language` when JxtErrorMsgEx is bound, else its
  // JxtErrorMsg text. The text belongs to the library.
  const char* JxtErrorMsgEx(int32_t code, const char* language) const;

  TJxtConnectProc JxtConnect() const { return Entry<TJxtConnectProc>(0); }
  TJxtDisconnectProc JxtDisconnect() const { return Entry<TJxtDisconnectProc>(1); }
  TJxtStructureProc JxtStructure() const { return Entry<TJxtStructureProc>(2); }
  TJxtExecTransProc JxtExecTrans() const { return Entry<TJxtExecTransProc>(3); }
  TJxtOpenTableProc JxtOpenTable() const { return Entry<TJxtOpenTableProc>(4); }
  TJxtCloseTableProc JxtCloseTable() const { return Entry<TJxtCloseTableProc>(5); }
  TJxtAddTableProc JxtAddTable() const { return Entry<TJxtAddTableProc>(6); }
  TJxtRefreshProc JxtRefresh() const { return Entry<TJxtRefreshProc>(7); }
  TJxtErrorMsgProc JxtErrorMsg() const { return Entry<TJxtErrorMsgProc>(8); }
  TJxtFreeBufferProc JxtFreeBuffer() const { return Entry<TJxtFreeBufferProc>(9); }
  TJxtGetSnapshotProc JxtGetSnapshot() const { return Entry<TJxtGetSnapshotProc>(10); }
  TJxtSetSnapshotProc JxtSetSnapshot() const { return Entry<TJxtSetSnapshotProc>(11); }
  TJxtExecTransIPProc JxtExecTransIP() const { return Entry<TJxtExecTransIPProc>(12); }
  TJxtGetExtDataProc JxtGetExtData() const { return Entry<TJxtGetExtDataProc>(13); }
  TJxtConnectionStatsProc JxtConnectionStats() const { return Entry<TJxtConnectionStatsProc>(14); }
  TJxtConnectionStatusProc JxtConnectionStatus() const {
    return Entry<TJxtConnectionStatusProc>(15);
  }
  TJxtGetVersionProc JxtGetVersion() const { return Entry<TJxtGetVersionProc>(16); }
  TJxtConnectionCertsProc JxtConnectionCerts() const { return Entry<TJxtConnectionCertsProc>(17); }
  TJxtGetServInfoProc JxtGetServInfo() const { return Entry<TJxtGetServInfoProc>(18); }
  TJxtSoftConnectProc JxtSoftConnect() const { return Entry<TJxtSoftConnectProc>(19); }
  TJxtLogonProc JxtLogon() const { return Entry<TJxtLogonProc>(20); }
  TJxtSelectBoardsProc JxtSelectBoards() const { return Entry<TJxtSelectBoardsProc>(21); }
  TJxtGetExtDataRangeProc JxtGetExtDataRange() const { return Entry<TJxtGetExtDataRangeProc>(22); }
  TJxtErrorMsgExProc JxtErrorMsgEx() const { return Entry<TJxtErrorMsgExProc>(23); }
  TJxtStructure2Proc JxtStructure2() const { return Entry<TJxtStructure2Proc>(24); }
  TJxtExecTransExProc JxtExecTransEx() const { return Entry<TJxtExecTransExProc>(25); }
  TJxtGetTablesFromSnapshotProc JxtGetTablesFromSnapshot() const {
    return Entry<TJxtGetTablesFromSnapshotProc>(26);
  }
  TJxtOpenTableAtSnapshotProc JxtOpenTableAtSnapshot() const {
    return Entry<TJxtOpenTableAtSnapshotProc>(27);
  }
  TJxtStructureExProc JxtStructureEx() const { return Entry<TJxtStructureExProc>(28); }
  TJxtConnectExProc JxtConnectEx() const { return Entry<TJxtConnectExProc>(29); }

 private:
  template <class T> T Entry(int row) const {
    // dlsym hands out object pointers; POSIX guarantees they convert to function pointers.
    return reinterpret_cast<T>(
        fEntries[row]); // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
  }

  void* fDllHandle = nullptr; // the loader's handle; null when nothing is loaded
  TJxtSrlAddOns fJxtSrlAddons;
  std::array<void*, kJxtEntryCount> fEntries{};
  QString fFileName;
};
