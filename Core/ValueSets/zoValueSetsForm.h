#pragma once
// The windows of the value sets: the value sets dialog (boards on the left, one tab per set,
// the records the set admits on the chosen boards, the default and a file set's file) and the
// value set edit dialog (records available and chosen). Both are thin views over the models
// in zoValueSetsDialog.h and zoValueSetEditDialog.h, which hold every rule.
#include "Base/zoBaseOkCancelDialog.h"
#include "Core/ValueSets/zoValueSetEditDialog.h"
#include "Core/ValueSets/zoValueSetsDialog.h"
#include "Core/ValueSets/zoValueSetsEditorClass.h"
#include "Platform/Rtl/ClassRegistry.h"
#include "libraries/TarvoControls/Source/TarvoFileDialogs.h"

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabBar;
class QTableWidget;
class QWidget;
class IUlsoManager;
class TImageList;
class TRvsView;
class TTarvoJob;

// Fills `grid` with the records of `view`, one column per field of `fields`.
void FillValueGrid(QTableWidget* grid, TRvsView* view, const QStringList& fields);

class TdlgValueSetEdit : public TdlgBaseOkCancel {
  Q_OBJECT

 public:
  // Refuses the client codes while the broker references come from a file (EAbort after the
  // message); otherwise a new dialog, not shown.
  static std::unique_ptr<TdlgValueSetEdit> Execute(QWidget* owner, TValueSet* set);
  explicit TdlgValueSetEdit(QWidget* owner = nullptr);

  // Before Setup: the current list (copied), or null for not configured.
  void SetValues(const TValueList* values) { fModel.SetValues(values); }
  void Setup(TRvsView* view, TValueSet* set, const QString& boards, bool allowEmptyPrompt,
             const Variant& defaultValue);
  TValueList* Values() const { return fModel.Values(); }
  const Variant& Default() const { return fModel.Default(); }
  TValueSetEditModel& Model() { return fModel; }

  QTableWidget* AllList() const { return fAllList; }
  QTableWidget* SelList() const { return fSelList; }
  QPushButton* AddButton() const { return fAdd; }
  QPushButton* DeleteButton() const { return fDelete; }
  QPushButton* AddAllButton() const { return fAddAll; }
  QPushButton* DeleteAllButton() const { return fDeleteAll; }
  QPushButton* ClearButton() const { return fClear; }
  QPushButton* DeleteDefaultButton() const { return fDeleteDefault; }
  QComboBox* DefaultCombo() const { return fDefault; }
  QCheckBox* ExcludeBox() const { return fExcludeMode; }
  QPlainTextEdit* InfoMemo() const { return fInfoMemo; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Grows the dialog so that the available list shows every record, up to 80 % of the
  // work area's height.
  void showEvent(QShowEvent* event) override;

 private:
  void AddClick();
  void DeleteClick();
  void Redraw();
  void UpdateActions();

  TValueSetEditModel fModel;
  QStringList fDefaultKeys;
  bool fFilling = false;
  bool fSized = false;
  QLabel* fSelectedLabel;
  QTableWidget* fAllList;
  QTableWidget* fSelList;
  QPlainTextEdit* fInfoMemo;
  QPushButton* fAdd;
  QPushButton* fDelete;
  QPushButton* fAddAll;
  QPushButton* fDeleteAll;
  QPushButton* fClear;
  QWidget* fDefaultPanel;
  QComboBox* fDefault;
  QPushButton* fDeleteDefault;
  QCheckBox* fExcludeMode;
};

// What the value sets dialog needs of the session: the facade that loads the sets' tables
// (none: nothing is requested) and whether the market has a single board.
struct TValueSetsSession {
  IUlsoManager* Manager = nullptr;
  bool SingleBoardMarket = false;
};

class TdlgValueSets : public TdlgBaseOkCancel {
  Q_OBJECT

 public:
  // `sets` is copied; `valueSet` and `boardId` are the caller's "VALUESET" and "BOARDID".
  // Every set's tables are requested from the session's facade; OK is refused while some of
  // those loads are pending on a connected session.
  TdlgValueSets(const TValueSets& sets, TRvsStore* store, const QString& valueSet,
                const QString& boardId, const TValueSetsSession& session = {},
                QWidget* owner = nullptr);
  ~TdlgValueSets() override;

  TValueSets& ResultingSets() { return fModel.ResultingSets(); }
  TValueSetsModel& Model() { return fModel; }

  QListWidget* BoardList() const { return fBoardList; }
  QTabBar* TabBar() const { return fTabs; }
  QTableWidget* Selected() const { return fSelected; }
  QPlainTextEdit* InfoMemo() const { return fInfoMemo; }
  QComboBox* DefaultCombo() const { return fDefault; }
  QPushButton* EditButton() const { return fEdit; }
  QPushButton* ClearButton() const { return fClear; }
  QPushButton* UnloadButton() const { return fUnload; }
  QLineEdit* FileNameEdit() const { return fFileName; }
  QCheckBox* AutoLoadBox() const { return fAutoLoad; }
  QWidget* FilePanel() const { return fFilePanel; }
  QPushButton* BrowseButton() const { return fBrowse; }
  QPushButton* SaveButton() const { return fSave; }
  QPushButton* LoadButton() const { return fLoad; }
  // The file dialogs of "Browse...", "Save..." and "Load..." (tests answer them).
  TTarvoOpenDialog& OpenDialog() { return fOpenDlg; }
  TTarvoSaveDialog& SaveDialog() { return fSaveValueSetsDlg; }
  TTarvoOpenDialog& LoadDialog() { return fLoadValueSetsDlg; }
  // The folders a file named by a loaded data-sets file may be read from (empty: the home
  // folder).
  QStringList FileSetFolders;

  // "Edit...": the edit dialog for the chosen boards; `prepare` (tests) may act on the
  // dialog before it is shown and returns the modal result instead of showing it.
  void EditSelection(const std::function<int(TdlgValueSetEdit&)>& prepare = {});
  void ClearBoard() {
    fModel.ClearSelectedBoards();
    Redraw();
  }
  void ClearAll() {
    fModel.ClearAllBoards();
    Redraw();
  }
  // OK is refused while table loads are pending on a connected session.
  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Grows the dialog so that the board list shows every board, up to 80 % of the work
  // area's height.
  void showEvent(QShowEvent* event) override;

 private:
  class TLoadWaiter;
  void RequestTable(const QString& name);
  void LoadTableDone(TTarvoJob* job);
  void BrowseClick();
  void SaveClick();
  void LoadClick();
  void BoardsChanged();
  void Redraw();
  void UpdateActions();

  TValueSetsModel fModel;
  TValueSetsSession fSession;
  // Receives the finished loads; freed with the dialog, so a load that ends later finds
  // its handler gone.
  std::unique_ptr<TLoadWaiter> fLoadWaiter;
  std::unique_ptr<TImageList> fImages;
  QStringList fDefaultKeys;
  bool fFilling = false;
  bool fSized = false;
  std::unique_ptr<TRvsView> fSelectedView;
  TTarvoOpenDialog fOpenDlg;
  TTarvoSaveDialog fSaveValueSetsDlg;
  TTarvoOpenDialog fLoadValueSetsDlg;
  QListWidget* fBoardList;
  QWidget* fBoardsHeader;
  QTabBar* fTabs;
  QLabel* fSelectedLabel;
  QTableWidget* fSelected;
  QPlainTextEdit* fInfoMemo;
  QPushButton* fEdit;
  QPushButton* fClear;
  QPushButton* fClearCommands;
  QPushButton* fUnload;
  QWidget* fDefaultPanel;
  QComboBox* fDefault;
  QPushButton* fDeleteDefault;
  QWidget* fFilePanel;
  QLabel* fFileNameLabel;
  QLineEdit* fFileName;
  QPushButton* fBrowse;
  QCheckBox* fAutoLoad;
  QPushButton* fSave;
  QPushButton* fLoad;
  QAction* fClearBoardAction;
};

// The value sets dialog as the main window's commands find it, by its class name
// "TdlgValueSets".
class TValueSetsDialogClass : public TValueSetsEditorClass {
 public:
  QString ClassName() const override { return QStringLiteral("TdlgValueSets"); }
  // Creates the dialog over the window `owner` (when it is a widget), runs it modally and
  // hands its outcome to `finished`.
  void Edit(const TValueSets& sets, TRvsStore* store, const QString& valueSet,
            const QString& boardId, IUlsoManager* manager, bool singleBoardMarket, QObject* owner,
            const TFinished& finished) const override;
  // The arguments are those of the dialog's constructor.
  std::unique_ptr<TdlgValueSets> Create(const TValueSets& sets, TRvsStore* store,
                                        const QString& valueSet, const QString& boardId,
                                        const TValueSetsSession& session,
                                        QWidget* owner = nullptr) const;
};

// Registers the value sets dialog by its class name; the window layer calls it at start-up.
void RegisterValueSetsDialogs();
