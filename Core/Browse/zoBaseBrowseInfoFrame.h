#pragma once
// TfrBaseBrowseInfo: the base of the small frames that show one security inside a table
// window. It keeps the security record shown and, while it has one and can be seen (its
// ancestors included), follows the securities table's record events.
//
// GUI thread only.

#include "Base/zoBaseFrame.h"
#include "Platform/Rtl/Variant.h"

class TRvsRecord;
class TRvsTable;
class TNotification;

class TfrBaseBrowseInfo : public TfrBase {
  Q_OBJECT

 public:
  explicit TfrBaseBrowseInfo(QWidget* parent = nullptr);
  ~TfrBaseBrowseInfo() override;

  TRvsRecord* Security() const { return fSecurity; }
  void SetSecurity(TRvsRecord* value);
  // The table followed; the securities table of the main store by default.
  TRvsTable* SecTable();
  void SetSecTable(TRvsTable* table);
  bool Watching() const { return fObserver != nullptr; }

  virtual void UpdateSubscription();
  // A record of the securities table changed.
  virtual void SecurityChanged(TRvsTable* table, const TNotification& event) {
    (void)table;
    (void)event;
  }
  virtual void SettingsChanged() {}

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  class TObserver;
  TRvsRecord* fSecurity = nullptr;
  TRvsTable* fSecTable = nullptr;
  bool fSecTableLooked = false;
  // Holds one reference while the frame watches.
  TObserver* fObserver = nullptr;
};
