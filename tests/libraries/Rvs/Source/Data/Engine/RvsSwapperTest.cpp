// The swapper's hooks as records come, go, are edited, posted and cancelled. The hooks are
// plain member functions of the table's own swapper, so they are observed through what the
// swapper remembers (the record held in memory for an edit), read after each step and at
// every data announcement that reaches the table during the step.

#include "TestTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A test table that notes, for every data announcement, the record it is about and the
// record the swapper holds for an edit at that moment.
class TSwapperWatchTable : public TTestTable {
 public:
  using TTestTable::TTestTable;

  std::map<const TRvsItem*, std::string> names;
  std::string seen;

  std::string NameOf(const TRvsItem* item) const {
    if (!item)
      return "-";
    const auto found = names.find(item);
    return found == names.end() ? "?" : found->second;
  }

  void HandleDataEvent(const TNotification& event) override {
    static const char* actions[] = {
        "destroy",       "prepareInsert", "confirmInsert", "prepareDelete", "confirmDelete",
        "prepareRename", "confirmRename", "prepareUpdate", "confirmUpdate", "status"};
    if (!seen.empty())
      seen += ' ';
    seen += std::string(actions[event.Action]) + "(" +
            NameOf(event.Target ? event.Target : event.Sender) +
            ")=" + NameOf(Swapper()->CurrentEditingRecord());
    TTestTable::HandleDataEvent(event);
  }
};

TEST(RvsSwapperTest, HooksFollowTheRecordsLifecycle) {
  TSwapperWatchTable table(QStringLiteral("Quotes"));
  table.Columns()->Add(QStringLiteral("Key"), dtInteger);
  table.Columns()->Add(QStringLiteral("Text"), dtString);

  TRvsSwapper* swapper = table.Swapper();
  EXPECT_EQ(swapper->Table(), &table);
  EXPECT_TRUE(swapper->FileName().isEmpty());
  EXPECT_EQ(swapper->CurrentEditingRecord(), nullptr);
  EXPECT_EQ(swapper->MaxRecordsInMemory(), 0);
  EXPECT_EQ(swapper->CachedRecordsBatch(), 1024);
  EXPECT_EQ(swapper->CachedRecordsCount(), 0);

  TRvsRecord* a = table.Records()->Add({1});
  TRvsRecord* b = table.Records()->Add({2});
  TRvsRecord* c = table.Records()->Add({3});
  TRvsRecord* d = nullptr;
  table.names = {{a, "a"}, {b, "b"}, {c, "c"}};

  struct Step {
    const char* what;
    std::function<void()> action;
    QString error;    // the error the step raises, empty for none
    std::string seen; // announcements during the step: action(record)=record held for edit
    std::string held; // the record held for an edit after the step
  };
  const std::vector<Step> steps = {
      {"edit a", [&] { a->Edit(); }, {}, "", "a"},
      {"edit b while a is edited", [&] { b->Edit(); }, {}, "", "b"},
      // Edit checks the state before it tells the swapper.
      {"edit a again", [&] { a->Edit(); }, "Record is already editable", "", "b"},
      // Posting a record other than the one held leaves the held one.
      {"post a", [&] { a->Post(); }, {}, "prepareUpdate(a)=b confirmUpdate(a)=b", "b"},
      // The swapper hears of the post after the update has been confirmed.
      {"post b", [&] { b->Post(); }, {}, "prepareUpdate(b)=b confirmUpdate(b)=b", "-"},
      {"edit c", [&] { c->Edit(); }, {}, "", "c"},
      // Refused before the buffers are exchanged: still an edit, still held.
      {"post c, refused before the exchange",
       [&] {
         table.refuseAction = acPrepareUpdate;
         c->Post();
       },
       "refused by a listener", "prepareUpdate(c)=c", "c"},
      {"cancel c", [&] { c->Cancel(); }, {}, "", "-"},
      {"cancel c again", [&] { c->Cancel(); }, {}, "", "-"},
      // Refused after the exchange: the post has happened, so the swapper is told.
      {"post a, refused after the exchange",
       [&] {
         a->Edit();
         table.refuseAction = acConfirmUpdate;
         a->Post();
       },
       "refused by a listener", "prepareUpdate(a)=a confirmUpdate(a)=a", "-"},
      // Emptying the table starts the swapper afresh; a later post of a record it no longer
      // holds changes nothing.
      {"reset while a is edited",
       [&] {
         a->Edit();
         swapper->Reset();
       },
       {},
       "",
       "-"},
      {"post a after the reset",
       [&] { a->Post(); },
       {},
       "prepareUpdate(a)=- confirmUpdate(a)=-",
       "-"},
      // A new record comes: nothing held changes.
      {"add d",
       [&] {
         b->Edit();
         std::unique_ptr<TRvsRecord> row = table.NewRow(std::vector<Variant>{4});
         d = row.get();
         table.names[d] = "d";
         table.Records()->Add(row.release());
       },
       {},
       "prepareInsert(d)=b confirmInsert(d)=b",
       "b"},
      // Deleting an edited record: the swapper hears of it after the announcement.
      {"delete b while it is edited",
       [&] { b->Delete(); },
       {},
       "prepareDelete(b)=b confirmDelete(b)=b",
       "-"},
      // A record held without an edit (so that no cancel forgets it) is forgotten when it
      // leaves the list, and only then.
      {"hold c without an edit", [&] { swapper->BeforeEdit(c); }, {}, "", "c"},
      {"delete a", [&] { a->Delete(); }, {}, "prepareDelete(a)=c confirmDelete(a)=c", "c"},
      {"delete c", [&] { c->Delete(); }, {}, "prepareDelete(c)=c confirmDelete(c)=c", "-"},
      // Freeing an edited record cancels the edit first, then leaves the list and announces
      // its destruction.
      {"free d while it is edited",
       [&] {
         d->Edit();
         delete d;
       },
       {},
       "prepareDelete(d)=- confirmDelete(d)=- destroy(d)=-",
       "-"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    table.seen.clear();
    const std::string error = ErrorText(step.action);
    table.refuseAction = -1;
    EXPECT_EQ(error, step.error.isEmpty() ? tt_test::kNoError : step.error.toStdString());
    EXPECT_EQ(table.seen, step.seen);
    EXPECT_EQ(table.NameOf(swapper->CurrentEditingRecord()), step.held);
  }
  EXPECT_EQ(table.Records()->Count(), 0);
}

} // namespace
