#pragma once
// The signal manager: one entry of the signals menu per browse action, counting the rows of
// interest that arrived in its table. An entry is bold while it has unseen rows (or a due
// reminder); the signals button shows the number of such entries, blinks on the session
// timer's ticks and opens the most recent one. The manager holds no widgets: the menu and
// the button are reached through ISignalMenuUi, which the window implements.

#include "Base/zoSettings.h"
#include "Core/Signals/zoInterfaces.h"
#include "Platform/Rtl/DateTime.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// A set of row identifiers in ascending order.
class TSortedList {
 public:
  // True with the position when present, else false with the insertion position.
  bool Find(uint32_t value, int& index) const;
  // Inserts unless present; the position either way.
  int Add(uint32_t value);
  int IndexOf(uint32_t value) const;
  // False when absent.
  bool Remove(uint32_t value);
  void Clear() { fItems.clear(); }
  int Count() const { return static_cast<int>(fItems.size()); }

 private:
  std::vector<uint32_t> fItems;
};

// What the manager needs of the main window.
class ISignalManagerHost {
 public:
  virtual ~ISignalManagerHost() = default;
  // The trading system's date and time; 0 without a session.
  virtual TDateTime SystemDateTime() = 0;
  // The entry's prefix: the market's name and " - " for an action bound to a market when
  // the terminal serves several, else empty.
  virtual QString SignalPrefixByAction(TRvsContextAction* action) = 0;
  // Whether the user's role allows the action under the session's order methods.
  virtual bool SignalActionVisible(TRvsContextAction* action, uint32_t orderMethods) = 0;
  // Before a context action opens from its entry: the desktop goes to the action's market.
  virtual void ShowActionMarket(TRvsContextAction* action) = 0;
  // The language-pack sections of the class that owns the action, a later one overriding an
  // earlier one; none: the entry keeps the action's caption.
  virtual QStringList SignalSections(TRvsContextAction* /*action*/) { return {}; }
};

// An entry's name: the text of "<action name>.Signal" in the last of `sections` that has it,
// else the action's caption.
QString SignalItemName(const QStringList& sections, TRvsContextAction* action);

enum TSignalState : uint8_t { ssOff, ssOnUp, ssOnDown };

// One line of the signals menu.
struct TSignalMenuEntry {
  bool Separator = false;
  QString Code;    // the action's code; empty for a separator
  QString Caption; // with a tab before the counts
  bool Visible = true;
  bool Bold = false;
  int ImageIndex = -1;
  bool operator==(const TSignalMenuEntry&) const = default;
};

// The signals button's look.
struct TSignalButtonLook {
  QString Caption;
  int ImageIndex = -1;
  uint32_t FontColor = 0;
  // The toolbar's background rectangle while blinking.
  bool Highlight = false;
  uint32_t HighlightColor = 0;
  bool operator==(const TSignalButtonLook&) const = default;
};

// The signals menu and button on the screen.
class ISignalMenuUi {
 public:
  virtual ~ISignalMenuUi() = default;
  // The button as it was made: given back whenever no signal is active.
  virtual TSignalButtonLook SavedSignalButton() = 0;
  // Whether the toolbar holding the button shows: a hidden one is left as it is.
  virtual bool SignalsToolbarVisible() = 0;
  virtual void ShowSignalEntries(const std::vector<TSignalMenuEntry>& entries) = 0;
  virtual void ShowSignalButton(const TSignalButtonLook& look) = 0;
};

class TSignalManager;

// The signal of one action.
class TSignalItem {
 public:
  TSignalItem(TSignalManager& manager, TRvsContextAction* action);

  TRvsContextAction* Action() const { return fAction; }
  const QString& Code() const { return fCode; }
  bool AutoReset = true;
  TCaptionStyle Style = csBothActiveTotal;
  int Position = 0;
  std::optional<TSignalItemSettings> Settings;
  QString ItemCaption;
  TSortedList EverSignalled;
  TSortedList CurrentActive;
  TDateTime LastActivated;
  // When the user last saw the entry; 0 when not delayed.
  TDateTime ActiveDelayed;
  // The entry as shown.
  QString Caption;
  bool Visible = false;
  bool Bold = false;

  // Active: unseen rows, or with a reminder, counted rows while it is due and not delayed.
  bool Active(TDateTime now) const;
  bool ReminderDue(TDateTime now) const;

 private:
  TSignalManager& fManager;
  TRvsContextAction* fAction;
  QString fCode;
};

class TSignalManager : public QObject, public ISignalManager {
 public:
  explicit TSignalManager(ISignalManagerHost& host, QObject* parent = nullptr);
  ~TSignalManager() override;
  TSignalManager(const TSignalManager&) = delete;
  TSignalManager& operator=(const TSignalManager&) = delete;

  // The screen's menu and button, shown at once; null leaves the manager without one.
  void SetUi(ISignalMenuUi* ui);
  // Forgets the signal of that code without reaching its action (which may be gone).
  void DeleteEventByCode(const QString& code);

  bool AppendEvent(TRvsContextAction* action, TCaptionStyle style,
                   const TSignalItemSettings* settings, int position, TSignalSeparator separator,
                   bool autoReset) override;
  void DeleteEvent(TRvsContextAction* action) override;
  void SignalEvent(TRvsContextAction* action, const TRvsRecord* row, bool silent) override;
  void RemoveEvent(TRvsContextAction* action, const TRvsRecord* row, bool forget) override;
  void ResetEvents(TRvsContextAction* action);
  void ClearEvents(TRvsContextAction* action) override;
  void ClearEvents() override;

  // Recomputes bold state, button and blink; `changed` false is a blink tick.
  void UpdateMenu(bool changed);
  void BeginUpdate() { ++fUpdateCounter; }
  void EndUpdate();
  // Every entry's caption and visibility again (the user's rights changed).
  void UpdateCaptions();
  uint32_t OrderMethods() const { return fOrderMethods; }
  void SetOrderMethods(uint32_t orderMethods);

  // The entry of the action's code was clicked: with AutoReset its rows are seen once the
  // action has run (queued), the desktop goes to the action's market, the action runs.
  void ItemClicked(const QString& code);
  // The button was clicked: the most recent active entry is clicked.
  void ButtonClicked();

  TSignalItem* Item(TRvsContextAction* action) const;
  TSignalItem* ItemByCode(const QString& code) const;
  const std::vector<TSignalMenuEntry>& Entries() const { return fEntries; }
  const TSignalButtonLook& Button() const { return fButton; }
  TSignalState State() const { return fState; }
  int TotalActivated() const { return fTotalActivated; }
  TSignalItem* LastActiveItem() const { return fLastActiveItem; }
  ISignalManagerHost& Host() const { return fHost; }

  // Rebuilds the entry's caption and visibility, then the menu (nothing while updating).
  void UpdateCaption(TSignalItem& item);

 private:
  // A separator belongs to the item that brought it and goes with it.
  struct TMenuLine {
    TSignalItem* Item = nullptr;
    bool Separator = false;
  };

  void ShowEntries();
  void ShowButton();
  bool ToolbarVisible() const { return !fUi || fUi->SignalsToolbarVisible(); }

  ISignalManagerHost& fHost;
  ISignalMenuUi* fUi = nullptr;
  TSignalButtonLook fSavedButton;
  TSignalButtonLook fButton;
  uint32_t fSavedToolbarColor = 0;
  int fUpdateCounter = 0;
  TSignalState fState = ssOff;
  uint32_t fOrderMethods = ~0U;
  bool fInternalUpdate = false;
  TSignalItem* fLastActiveItem = nullptr;
  int fTotalActivated = 0;
  // By action code, case-insensitive (upper-cased keys).
  std::map<QString, std::unique_ptr<TSignalItem>> fList;
  // The menu in order: items and their separators.
  std::vector<TMenuLine> fMenu;
  std::vector<TSignalMenuEntry> fEntries;
};
