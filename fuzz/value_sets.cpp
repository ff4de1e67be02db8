// The value sets' outside files: the reference files a user loads into "SYS_BROKERREFS",
// "SYS_MATCHREFS" and "SYS_CPTRDACC" with every check, and the sets of "datasets.xml";
// what loads is saved and read again, and must come back the same.
//
// Input: one selector byte (bits 0-1: 0 broker references, 1 match references,
// 2 counterparty accounts, 3 a data-sets document; bit 2: unknown client codes are loaded
// anyway; bit 3: the question's box to stop asking is ticked; bit 4: ';' is the locale's
// list separator instead of ','), then the file.

#include "fuzz/FuzzSupport.h"

#include "Core/ValueSets/zoValueSets.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Xml.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "tests/support/ValueSetsStore.h"

namespace {

struct TTarget : tt_test::TValueSetsStore {
  TTarget() : TValueSetsStore(tt_test::TValueSetKinds::Registered) {}
};

QByteArray Saved(TValueSets& sets) {
  TXmlDocument doc(QStringLiteral("datasets"));
  TXmlNode root = doc.DocumentElement();
  sets.Save(root);
  return doc.SaveToBytes();
}

void DataSets(TTarget& target, const QByteArray& bytes) {
  TXmlDocument doc;
  try {
    doc = TXmlDocument::LoadFromBytes(bytes);
  } catch (const std::exception&) {
    return; // not XML at all
  }
  TXmlNode root = doc.DocumentElement();
  target.sets.Load(&root);
  for (int i = 0; i < target.sets.Count(); ++i) {
    TValueSet* set = target.sets.GetByIndex(i);
    for (TValueList* list : set->Lists()) {
      if (!list->ExcludeMode())
        for (int v = 0; v < list->ValueCount(); ++v)
          (void)list->GetId(v, 1);
      set->CheckDefault(list->Board());
    }
  }
  const QByteArray first = Saved(target.sets);
  TTarget again;
  TXmlDocument reread;
  try {
    reread = TXmlDocument::LoadFromBytes(first);
  } catch (const std::exception&) {
    return; // characters XML 1.0 cannot carry are the document writer's matter
  }
  TXmlNode rereadRoot = reread.DocumentElement();
  again.sets.Load(&rereadRoot);
  fuzz::Expect(Saved(again.sets) == first, "data sets differ after a round trip");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::TInput input(data, size);
  TTarget target;
  const int mode = input.Selector & 3;
  if (mode == 3) {
    DataSets(target, input.Bytes());
    return 0;
  }
  const TValueSetType kinds[] = {vstBrokerRefs, vstMatchRefs, vstCpTrdAccs};
  auto* set = dynamic_cast<TExternalValueSet*>(target.sets.GetSet(kinds[mode]));
  set->ListSeparator = input.Selector & 16 ? u';' : u',';
  const bool yes = (input.Selector & 4) != 0;
  const bool stop = (input.Selector & 8) != 0;
  int asked = 0;
  QString errors;
  const int read = set->LoadFromBytes(
      nullptr, QStringLiteral("refs.txt"), input.Bytes(), &target.store, errors,
      [&](const TClientCodeQuestion&, bool& stopAsking) {
        fuzz::Expect(!stop || asked == 0, "asked again after the box was ticked");
        ++asked;
        stopAsking = stop;
        return yes;
      });
  TRvsTable* table = target.store.GetTable(set->TableName());
  fuzz::Expect(table->Records()->Count() <= read, "more records than lines read");
  fuzz::Expect(errors.count(QStringLiteral("\r\n")) <= 11, "more than eleven error lines");
  fuzz::Expect(!table->Modified(), "the loaded table is left modified");
  return 0;
}
