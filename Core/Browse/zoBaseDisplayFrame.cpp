/*
 * Implements the shared behaviour of display windows around one process-wide list of living
 * frames, which the constructor extends and the destructor trims. Popup updates and drags find
 * their windows through that list: a drag carries a frame's address as text, and a drop looks it
 * up there before emitting the link request. Parameters are held by the window's context, so
 * copying, filling, saving and loading work on that list and do little or nothing without a
 * context. Filter changes and updates end in the caption being rebuilt through BuildCaption.
 * Descendants supply the content through the template, caption and filter hooks called here.
 */
#include "Core/Browse/zoBaseDisplayFrame.h"

#include "Base/zoKQSettings.h"
#include "Base/zoSettings.h"
#include "Base/zoUtils.h"
#include "Core/Session/zoUlso.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Ui/ImageList.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/TarvoLocale/Source/zoXmlUtils.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <exception>

namespace {

// Holds an empty function until SetTemplateNames is called; being a function-local static, it is
// built on first use, whatever the order in which other statics start.
TfrBaseDisplay::TTemplateNames& TemplateNamesSource() {
  static TfrBaseDisplay::TTemplateNames names;
  return names;
}

} // namespace

namespace {
// "Save..." of the templates submenu: its index among the windows' command images.
constexpr int kTemplatesSavePicture = 7;

InterfacePtr<TImageList>& ActionImagesOf() {
  static InterfacePtr<TImageList> images;
  return images;
}
} // namespace

void TfrBaseDisplay::SetActionImages(InterfacePtr<TImageList> images) {
  ActionImagesOf() = std::move(images);
}

InterfacePtr<TImageList> TfrBaseDisplay::ActionImages() {
  return ActionImagesOf();
}

QList<QPointer<TfrBaseDisplay>>& DisplayFrames() {
  static QList<QPointer<TfrBaseDisplay>> frames;
  return frames;
}

// The separator goes in before "Save..." and "Setup...", because it marks where the template names
// end: RebuildTemplatesMenu inserts in front of it and TemplateItems stops at it. No names are
// listed until the first rebuild.
TfrBaseDisplay::TfrBaseDisplay(TMDIManager& manager, QWidget* parent)
    : TfrBaseChild(manager, parent) {
  setAcceptDrops(true);
  ContentMenu = new QMenu(this);
  TemplatesMenu = ContentMenu->addMenu(tr("Templates"));
  fTemplatesSeparator = TemplatesMenu->addSeparator();
  TemplatesSave = TemplatesMenu->addAction(tr("Save..."));
  TemplatesSetup = TemplatesMenu->addAction(tr("Setup..."));
  DisplayFrames().append(QPointer<TfrBaseDisplay>(this));
}

TfrBaseDisplay::~TfrBaseDisplay() {
  DisplayFrames().removeAll(QPointer<TfrBaseDisplay>(this));
  // A guard is cleared only after QObject's destructor; drop stale entries here as well.
  DisplayFrames().removeAll(QPointer<TfrBaseDisplay>());
}

// The base runs first, and the window's own context is read only afterwards. When that is a
// different object from the given one, the parameter values are copied across, and only if the two
// lists differ.
void TfrBaseDisplay::Activate(const InterfacePtr<IRvsContext>& context) {
  TfrBaseChild::Activate(context);
  const InterfacePtr<IRvsContext> own = GetContext();
  if (!context || !own || context.get() == own.get())
    return;
  TRvsParams* mine = own->GetParams();
  TRvsParams* given = context->GetParams();
  if (mine != nullptr && given != nullptr && !mine->Equal(given, cmAll))
    mine->Assign(*given);
}

void TfrBaseDisplay::RequestUpdate() {
  TfrBaseChild::RequestUpdate();
  const InterfacePtr<IRvsContext> context = GetContext();
  if (context && context->GetParams() != nullptr && context->GetParams()->VisibleCount() >= 1)
    UpdateWindowCaption(1);
}

QString TfrBaseDisplay::LayoutCode() const {
  const InterfacePtr<IRvsContext> context = GetContext();
  return context ? context->GetCode() : QString();
}

// The target is emptied even when there is no context, so the caller then gets an empty list. It
// must not be the context's own list, which would be cleared before it is read.
void TfrBaseDisplay::CopyParams(TRvsParams* params) {
  if (params == nullptr)
    return;
  params->BeginUpdate();
  params->Clear();
  const InterfacePtr<IRvsContext> context = GetContext();
  if (context && context->GetParams() != nullptr) {
    const TRvsParams* source = context->GetParams();
    for (int i = 0; i < source->Count(); ++i)
      if (source->Items(i)->Enabled())
        params->Add()->Assign(*source->Items(i));
  }
  params->EndUpdate();
}

// Works in the opposite direction to CopyParams: the caller's parameters stay, and those whose
// value is a reference to a name take the value of the window's parameter of that name. Plain
// values are skipped.
void TfrBaseDisplay::FillParams(TRvsParams* params) {
  const InterfacePtr<IRvsContext> context = GetContext();
  if (params == nullptr || !context || context->GetParams() == nullptr)
    return;
  const TRvsParams* own = context->GetParams();
  for (int i = 0; i < params->Count(); ++i) {
    TRvsParam* param = params->Items(i);
    QString name;
    bool bang = false;
    if (!IsParamReference(param->Value(), name, bang))
      continue;
    // A reference to a name the window does not have keeps its reference text.
    if (const TRvsParam* source = own->Find(name))
      param->SetValue(source->Value());
  }
}

// The answer depends on the board in the "SECBOARD" parameter; without a context, session manager,
// market or that parameter, no methods are reported (0).
uint32_t TfrBaseDisplay::GetMethods() const {
  const InterfacePtr<IRvsContext> context = GetContext();
  TUlsoManager* ulso = TUlsoManager::Instance();
  if (!context || context->GetParams() == nullptr || ulso == nullptr ||
      ulso->Principal()->Market() == nullptr)
    return 0;
  const TRvsParam* board = context->GetParams()->Find(QStringLiteral("SECBOARD"));
  if (board == nullptr)
    return 0;
  return ulso->Principal()->Market()->GetBoardOrderMethods(VarToStr(board->Value()), 0);
}

void TfrBaseDisplay::SetTemplateNames(TTemplateNames names) {
  TemplateNamesSource() = std::move(names);
}

// A frame without a context has an empty code here, so an empty `code` finds those frames.
QList<TfrBaseDisplay*> TfrBaseDisplay::EnumerateFrames(const QString& code) {
  QList<TfrBaseDisplay*> result;
  for (const QPointer<TfrBaseDisplay>& frame : DisplayFrames())
    if (!frame.isNull() && frame->LayoutCode() == code)
      result.append(frame.data());
  return result;
}

// Walks a snapshot of plain pointers, so an UpdatePopupMenu override must not destroy other frames
// of the same code.
void TfrBaseDisplay::UpdateAllPopups(const QString& code, int kinds) {
  for (TfrBaseDisplay* frame : EnumerateFrames(code))
    frame->UpdatePopupMenu(kinds);
}

TfrBaseDisplay* TfrBaseDisplay::FromMimeData(const QMimeData* data) {
  if (data == nullptr || !data->hasFormat(QString::fromLatin1(kDisplayMimeType)))
    return nullptr;
  bool ok = false;
  // Text that is not a decimal number, including empty data, clears `ok` and is refused.
  const quintptr id = data->data(QString::fromLatin1(kDisplayMimeType)).toULongLong(&ok);
  if (!ok)
    return nullptr;
  // Only an address of a frame alive now is taken: the list is the authority, never the
  // bytes of the drag.
  for (const QPointer<TfrBaseDisplay>& frame : DisplayFrames())
    if (!frame.isNull() && quintptr(frame.data()) == id)
      return frame.data();
  return nullptr;
}

// The caller owns the result. The address is taken from a TfrBaseDisplay pointer, as in
// FromMimeData; with two base classes, a pointer to another base could give a different number.
QMimeData* TfrBaseDisplay::MakeMimeData() const {
  auto* data = new QMimeData;
  data->setData(QString::fromLatin1(kDisplayMimeType),
                QByteArray::number(qulonglong(quintptr(this))));
  return data;
}

// The drag takes over the data object, and Qt disposes of the drag itself. Link is the only action
// offered.
void TfrBaseDisplay::StartDrag() {
  auto* drag = new QDrag(this);
  drag->setMimeData(MakeMimeData());
  drag->exec(Qt::LinkAction);
}

void TfrBaseDisplay::UpdateWindowCaption(int reason) {
  SetCaption(BuildCaption(reason));
}

QString TfrBaseDisplay::MakeCaption(TRvsTable* table, const TRvsParams* params,
                                    TParamsSeparator separator) const {
  return MakeParamsCaption(table, params, separator);
}

// Parameter states are updated before FilterChanged, so a caption built there by a descendant
// already sees them.
void TfrBaseDisplay::SetParamsFilter(TBrowseFilters::TSlot slot, TRvsTable* table,
                                     const TRvsParams* params, bool enable) {
  if (!fFilters.SetParamsFilter(slot, table, params, enable))
    return;
  UpdateParamStates();
  FilterChanged(1);
}

// The test is case-sensitive: with the option off, "RowActions" is hidden while "Refresh" and
// "rowactions" stay.
bool TfrBaseDisplay::CtxActionShown(const QString& actionName) const {
  return ShowCtxActionsOption() || !actionName.contains(QLatin1String("Actions"));
}

bool TfrBaseDisplay::ShowCtxActionsOption() {
  try {
    auto* settings = dynamic_cast<TKQSettingsManager*>(SettingsManager());
    return settings == nullptr || settings->Profile() == nullptr ||
           settings->Profile()->ShowCtxActions;
  } catch (const Exception&) {
    return true; // no settings manager is installed
  }
}

// `kinds` is a set of bits, and only bit 2 matters here: 2 or 3 rebuilds the templates, 1 or 4
// does nothing.
void TfrBaseDisplay::UpdatePopupMenu(int kinds) {
  if ((kinds & 2) != 0)
    RebuildTemplatesMenu();
}

// Returns the texts as displayed, so a 40-character name comes back as its first 32 characters and
// "...".
QStringList TfrBaseDisplay::TemplateItems() const {
  QStringList result;
  for (QAction* action : TemplatesMenu->actions()) {
    if (action == fTemplatesSeparator)
      break;
    result.append(action->text());
  }
  return result;
}

// Old items are deleted, so pointers to them must not be kept across a rebuild. The loop runs over
// the copy that actions() returns, which removal does not disturb.
void TfrBaseDisplay::RebuildTemplatesMenu() {
  for (QAction* action : TemplatesMenu->actions()) {
    if (action == fTemplatesSeparator)
      break;
    TemplatesMenu->removeAction(action);
    delete action;
  }
  QStringList names;
  if (TemplateNamesSource())
    names = TemplateNamesSource()(LayoutName(), LayoutCode());
  // Sorting uses the full names, before shortening. Each item is then inserted directly before the
  // separator, which keeps that order: "b", "A" is shown as "A", "b".
  names.sort(Qt::CaseInsensitive);
  for (const QString& name : names) {
    auto* item = new QAction(ShortTemplateName(name), TemplatesMenu);
    item->setToolTip(name);
    TemplatesMenu->insertAction(fTemplatesSeparator, item);
  }
  TemplatesSave->setEnabled(CanSaveTemplates());
  // The images are read again at each rebuild, so a list set or cleared later shows up at the next
  // one.
  const InterfacePtr<TImageList> images = ActionImages();
  TemplatesSave->setIcon(images ? images->Icon(kTemplatesSavePicture) : QIcon());
  TemplatesSetup->setEnabled(CanSaveTemplates() && !names.isEmpty());
}

// Gives each filter parameter the visibility of the window's parameter with the same name,
// ignoring case; one without a namesake keeps its own. If several match, the last decides.
bool TfrBaseDisplay::PrepareLinkFilter(TfrBaseDisplay* source, TRvsParams* filter) {
  (void)source;
  const InterfacePtr<IRvsContext> context = GetContext();
  if (!context || context->GetParams() == nullptr || filter == nullptr)
    return true;
  const TRvsParams* own = context->GetParams();
  for (int i = 0; i < filter->Count(); ++i)
    for (int j = 0; j < own->Count(); ++j)
      if (own->Items(j)->Name().compare(filter->Items(i)->Name(), Qt::CaseInsensitive) == 0)
        filter->Items(i)->SetVisible(own->Items(j)->Visible());
  return true;
}

QString TfrBaseDisplay::ContextCaption() const {
  const InterfacePtr<IRvsContext> context = GetContext();
  return context ? context->GetCaption() : QString();
}

bool TfrBaseDisplay::CanLinkWindows(TfrBaseDisplay* source) const {
  return source != nullptr;
}

void TfrBaseDisplay::LoadPosition(const TXmlNode& source, TLayoutMode mode) {
  TfrBaseChild::LoadPosition(source, mode);
  const InterfacePtr<IRvsContext> context = GetContext();
  // Parameters the window refuses (a text its table's code page cannot hold, say) leave the
  // ones it had; the rest of the layout still loads, and the refusal is raised after it.
  std::exception_ptr refused;
  if (LayoutHasParams(mode) && context && context->GetParams() != nullptr) {
    TRvsParams* params = context->GetParams();
    // Loading writes straight into the live parameters and may fail halfway, so a full copy is
    // taken first to restore them.
    TRvsParams before;
    before.Assign(*params);
    try {
      XmlLoadParams(source, QStringLiteral("Params"), *params, false);
    } catch (const Exception&) {
      refused = std::current_exception();
      params->Assign(before);
    }
  }
  // Content is loaded after the parameters are settled, whether new or restored, so LoadTemplate
  // can rely on them.
  const TXmlNode content = LayoutContentNode(source, mode, false);
  if (!content.IsNull())
    LoadTemplate(content);
  if (refused)
    std::rethrow_exception(refused);
}

// Parameters go on `target` itself, and only for the desktop layout. The content goes into its
// "Template" child, or directly into `target` when that is a template.
void TfrBaseDisplay::SavePosition(TXmlNode target, TLayoutMode mode) {
  TfrBaseChild::SavePosition(target, mode);
  const InterfacePtr<IRvsContext> context = GetContext();
  if (LayoutHasParams(mode) && context && context->GetParams() != nullptr)
    XmlSaveParams(target, QStringLiteral("Params"), *context->GetParams());
  SaveTemplate(LayoutContentNode(target, mode, true));
}

void TfrBaseDisplay::dragEnterEvent(QDragEnterEvent* event) {
  TfrBaseDisplay* source = FromMimeData(event->mimeData());
  if (source == nullptr)
    return event->ignore();
  // A window dragged over itself is accepted without asking CanLinkWindows.
  if (source == this || CanLinkWindows(source))
    event->acceptProposedAction();
  else
    event->ignore();
}

void TfrBaseDisplay::dropEvent(QDropEvent* event) {
  if (DropData(event->mimeData()))
    event->acceptProposedAction();
}

// True means that the link was requested, not that the windows were linked; that is up to whoever
// handles the signal.
bool TfrBaseDisplay::DropData(const QMimeData* data) {
  TfrBaseDisplay* source = FromMimeData(data);
  // A drop onto itself is allowed and does nothing.
  if (source == nullptr || source == this)
    return false;
  emit LinkRequested(source);
  return true;
}
