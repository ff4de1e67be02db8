#pragma once
// TdlgBaseSetup: the terminal's "Options" dialog. It edits the connection profiles (on a
// copy), the options of the global configuration, those of the user's profile, the desktop
// (snapping and background colour), the colour schemes, the signal sound and the hot keys.
// Plain options are written straight into the settings objects on OK; the only file it
// writes is the configuration that holds the connection profiles. The caller stores the
// profile and applies the changes afterwards.
//
// What the dialog edits comes in a TSetupEnvironment, which the main window fills from
// itself (SetupEnvironmentOf) and tests fill with their own objects.
//
// The remembered page, session, scheme row and style row are shared by every instance for
// the program's run.

#include "Base/zoBaseOkCancelDialog.h"
#include "Core/Setup/zoSetupRules.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TKQGlobals;
class TKQProfile;
class TMDIManager;
class TSnapping;
class TTarvoConnection;
class TTarvoConnections;
class TTarvoCustomScheme;
class TfrStyleScheme;
class TfrmColorBox;
class TfrmConnection;

// A page frame added through AddPropertySheet; LoadPropertySheet and SavePropertySheet run at
// the end of the dialog's loading and saving.
class ITarvoPropertySheet {
 public:
  virtual ~ITarvoPropertySheet() = default;
  virtual void LoadPropertySheet() = 0;
  virtual void SavePropertySheet() = 0;
};

struct TSetupEnvironment {
  TKQGlobals* Globals = nullptr;
  // The user's profile; null with user options off.
  TKQProfile* Profile = nullptr;
  // The desktop: its background colour and snapping; null leaves the View page's desktop
  // group alone.
  TMDIManager* MDIManager = nullptr;
  // The main window's background fill, set with the desktop colour.
  std::function<void(uint32_t color)> SetFormColor;
  std::vector<TTarvoCustomScheme*> Schemes;
  // The access rules' facts (ShowUserOptions is the dialog's own).
  bool TransactionsAllowed = false;
  bool AdminMightTrade = false;
  bool IsAdministrator = false;
  bool ClassicTableMenu = false;
  bool Traders = false;
  // The principal connection's clock can measure gateway delays.
  bool CanGWSlowdown = false;
  bool TestBuild = false;
  bool NoSaveCache = false;
  QStringList Languages;
  QStringList JdqVersions;
  // Edits a connection profile under the caption; whether it closed with OK. Null: the
  // connection profile dialog.
  std::function<bool(TTarvoConnections& list, TTarvoConnection& profile, const QString& caption)>
      EditConnection;
  // The hot-key page's frame and its rules; null: a page without an editor.
  std::function<QWidget*(QWidget* parent)> CreateKeyMapEditor;
  std::function<void(QWidget* editor)> LoadKeyMap;
  // Applies an edited map; nothing when the editor reports no change.
  std::function<void(QWidget* editor)> SaveKeyMap;
};

// Sets the box's state only while it is enabled, and reads it only then (else `def`): an
// option whose box access rights disable keeps its stored value.
void SetCheckIfVisible(QCheckBox* box, bool value);
bool GetCheckIfVisible(const QCheckBox* box, bool def);

// The rows of a one-column tree as the list controls use them; an index is a top-level row.
QTreeWidgetItem* TreeNodeByIndex(QTreeWidget* grid, int index);
int FirstSelectedIndex(QTreeWidget* grid);
int LastSelectedIndex(QTreeWidget* grid);
void DeleteSelectedRows(QTreeWidget* grid);
void SelectNodeRange(QTreeWidget* grid, int fromIndex, int toIndex);

// The remembered state of the dialog.
QString& SetupPageName();
QString& SetupSessionID();
int& SetupSchemeIndex();
int& SetupStyleIndex();

class TdlgBaseSetup : public TdlgBaseOkCancel {
  Q_OBJECT

 public:
  explicit TdlgBaseSetup(TSetupEnvironment environment, QWidget* parent = nullptr);
  ~TdlgBaseSetup() override;

  bool ShowUserOptions() const { return fShowUserOptions; }
  void SetShowUserOptions(bool value) { fShowUserOptions = value; }

  virtual void LoadSettings();
  virtual void SaveSettings();

  // ITarvoPropertySheets: a page at the end with the frame filling it.
  void AddPropertySheet(const QString& name, const QString& caption, QWidget* frame);

  TEventList& EventList() { return fEventList; }
  const TSetupEnvironment& Environment() const { return fEnvironment; }
  TTarvoConnections& ConnectionsCopy() const { return *fConnectionsCopy; }

  // The published texts.
  QString EditProfile = QStringLiteral("Edit Connection Profile");
  QString NewProfile = QStringLiteral("New Connection Profile");
  QString UserNotRegistered = QStringLiteral("User not registered");
  QString NoSubscribers = QStringLiteral("No active connections");
  QString RepeatEventPrompt = QStringLiteral("After %s every %d min.");
  QString NoRepeatPrompt = QStringLiteral("No");

  // The repeat text of an event: RepeatEventPrompt with "hh:nn" and whole minutes, else
  // NoRepeatPrompt.
  QString RepeatText(const TSignalItemSettings& event) const;

  // Controls by their names.
  QTabWidget* pcSetup() const { return fPages; }
  QWidget* Page(const QString& name) const;
  bool PageShown(const QString& name) const;
  QWidget* Control(const QString& name) const;
  QCheckBox* Check(const QString& name) const;
  QComboBox* cbProfile() const { return fProfile; }
  QComboBox* cbSchemes() const { return fSchemes; }
  QTreeWidget* vtTitleConsts() const { return fTitleConsts; }
  QLineEdit* neRefresh() const { return fRefresh; }
  QLineEdit* neSecsLifeTime() const { return fLifeTime; }
  QSlider* tbBlendingAmount() const { return fBlending; }
  QLineEdit* SoundFileName() const { return fSoundFile; }
  TfrStyleScheme* frmStyles() const { return fStyles; }
  TfrmColorBox* clDesktopColor() const { return fDesktopColor; }
  QWidget* KeyMapEditor() const { return fKeyMapEditor; }
  TfrmConnection* frmConnection() const { return fConnectionView; }

  // Commands of the Connection and Tools pages.
  void ConnectionDeleteClick();
  void ConnectionModifyClick();
  void ConnectionAppendClick();
  void TitleConstUpClick();
  void TitleConstDownClick();
  void StandardSoundClick();
  // The form's idle update of the buttons' states.
  void UpdateActions();
  // The pack's texts, the pages' captions ("<page>.Caption") on their tabs among them.
  void Localize() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

  // A page of the tab control, Tag 1 for the pages shown without a user.
  QWidget* AddPage(const QString& name, const QString& caption, int tag);
  // A named check box, and a named group whose controls stand in a column, at the end of
  // `parent`'s column: before its closing stretch when it has one, so that an edition's
  // dialog adds its own below the base's.
  static QCheckBox* NewCheck(QWidget* parent, const char* name, const QString& caption);
  static QGroupBox* NewGroup(QWidget* parent, const char* name, const QString& title);
  static void AddToColumn(QWidget* parent, QWidget* widget);

 private:
  void BuildGeneralPage();
  void BuildToolsPage();
  void BuildViewPage();
  void BuildActionsPage();
  void BuildAdvancedPage();
  void BuildTablesPage();
  void BuildSignalsPage();
  void BuildKeyboardPage();

  void FillProfiles();
  void ProfileChanged();
  void ShowConnection();
  // The frame's pending edits into the profile it shows.
  void StoreConnectionEdits();
  bool EditConnection(TTarvoConnection& profile, const QString& caption);
  void SchemeChanged();
  void FillTitleConsts();
  void MoveTitleConsts(int target);
  std::vector<int> SelectedTitleRows() const;
  void SnapChecksChanged();
  void SoundOnChanged();
  void PageVisibility();

  TSetupEnvironment fEnvironment;
  bool fShowUserOptions = false;
  std::unique_ptr<TTarvoConnections> fConnectionsCopy;
  TAppTitleConstants fAppTitleConstsCopy;
  QString fStandardSoundStr;
  bool fSoundModified = false;
  bool fUpdatingProfiles = false;
  TEventList fEventList;
  std::vector<QWidget*> fAddedFrames;

  QTabWidget* fPages = nullptr;
  QComboBox* fProfile = nullptr;
  QPushButton* fModify = nullptr;
  QPushButton* fAppend = nullptr;
  QPushButton* fDelete = nullptr;
  TfrmConnection* fConnectionView = nullptr;
  QLabel* fUnknownDll = nullptr;
  QComboBox* fLang = nullptr;
  QGroupBox* fShowInTitle = nullptr;
  QTreeWidget* fTitleConsts = nullptr;
  QPushButton* fTitleUp = nullptr;
  QPushButton* fTitleDown = nullptr;
  TfrmColorBox* fDesktopColor = nullptr;
  QLineEdit* fGridX = nullptr;
  QLineEdit* fGridY = nullptr;
  QLineEdit* fSnapX = nullptr;
  QLineEdit* fSnapY = nullptr;
  QComboBox* fSchemes = nullptr;
  TfrStyleScheme* fStyles = nullptr;
  QSlider* fBlending = nullptr;
  QLabel* fBlendingPercent = nullptr;
  QLineEdit* fRefresh = nullptr;
  QLineEdit* fLifeTime = nullptr;
  QComboBox* fJdqVersion = nullptr;
  QComboBox* fPrettyColumnNames = nullptr;
  QComboBox* fReferenceMode = nullptr;
  QLabel* fReferenceModeLabel = nullptr;
  QLineEdit* fSoundFile = nullptr;
  QToolButton* fBrowseSound = nullptr;
  QToolButton* fStandardSound = nullptr;
  QToolButton* fPlaySound = nullptr;
  QWidget* fKeyMapEditor = nullptr;
};

class TfmBaseMain;
// What the main window gives the dialog: the program's settings, its desktop and schemes, the
// user's rights and the session's clock.
TSetupEnvironment SetupEnvironmentOf(TfmBaseMain& main, const QStringList& arguments);

// The setup dialog of the edition's main window class, given the environment; the base
// dialog unless an edition installs its own.
using TSetupDialogFactory =
    std::function<std::unique_ptr<TdlgBaseSetup>(TSetupEnvironment environment, QWidget* parent)>;
