// The snapshot blob "JXTLOC14" that a caller hands back to the library to restore its open
// tables, and the cookie list it fills. A blob that loads must save to a blob that loads
// to the same entries; the list must then take the calls the exports make on it.
//
// Input: one selector byte (bit 0: the list expects session 20261231 and interface
// "IFCBroker_CUR", as a live connection does; otherwise it takes what the blob says), then
// the blob.

#include "fuzz/FuzzSupport.h"

#include "jxtsrl/jxtCookie.h"

#include <string>

using namespace jxtsrl;

namespace {

bool SameEntries(const TCookieList& a, const TCookieList& b) {
  if (a.Count() != b.Count() || a.SessionID() != b.SessionID())
    return false;
  for (int32_t i = 0; i < a.Count(); ++i) {
    const TCookieRec* x = a.Entry(i);
    const TCookieRec* y = b.Entry(i);
    if (x->TableIndex != y->TableIndex || x->TableName != y->TableName ||
        x->TableParams != y->TableParams || x->TableCookie != y->TableCookie ||
        x->TableFlags != y->TableFlags)
      return false;
  }
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::TInput input(data, size);
  const std::string blob(input.View());
  TCookieList list;
  if (input.Selector & 1)
    list = TCookieList(20261231, "IFCBroker_CUR");
  if (!list.Load(blob.data(), blob.size()))
    return 0;
  (void)list.Dump();

  std::string saved;
  const std::size_t length = list.Save(saved, nullptr);
  fuzz::Expect(length == saved.size(), "Save reports another length");
  TCookieList again;
  fuzz::Expect(again.Load(saved.data(), saved.size()), "a saved snapshot does not load");
  fuzz::Expect(SameEntries(list, again), "a saved snapshot loads other entries");

  // What the exports do with a restored list: look tables up, refresh and close them.
  for (int32_t i = 0; i < list.Count(); ++i) {
    const TCookieRec* entry = list.Entry(i);
    if (entry->Free())
      continue;
    const std::string name = entry->TableName, params = entry->TableParams;
    fuzz::Expect(list.Find(name, params) != nullptr, "an entry is not found by its name");
    (void)list.IndexOf(name, params);
    (void)list.GetCookie(i);
    (void)list.Refresh("cookie", i, 100);
  }
  (void)list.CloseTable(0);
  (void)list.CloseTable(list.Count());
  (void)list.OpenTable("SECURITIES", "", "c", 1, kTableRefreshable);
  (void)list.Dump();
  return 0;
}
