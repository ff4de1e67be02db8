// The seed generator's part that writes with the client library (see make_seeds.h).

#include "fuzz/make_seeds.h"

#include "jxtsrl/TarvoZLib.h"
#include "jxtsrl/jxtCookie.h"

// Both seeds carry the same blob and differ only in the selector byte, 0 or 1, so one saved state
// reaches the target's two paths.
void SnapshotSeeds() {
  jxtsrl::TCookieList list(20261231, "IFCBroker_CUR");
  list.OpenTable("SECURITIES", "", "EXS1;4;F;", 1, jxtsrl::kTableRefreshable);
  list.OpenTable("ORDERS", "MB0001", "EXS1;6;F;MB0001", 5, jxtsrl::kTableRefreshable);
  list.OpenTable("EXT_ORDERBOOK", "CETSUSD000UTSTOM", "EXS1;0;L;CETSUSD000UTSTOM", 7, 0);
  list.CloseTable(1);
  std::string blob;
  list.Save(blob, nullptr);
  Seed("jxt_snapshot", "three-tables", 0, blob);
  Seed("jxt_snapshot", "three-tables-live", 1, blob);
}

std::string LibraryRawDeflate(const std::string& body) {
  jxtsrl::TMemoryStream out;
  {
    jxtsrl::TCompressionStream stream(jxtsrl::clDefault, out, false);
    stream.WriteBuffer(body.data(), int64_t(body.size()));
    // The stream must be closed before `out` is read: compressed data still buffered, and the
    // final deflate block, reach `out` only then.
    stream.Close();
  }
  return std::string(out.View());
}
