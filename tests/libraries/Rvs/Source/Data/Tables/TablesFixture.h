#pragma once
// Shared helpers of the table tests: error texts, a recorder of view events and of table
// notices.

#include "libraries/Rvs/Source/Data/RvsErrors.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "tests/support/ErrorText.h"

#include <QString>
#include <string>
#include <vector>

using tt_test::ErrorText;

// Records every event a view hands to it.
class TEventLog : public TRvsViewLink {
 public:
  std::vector<TRvsEvent> events;
  void HandleEvent(PRvsEvent event) override { events.push_back(*event); }
  // The events after the first `skip`, as "reason:old:new".
  std::vector<std::string> Texts(size_t skip = 0) const {
    std::vector<std::string> result;
    for (size_t i = skip; i < events.size(); ++i)
      result.push_back(std::to_string(int(events[i].Reason)) + ":" +
                       std::to_string(events[i].OldRow) + ":" + std::to_string(events[i].NewRow));
    return result;
  }
};

// Records the table's own status notices.
class TStatusLog : public IRvsObserver {
 public:
  std::vector<TRvsAction> actions;
  void RecordEvent(TRvsTable*, const TNotification& event) override {
    actions.push_back(event.Action);
  }
};

// Integer columns read back as ints, Null as -1.
inline int IntOf(TRvsRecord* row, const char* name) {
  const Variant value = row->GetDataN(QString::fromLatin1(name));
  return value.IsNull() ? -1 : int(value.AsInt64());
}

inline std::string TextOf(TRvsRecord* row, const char* name) {
  const Variant value = row->GetDataN(QString::fromLatin1(name));
  return value.IsNull() ? std::string("<null>") : value.AsString().toStdString();
}
