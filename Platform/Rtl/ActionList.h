#pragma once
// TContainedAction and TCustomAction: actions that an action list groups, with the caption,
// state and help properties that menus and toolbars show; TActionList: the list, whose
// handlers see every execute and update of its actions first. Headless: the window layers
// adapt these to QAction through TBasicActionLink.

#include "Platform/Rtl/Component.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

// A short cut: the key code in the low byte, the modifiers in the high bits.
using TShortCut = uint16_t;
inline constexpr TShortCut scNone = 0;
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;

enum THelpType { htKeyword, htContext };

class TActionList;
class TContainedAction;
class TCustomAction;

// Counts every change of which short cuts the actions of action lists answer to: an action
// joining or leaving a list, a list going, a short cut set. What a short-cut look-up found
// holds while it stays.
uint64_t ActionShortCutsVersion();

// While it lives, the action's next Execute takes the state of the update just run instead
// of updating again (a short cut updates the actions it passes to choose one).
class TUpdatedActionScope {
 public:
  explicit TUpdatedActionScope(const TCustomAction* action);
  ~TUpdatedActionScope();
  TUpdatedActionScope(const TUpdatedActionScope&) = delete;
  TUpdatedActionScope& operator=(const TUpdatedActionScope&) = delete;

 private:
  const TCustomAction* fPrevious;
};

// Handled starts false; a handler that sets it stops the action's own handling.
using TActionListEvent = std::function<void(TContainedAction* action, bool& handled)>;

class TContainedAction : public TBasicAction {
 public:
  explicit TContainedAction(TComponent* owner = nullptr);
  ~TContainedAction() override;

  // The list is not the owner: the action leaves it when either is destroyed.
  TActionList* ActionList() const { return fActionList; }
  void SetActionList(TActionList* list);
  // The position in the action list; -1 without one.
  int Index() const;

  const QString& Category() const { return fCategory; }
  void SetCategory(const QString& category);

  // The action list's OnExecute first, then the action's own handler.
  bool Execute() override;
  // The action list's OnUpdate first, then the action's own handler.
  bool Update() override;

  // This action as a TCustomAction, or nullptr: what dynamic_cast answers, without its cost
  // on the paths that look at every action of a window.
  virtual TCustomAction* AsCustomAction() { return nullptr; }

 private:
  friend class TActionList;

  TActionList* fActionList = nullptr;
  QString fCategory;
};

class TCustomAction : public TContainedAction {
 public:
  explicit TCustomAction(TComponent* owner = nullptr);

  // Updates the action; an enabled action is then auto-checked (a checked action of a group
  // stays checked) and executed. A disabled action returns false.
  bool Execute() override;

  TCustomAction* AsCustomAction() override { return this; }

  // Copies the properties and handlers of `source` when it is a custom action, else only
  // the handlers; the name, owner, action list and category stay.
  void Assign(const TBasicAction& source) override;

  // Every setter signals Change() when the value differs.
  const QString& Caption() const { return fCaption; }
  void SetCaption(const QString& caption);
  // Checking an action of a group (GroupIndex > 0) unchecks the other actions of its
  // action list that share the group.
  bool Checked() const { return fChecked; }
  void SetChecked(bool checked);
  bool Enabled() const { return fEnabled; }
  void SetEnabled(bool enabled);
  int HelpContext() const { return fHelpContext; }
  void SetHelpContext(int helpContext);
  const QString& HelpKeyword() const { return fHelpKeyword; }
  void SetHelpKeyword(const QString& helpKeyword);
  THelpType HelpType() const { return fHelpType; }
  void SetHelpType(THelpType helpType);
  const QString& Hint() const { return fHint; }
  void SetHint(const QString& hint);
  // -1: no image.
  int ImageIndex() const { return fImageIndex; }
  void SetImageIndex(int imageIndex);
  TShortCut ShortCut() const { return fShortCut; }
  void SetShortCut(TShortCut shortCut);
  // Further keys that run the action as its short cut does (Ctrl+Ins besides Ctrl+C); menus
  // show only ShortCut().
  const std::vector<TShortCut>& SecondaryShortCuts() const { return fSecondaryShortCuts; }
  void SetSecondaryShortCuts(const std::vector<TShortCut>& shortCuts);
  // ShortCut() or one of the secondary short cuts; never true for scNone.
  bool HasShortCut(TShortCut shortCut) const {
    if (shortCut == scNone)
      return false;
    if (shortCut == fShortCut)
      return true;
    for (TShortCut secondary : fSecondaryShortCuts)
      if (secondary == shortCut)
        return true;
    return false;
  }
  bool Visible() const { return fVisible; }
  void SetVisible(bool visible);
  int GroupIndex() const { return fGroupIndex; }
  void SetGroupIndex(int groupIndex);
  bool AutoCheck() const { return fAutoCheck; }
  void SetAutoCheck(bool autoCheck);

  // Runs OnHint on `hint`; false when the handler forbids showing it.
  bool DoHint(QString& hint);

  std::function<void(QString& hint, bool& canShow)> OnHint;

 private:
  void UncheckGroup();

  QString fCaption;
  QString fHint;
  QString fHelpKeyword;
  int fHelpContext = 0;
  int fImageIndex = -1;
  int fGroupIndex = 0;
  THelpType fHelpType = htKeyword;
  TShortCut fShortCut = scNone;
  std::vector<TShortCut> fSecondaryShortCuts;
  bool fChecked = false;
  bool fEnabled = true;
  bool fVisible = true;
  bool fAutoCheck = false;
};

class TActionList : public TComponent {
 public:
  explicit TActionList(TComponent* owner = nullptr);
  ~TActionList() override;

  int ActionCount() const { return int(fActions.size()); }
  // Raises EListError "List index out of bounds (%d)" for a bad index. Inline: update passes
  // and short cuts call it for every action of a window.
  TContainedAction* Actions(int index) const {
    if (index < 0 || index >= ActionCount())
      BadIndex(index);
    return fActions[size_t(index)];
  }

  // Run the handler; true when it set handled.
  bool ExecuteAction(TContainedAction* action);
  bool UpdateAction(TContainedAction* action);

  TActionListEvent OnExecute;
  TActionListEvent OnUpdate;

 private:
  friend class TContainedAction;

  [[noreturn]] static void BadIndex(int index);

  std::vector<TContainedAction*> fActions;
};
