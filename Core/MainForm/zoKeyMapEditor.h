#pragma once
// The "Hot Keys" page of the setup dialog: the main menu's commands as a tree, one top-level
// menu at a time, each with its hot key; a capturing edit box takes a new combination as it is
// typed, with a warning for a reserved combination or one another command has. Assign and
// Clear change the focused command's key in the frame's own map; Save applies the map to the
// actions when the setup dialog is confirmed, so Cancel applies nothing.

#include "Base/zoBaseFrame.h"
#include "Core/MainForm/zoKeyMapEditorRules.h"
#include "Core/MainForm/zoKeyMaps.h"

#include <QHash>
#include <QLineEdit>
#include <QObject>
#include <QPointer>

#include <memory>

class IImageList;
class QComboBox;
class QLabel;
class QPushButton;
class QWidget;
struct TMainFormItem;
struct TVirtualNode;
using PVirtualNode = TVirtualNode*;
namespace GridTree {
class TVirtualStringTree;
}

// Captures a combination in an edit box: the box's key presses and releases make the value
// (TShortCutCapture) instead of text, and leaving the box drops a combination still being
// typed. The box is read-only; the hook writes its text.
class TShortCutEditHook : public QObject {
 public:
  explicit TShortCutEditHook(QObject* parent = nullptr);
  ~TShortCutEditHook() override;

  QLineEdit* Editor() const { return fEditor; }
  // Unhooks the old box, hooks the new one and shows the value in it.
  void SetEditor(QLineEdit* editor);
  TShortCut ShortCut() const { return fCapture.ShortCut(); }
  void SetShortCut(TShortCut shortCut);
  bool Modified() const { return fCapture.Modified(); }
  const TShortCutCapture& Capture() const { return fCapture; }

  // After every change of the complete or the proposed value.
  std::function<void()> OnChange;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowValue();

  QPointer<QLineEdit> fEditor;
  TShortCutCapture fCapture;
  // Set while the hook writes the box's text itself.
  bool fIsLocked = false;
};

class TfrKeyMapEditor : public TfrBase {
  Q_OBJECT

 public:
  explicit TfrKeyMapEditor(QWidget* parent = nullptr);
  ~TfrKeyMapEditor() override;

  // Process-wide: the reserved combinations and why (the first registration of a short cut
  // keeps its hint).
  static void RegisterReservedShortCut(TShortCut shortCut, const QString& hint);
  static void CleanupReservedShortCuts();

  // The warning texts; translated with the frame.
  QString ShortCutConflict = QStringLiteral("Hot key already assigned to \"%s\"");
  QString ShortCutReserved = QStringLiteral("Hot key reserved by operating system");
  QString ShortCutInvalid = QStringLiteral("Incomplete hot key");

  TBaseMainFormActions* MainMenu() const { return fMainMenu; }
  // A new menu: its map, its top-level menus in the command list and the first one's tree; a
  // null menu empties both and clears Modified.
  void SetMainMenu(TBaseMainFormActions* menu);
  // The map "Reset All Hot Keys" restores: the key-map manager's default map (not owned).
  void SetDefaults(const TKeyMap* defaults) { fDefaults = defaults; }
  // The pictures of the commands (not owned; null: none).
  void SetImages(const IImageList* images);
  // The frame changed a command's key since the menu was set.
  bool Modified() const { return fModified; }
  // With a menu and changes: applies the map to the actions and clears Modified.
  void Save();
  const TKeyMap& KeyMap() const { return fKeyMap; }

  // The controls, by their names.
  QComboBox* Commands() const { return fCommands; }
  GridTree::TVirtualStringTree* CommandTree() const { return fTree; }
  QLineEdit* Combination() const { return fCombination; }
  QPushButton* AssignButton() const { return fAssign; }
  QPushButton* ClearButton() const { return fClear; }
  QPushButton* ResetAllButton() const { return fResetAll; }
  QLabel* Description() const { return fDescription; }
  // The focused command's key; null without one.
  TKey* Target() const { return fTarget; }
  // Focuses the command of that action in the tree of the selected menu; false when the tree
  // has none.
  bool FocusAction(const QString& actionName);
  // The hot-key text and its colour that the tree shows for the command of that action.
  QString HotKeyText(const QString& actionName) const;
  TAlphaColor HotKeyColor(const QString& actionName) const;

  void Localize() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct TNodeData {
    const TMainFormItem* Item = nullptr;
    TCustomAction* Action = nullptr;
    TAlphaColor Color = 0;
  };

  void CommandChanged(int row);
  void BuildTree();
  void AddNodes(PVirtualNode parent, const std::vector<TMainFormItem>& items);
  void InitNodes();
  void FocusChanged(PVirtualNode node);
  void CheckTyped();
  TShortCutTexts Texts() const;
  TAlphaColor NormalColor() const;
  void Assign();
  void ClearKey();
  void ResetAll();
  PVirtualNode NodeOfAction(const QString& actionName) const;

  QWidget* fScheme;
  QComboBox* fSchemeBox;
  QWidget* fKeyMapPanel;
  QLabel* fCommandsLabel;
  QComboBox* fCommands;
  GridTree::TVirtualStringTree* fTree;
  QLabel* fCombinationLabel;
  QLineEdit* fCombination;
  QPushButton* fAssign;
  QPushButton* fClear;
  QLabel* fDescription;
  QPushButton* fResetAll;

  TCustomAction* fAction = nullptr;
  TShortCutEditHook* fEditHook;
  TKeyMap fKeyMap;
  const TKeyMap* fDefaults = nullptr;
  TBaseMainFormActions* fMainMenu = nullptr;
  // The menu is a component: the frame forgets it when it is freed.
  std::unique_ptr<class TKeyMapMenuWatch> fMenuWatch;
  TKey* fTarget = nullptr;
  bool fModified = false;
  QHash<PVirtualNode, TNodeData> fNodes;
  std::vector<const TMainFormItem*> fTopItems;
};
