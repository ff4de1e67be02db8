#pragma once
// The window of a transaction dialog model: a TdlgBase that shows the model's control tree,
// one widget per control model with a binder that keeps the two in step. Frames of a
// container stand one below the other in a layout with the dialogs' 12-unit spacing, so a
// frame that hides or shrinks pulls the rest up; the dialog's buttons stand below the frames,
// and frames taller than the screen scroll above them. The idle passes of the action updater run
// the model's UpdateActions (OK enabling and the deferred close of a finished non-modal
// dialog); the window is marked as a transaction dialog for the main window's Window menu.

#include "Base/zoBaseDialog.h"
#include "Core/MainForm/zoBaseMainFormServices.h"
#include "Platform/Ui/ActionUpdater.h"

#include <QPointer>

#include <functional>

#include <map>
#include <memory>
#include <set>

class QScrollArea;
class QWidget;
class TTransControl;
class TdlgBaseTransaction;
class ITransDialogView;

class TfmTransDialog : public TdlgBase, public IActionUpdates, public ISettingsObserver {
  Q_OBJECT

 public:
  explicit TfmTransDialog(TdlgBaseTransaction& model, QWidget* popupParent = nullptr);
  ~TfmTransDialog() override;

  TdlgBaseTransaction& Model() const { return fModel; }
  // The widget bound to a control model, or null.
  QWidget* WidgetOf(const TTransControl* control) const;
  // Makes the widget of a control model (and of its children) under `parent` and binds it:
  // a widget factory's first, else the dialog's own for the standard control models. A
  // factory's container builds its children through this too.
  QWidget* Build(TTransControl* control, QWidget* parent);
  // Keeps a factory-made widget's enabled and visible state with its model's.
  void Bind(TTransControl* control, QWidget* widget);
  // Gives a widget of the window the focus, scrolled into sight among the frames (the Tab key
  // scrolls by itself).
  void FocusWidget(QWidget* widget);

  // IActionUpdates
  void UpdateActions() override;
  // ISettingsObserver: the main window tells its top-level forms; the model hears it.
  void SettingsChanged() override;

  void accept() override {}
  void reject() override;
  void done(int result) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void Sync(TTransControl* control, QWidget* widget);
  // The screen's free area less the window's frame.
  QSize ScreenRoom() const;
  // The size the contents ask within ScreenRoom, with the frames' scroll bar beside them when
  // they have to be cut.
  QSize FittingSize() const;

  TdlgBaseTransaction& fModel;
  QScrollArea* fFrames = nullptr;
  bool fShown = false;
  std::map<const TTransControl*, QPointer<QWidget>> fWidgets;
  // Widgets a factory made: their content is the factory's, only their states are bound.
  std::set<const TTransControl*> fFactoryMade;
  // The caption each control's widget was last given.
  std::map<const TTransControl*, QString> fShownCaptions;
  bool fSyncing = false;
};

// Makes the dialogs' windows TfmTransDialog from now on (start-up of the window layers).
void InstallTransDialogViews();

// The widget of a control model the dialog's own binders do not know (a tab control, say),
// or null to leave it to the others. Factories are asked in the order they were added.
using TTransWidgetFactory =
    std::function<QWidget*(TfmTransDialog& dialog, TTransControl* control, QWidget* parent)>;
void AddTransWidgetFactory(TTransWidgetFactory factory);
