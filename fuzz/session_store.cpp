// The session store's readers of server bytes: the interface structure buffer in every
// format (then the table store built from what loads), and table blocks of rows applied to
// the local exchange's tables in a real store built with the core catalogue.
//
// Input: one selector byte, then the bytes. Selector bits 0-1: 0 a version-1 structure,
// 1 version 2, 2 version 2 with localized strings, 3 a table block; for a table block the
// bits above choose the table of the exchange's interface.

#include "fuzz/FuzzSupport.h"

#include "Core/Session/zoTarvoBuffer.h"
#include "Core/Session/zoTarvoCatalogue.h"
#include "Core/Session/zoTarvoIface.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "tools/exchange-sim/SimInterface.h"

#include <cstring>

#include <memory>

namespace {

constexpr uint32_t kFormats[3] = {1, 2, 0x102};

// The exchange's interface with its store, read once.
struct TExchangeModel {
  TTarvoIface iface;
  TRvsStore store{QStringLiteral("KQ")};
  TExchangeModel() {
    const std::string buffer =
        exsim::BuildStructure(exsim::LoadInterface(EXCHANGE_SIM_DATA_DIR "/currency.iface"), 2);
    iface.LoadFromBuf(QByteArray(buffer.data(), qsizetype(buffer.size())), 2);
    // With the core catalogue: the rows also feed its lookup, added and local columns.
    RegisterCoreConfiguration();
    iface.CreateRvsStore(&store, &store);
  }
};

void Structure(const fuzz::TInput& input, uint32_t format) {
  TTarvoIface iface;
  try {
    iface.LoadFromBuf(input.Bytes(), format);
  } catch (const EJxtError&) {
    return;
  }
  TRvsStore store(QStringLiteral("KQ"));
  try {
    iface.CreateRvsStore(&store);
  } catch (const Exception&) {
    // names the engine refuses (duplicate columns, say) are the server's affair
  }
}

void Rows(const fuzz::TInput& input) {
  static TExchangeModel* model = new TExchangeModel; // lives for the whole run
  TTarvoMessage* table =
      model->iface.Tables.GetMessage((input.Selector >> 2) % model->iface.Tables.Count());
  // An exact copy, so that a read past the end is a sanitizer report.
  std::unique_ptr<char[]> bytes(new char[input.Size]);
  if (input.Size > 0)
    memcpy(bytes.get(), input.Data, input.Size);
  TJxtBufferCursor cursor(bytes.get(), int64_t(input.Size), "fuzz");
  try {
    while (!cursor.AtEnd())
      table->ParseData(cursor);
  } catch (const EJxtError&) {
  }
  if (table->RvsTable->Records()->Count() > 10000)
    table->RvsTable->Clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::TInput input(data, size);
  if (size == 0)
    return 0;
  const int kind = input.Selector & 3;
  if (kind < 3)
    Structure(input, kFormats[kind]);
  else
    Rows(input);
  return 0;
}
