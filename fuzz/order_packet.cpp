// Order packet files read into packet tables by the packet page's rules: the base kind, the
// message kind (its recipients decide "TOALL") and the money-limit kind (unknown columns
// ignored, missing flags "Y"), with the CSV list separator or a tab, control and secret
// columns left out, the required-column and order-type checks. What loads is saved as a
// packet file and read again: the file's header names no secret column, a secret a trader
// typed into an entry is not written, and no entry is gained.
//
// Input: one selector byte (bits 0-1: 0 orders, 1 messages, 2 money limits; bit 2: the CSV
// form with ';' as list separator, else tab-separated; bit 3: the order-type check refuses
// board "SWAP"), then the file.

#include "fuzz/FuzzSupport.h"

#include "Core/Packets/zoOrderPacketFrame.h"
#include "Core/Packets/zoOrderPackets.h"
#include "Platform/Rtl/SecretNames.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <QBuffer>

namespace {

struct TKind {
  const char* Trans;
  const char* Frame;
  const char* Columns;
};

const TKind kKinds[] = {
    {"ORDER", "TfrmBaseOrderPacket", "SECBOARD,SECCODE,BUYSELL,PRICE,QUANTITY,ACCOUNT,PASSWORD"},
    {"MESSAGE_SEND", "TfrmSendMessagePacket", "USERIDTO,FIRMIDTO,EXCHANGE,TOALL,MESSAGE"},
    {"SET_LIMIT1", "TfrmSetLimit1Packet",
     "FIRMID,TAG,BANKACCID,CURRCODE,LIMIT1,LIMIT1SET,ALLOWBREACH"},
};

struct TTarget {
  TRvsStore store{QStringLiteral("MAIN")};
  TRvsTable* table;
  std::unique_ptr<TOrderPacketFrameRules> rules;

  TTarget(const TKind& kind, bool typeCheck) {
    table = store.Tables()->Add(QStringLiteral("SYS_PKT_") + QLatin1String(kind.Trans));
    TRvsTableColumnList* c = table->Columns();
    for (const QString& name : PacketColumnList(QLatin1String(kind.Columns))) {
      if (name == u"PRICE")
        c->Add(name, dtFixed)->SetDecimals(4);
      else if (name == u"QUANTITY" || name == u"LIMIT1")
        c->Add(name, dtInt64);
      else if (name == u"MESSAGE")
        c->Add(name, dtString)->SetLength(200);
      else
        c->Add(name, dtChars)->SetLength(name.size() == 1 || name == u"TOALL" ? 1 : 12);
    }
    c->Add(QStringLiteral("SYS_ENTRYSTATUS"), dtChars)->SetLength(1);
    rules = TOrderPacketFrameRules::Create(QLatin1String(kind.Frame), QLatin1String(kind.Trans),
                                           QString(), QString());
    if (typeCheck)
      rules->EnumOrderTypes = [trans = QLatin1String(kind.Trans)](TRvsRecord* record) {
        TRvsColumn* board = record->Table()->Columns()->FindColumn(QStringLiteral("SECBOARD"));
        return board && VarToStr(record->GetDataC(board)) == u"SWAP" ? QStringList()
                                                                     : QStringList{trans};
      };
    rules->SetupGrid(table);
    rules->SetupColumns(PacketColumnList(QLatin1String(kind.Columns)));
  }

  TRvsImportResult Load(const QByteArray& bytes, int filter, const FormatSettings& settings) {
    try {
      return rules->LoadPacket(
          bytes, QStringLiteral("packet.txt"), filter, settings, nullptr, mktAnything,
          [](const QString&) { return int(kAnswerYes); }, [](const QString&) {});
    } catch (const EImportFileError&) {
    } catch (const EImportLineError&) {
    } catch (const EImportColumnError&) {
    }
    return irFailed;
  }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = (RegisterFixedVariantType(), true);
  (void)registered;
  const fuzz::TInput input(data, size);
  const TKind& kind = kKinds[(input.Selector & 3) % 3];
  const bool csv = input.Selector & 4;
  const bool typeCheck = input.Selector & 8;
  FormatSettings settings = FormatSettings::Invariant();
  settings.ListSeparator = u';';
  TTarget target(kind, typeCheck);
  target.Load(input.Bytes(), csv ? 1 : 2, settings);

  // A secret is never read from a file; one typed into an entry must not be saved either.
  // The marker can reach the file through another column only when the input holds it.
  static const QByteArray kMarker("s3cr3t-typed");
  const bool markerInInput = input.Bytes().contains(kMarker);
  TRvsTableColumnList* columns = target.table->Columns();
  for (int i = 0; i < columns->Count(); ++i) {
    TRvsColumn* column = columns->Items(i);
    if (!IsSecretParamName(column->Name()))
      continue;
    for (int r = 0; r < target.table->Records()->Count(); ++r) {
      TRvsRecord* record = target.table->Records()->Records(r);
      fuzz::Expect(VarIsNull(record->GetDataC(column)) ||
                       VarToStr(record->GetDataC(column)).isEmpty(),
                   "a secret column was read from the file");
      record->Edit();
      record->SetDataC(column, QString::fromLatin1(kMarker));
      record->Post();
    }
  }

  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  target.rules->SavePacket(buffer, csv ? QChar(u';') : QChar(u'\t'));
  const QByteArray saved = buffer.data();
  const QByteArray header = saved.left(saved.indexOf('\n'));
  for (const QByteArray& name : header.split(csv ? ';' : '\t'))
    fuzz::Expect(!IsSecretParamName(QString::fromUtf8(name.trimmed())),
                 "a secret column was named in the file");
  fuzz::Expect(markerInInput || !saved.contains(kMarker), "a secret column was written");
  TTarget again(kind, typeCheck);
  again.Load(buffer.data(), csv ? 1 : 2, settings);
  fuzz::Expect(again.table->Records()->Count() <= target.table->Records()->Count(),
               "a packet file gained entries");
  return 0;
}
