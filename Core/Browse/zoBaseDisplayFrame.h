#pragma once
// TfrBaseDisplay: the base of every window that shows the data of a context. It keeps the
// context handed over by the opening action, its parameters and their place in the layout
// ("Params" on the desktop, the content in "Template" or in a template itself), the record
// filters other windows attach, the caption built from the parameters, the templates
// submenu, and dragging one window onto another to link them.
//
// Every living frame is in DisplayFrames (guarded pointers: a destroyed frame reads as
// null and is skipped). Dragging a window carries its id in kDisplayMimeType, which only
// this process reads. GUI thread only.

#include "Core/Browse/zoBaseBrowseRules.h"
#include "Core/Desktop/zoBaseChildFrameView.h"
#include "libraries/Rvs/Source/Action/RvsDisplay.h"

#include <QList>
#include <QPointer>
#include <QString>

class QMenu;
class QAction;
class QMimeData;
class QWidget;
class ITarvoPropertySheets;
class TImageList;
class TDetailPeer;
class TRvsTable;

class TfrBaseDisplay : public TfrBaseChild, public IRvsDisplay {
  Q_OBJECT

 public:
  // A window's id on the drag's data: the frame's address as decimal text.
  static constexpr const char* kDisplayMimeType = "application/x-tradeterm-display-window";

  explicit TfrBaseDisplay(TMDIManager& manager, QWidget* parent = nullptr);
  ~TfrBaseDisplay() override;

  QMenu* ContentMenu = nullptr;
  QMenu* TemplatesMenu = nullptr;
  QAction* TemplatesSave = nullptr;
  QAction* TemplatesSetup = nullptr;

  // TBaseChild
  IRvsDisplay* DisplayInterface() override { return this; }
  void Activate(const InterfacePtr<IRvsContext>& context) override;
  void RequestUpdate() override;
  QString LayoutCode() const override;

  // IRvsDisplay
  void CopyParams(TRvsParams* params) override;
  void FillParams(TRvsParams* params) override;
  uint32_t GetMethods() const override;

  // The templates the window's kind and code have, by name (the template store's, set by
  // the window layer; none by default).
  using TTemplateNames = std::function<QStringList(const QString& layoutName, const QString& code)>;
  static void SetTemplateNames(TTemplateNames names);
  // The pictures of the windows' commands and pages by their image index (the main window's,
  // which clears them before it goes; none by default, and then nothing shows a picture of
  // its own).
  static void SetActionImages(InterfacePtr<TImageList> images);
  static InterfacePtr<TImageList> ActionImages();

  // Every frame whose context code equals `code` (exact).
  static QList<TfrBaseDisplay*> EnumerateFrames(const QString& code);
  static void UpdateAllPopups(const QString& code, int kinds);
  // The frame a drag's data names, when it is still alive.
  static TfrBaseDisplay* FromMimeData(const QMimeData* data);
  QMimeData* MakeMimeData() const;
  // Starts dragging the window (for a drop onto another to link them).
  void StartDrag();
  // A drop of `data` on the window: another living window's id asks to link with it (true);
  // the window's own id, or anything else, does nothing.
  bool DropData(const QMimeData* data);

  void UpdateWindowCaption(int reason);
  QString MakeCaption(TRvsTable* table, const TRvsParams* params, TParamsSeparator separator) const;
  // The frame's record filters (all must match a record to be shown).
  TBrowseFilters& Filters() { return fFilters; }
  // Attaches, changes or drops the filter of `slot`; the caption follows on a change.
  void SetParamsFilter(TBrowseFilters::TSlot slot, TRvsTable* table, const TRvsParams* params,
                       bool enable);
  bool AcceptRecord(TRvsRecord* row) const { return fFilters.Match(row); }

  // Whether a context action is shown in the window's menus: with the profile's
  // "ShowCtxActions" off, actions whose name holds "Actions" are not.
  virtual bool CtxActionShown(const QString& actionName) const;
  // The profile's "ShowCtxActions" (on without a settings manager or profile).
  static bool ShowCtxActionsOption();
  virtual void UpdatePopupMenu(int kinds);
  virtual bool CanSaveTemplates() const { return true; }
  // The names shown in the templates submenu (their full names are the items' tool tips).
  QStringList TemplateItems() const;

  // The window's own pages of its setup dialog: added when the dialog is shown, filled at
  // every reading of the settings, read back at every apply, removed when the dialog
  // closes. The dialog owns the pages' widgets while it lives. None here.
  virtual void MakePropertySheets(ITarvoPropertySheets& sheets) { (void)sheets; }
  virtual void DropPropertySheets() {}
  virtual void InitPropertySheets() {}
  virtual void SavePropertySheets() {}
  // Whether the dialog may leave `page` (one of its tabs) without applying first; every
  // page may be left here.
  virtual bool CanSwitchFromPage(const QWidget* page) const {
    (void)page;
    return true;
  }

 signals:
  // A drop of another window: the source is the master to link with.
  void LinkRequested(TfrBaseDisplay* source);

 protected:
  virtual bool PrepareLinkFilter(TfrBaseDisplay* source, TRvsParams* filter);
  // The link's conditions, filled from the source's record, before they go to the detail
  // through `peer`; descendants may change them. Nothing by default.
  virtual void AdjustLinkFilter(TfrBaseDisplay* source, TRvsParams* filter, TDetailPeer* peer) {
    (void)source;
    (void)filter;
    (void)peer;
  }
  virtual void LoadTemplate(const TXmlNode& node) { (void)node; }
  virtual void SaveTemplate(TXmlNode node) { (void)node; }
  virtual void UpdateParamStates() {}
  virtual void FilterChanged(int reason) { UpdateWindowCaption(reason); }
  virtual QString ContextCaption() const;
  virtual QString BuildCaption(int reason) {
    (void)reason;
    return ContextCaption();
  }
  virtual bool CanLinkWindows(TfrBaseDisplay* source) const;

  void LoadPosition(const TXmlNode& source, TLayoutMode mode) override;
  void SavePosition(TXmlNode target, TLayoutMode mode) override;

  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

  void RebuildTemplatesMenu();

  TBrowseFilters fFilters;

 private:
  QAction* fTemplatesSeparator = nullptr;
};

// Every living display frame, in order of creation.
QList<QPointer<TfrBaseDisplay>>& DisplayFrames();
