#pragma once
// TdlgDisplaySetup: the base of a table window's properties dialog. A page control whose
// first page ("Styles", captioned "Appearance") holds the title group; the window and the
// concrete dialog add their own pages. Changes are counted while no settings are being read;
// Apply (and OK) write back only when something changed, then read everything again. "Save
// Settings as Template..." and "Load..." open the templates dialog over the window.
//
// The window's own pages come in through ITarvoPropertySheets when the dialog is first
// shown; they are filled at every reading, read back at every apply and handed back to the
// window when the dialog closes.
//
// The concrete dialog of a window kind is registered by the window's LayoutName (a kind
// without one takes its nearest ancestor's); TdlgDisplaySetup::Execute raises
// EAssertionFailed for a kind without any.

#include "Base/zoBaseDialog.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TBaseChild;
class TTarvoTemplates;
class TfrBaseDisplay;

// What a window's own setup pages are given: a page for a frame, and the change report.
class ITarvoPropertySheets {
 public:
  virtual ~ITarvoPropertySheets() = default;
  // A new page of the dialog with the caption and image, `frame` filling it.
  virtual void AddSheet(const QString& caption, int imageIndex, QWidget* frame) = 0;
  // One change on a page (ignored while settings are being read).
  virtual void Changed() = 0;
};

class TdlgDisplaySetup : public TdlgBase, public ITarvoPropertySheets {
  Q_OBJECT

 public:
  using TFactory = std::function<std::unique_ptr<TdlgDisplaySetup>()>;
  // The setup dialog of the windows whose LayoutName is `layoutName` (ASCII case ignored).
  static void RegisterSetupClass(const QString& layoutName, TFactory factory);
  static void UnregisterSetupClass(const QString& layoutName);
  // The dialog for `window`, bound to it and told the page to show first; EAssertionFailed
  // "It's time to implement setup dialog for %s" when its kind has none.
  static std::unique_ptr<TdlgDisplaySetup> Create(TfrBaseDisplay* window, const QString& page);
  // Create, show modally, remember the page shown last.
  static void Execute(TfrBaseDisplay* window, const QString& page);

  explicit TdlgDisplaySetup(QWidget* popupParent = nullptr);
  ~TdlgDisplaySetup() override;

  // ITarvoPropertySheets
  void AddSheet(const QString& caption, int imageIndex, QWidget* frame) override;
  void Changed() override;

  TfrBaseDisplay* Display() const;
  int ChangeCount() const { return fChangeCount; }
  bool Loading() const { return fLoadLock > 0; }
  // The template store: the settings manager's unless one is set.
  void SetTemplates(TTarvoTemplates* store) { fTemplates = store; }
  TTarvoTemplates* Templates() const;

  // Reads every setting into the controls; the first reading after showing selects the page.
  void ReadSettings();
  // Writes back when anything changed, then reads again.
  void ApplyExecute();
  // Opens the templates dialog in save mode (`save`) or load mode.
  void LoadExecute(bool save);

  QTabWidget* Client() const { return fClient; }
  QWidget* Styles() const { return fStyles; }
  QRadioButton* TitleTop() const { return fTitleTop; }
  QRadioButton* TitleLeft() const { return fTitleLeft; }
  QCheckBox* TitleTiny() const { return fTitleTiny; }
  QCheckBox* TitleShow() const { return fTitleShow; }
  QAction* Apply() const { return fApply; }
  QAction* Save() const { return fSave; }
  QAction* Load() const { return fLoad; }
  QPushButton* Ok() const { return fOk; }
  QPushButton* btApply() const { return fBtApply; }
  QPushButton* Cancel() const { return fCancel; }

  void done(int result) override;

 protected:
  virtual QString GetSavedPage() const = 0;
  virtual void SetSavedPage(const QString& page) = 0;
  virtual int GetSavedStyleIndex() const = 0;
  virtual void SetSavedStyleIndex(int index) = 0;
  virtual void SetDisplay(TfrBaseDisplay* display);
  // The base enables Load when the window's kind and code have a template.
  virtual void LoadSettings();
  virtual void ApplySettings() = 0;
  // The reading under way is the first after showing (it selects the page).
  bool FirstReading() const { return fShown; }
  // The reading under way follows a template applied to the window.
  bool ReadingTemplate() const { return fReadingTemplate; }
  // Whether there are changes not yet applied (the concrete dialog adds its own counts).
  virtual bool HasChanges() const { return fChangeCount > 0; }
  virtual void ActionsUpdate();
  // The title group was read from the window or clicked: a preview shows the title as the
  // group now says (TitleShow, TitleLeft, TitleTiny). Nothing here.
  virtual void TitleChanged() {}

  void showEvent(QShowEvent* event) override;

 private:
  void TitleClick();
  void ReadTitle();
  // The window takes its pages back (once; when the dialog closes or goes).
  void DropSheets();

  QPointer<TfrBaseDisplay> fDisplay;
  TTarvoTemplates* fTemplates = nullptr;
  QString fPageName;
  bool fShown = false;
  // The window has added its pages and not yet taken them back.
  bool fSheetsMade = false;
  int fLoadLock = 0;
  int fChangeCount = 0;
  bool fApplying = false;
  bool fReadingTemplate = false;

  QTabWidget* fClient;
  QWidget* fStyles;
  QRadioButton* fTitleTop;
  QRadioButton* fTitleLeft;
  QCheckBox* fTitleTiny;
  QCheckBox* fTitleShow;
  QAction* fApply;
  QAction* fSave;
  QAction* fLoad;
  QPushButton* fOk;
  QPushButton* fBtApply;
  QPushButton* fCancel;
  QPushButton* fBtSave;
  QPushButton* fBtLoad;
};
