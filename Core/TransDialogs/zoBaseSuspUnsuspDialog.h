#pragma once
// TdlgBaseKQSuspUnsusp: the base of the trading-engine dialogs that either suspend or resume
// one object (a user's trading, a bank account, a security, a board, ...). The choice is a
// tab control, "Suspend" (0) or "Unsuspend" (1), and the element frames that name the object
// lie on one panel that shows under whichever tab is chosen, in the main window's sell colour
// for suspending and its buy colour for resuming. Only in enter and packet modes may the
// action change, by a click on the other tab or by Ctrl+Tab.

#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Core/TransDialogs/zoTransSideControls.h"

// The text that names the object on a panel: the shown texts of its lookup combo boxes joined
// by blanks, or, from the first element frame on, that frame's own text by the same rule.
QString PanelSubjectText(const TTransControl* panel);

class TdlgBaseKQSuspUnsusp : public TdlgBaseKQ {
  Q_OBJECT

 public:
  TdlgBaseKQSuspUnsusp(const TTransDialogMeta& meta, QObject* owner, TRvsStore* store,
                       TDialogMode mode, TRvsMarketType market, IUlsoManager* manager,
                       TValueSets* valueSets);
  ~TdlgBaseKQSuspUnsusp() override;

  TTransTabControl* SuspUnsusp() const { return fSuspUnsusp.Tabs; }
  TTransRectangle* SuspUnsuspPanel() const { return fSuspUnsusp.Panel; }

  // Ctrl+Tab chooses the other action in enter and packet modes.
  bool DispatchDialogKey(const KeyInput& key) override;
  // The inherited caption, then " - ", the chosen tab's text, " " and SubjectText when there
  // is a subject.
  QString WindowMenuCaption() const override;
  void DisplayParams(TRvsParams* params) override;
  // Asks "<action> <subject>" ("Suspend USD000UTSTOM").
  bool Confirm(TRvsParams* params) override;
  // The text of the object the dialog names.
  virtual QString SubjectText() const;

 protected:
  // The tab control with its panel; descendants place their frames on SuspUnsuspPanel()
  // after calling it.
  void BuildForm() override;

 private:
  void IndicateSuspUnsusp();

  TSideTabs fSuspUnsusp;
};
