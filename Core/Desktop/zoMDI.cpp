/*
 * Keeps the desktop of the main window. TMDIManager holds a board for each supported market, a
 * board holds sheets, a sheet holds frames, and a frame owns its window; sheet 0 is the one on top
 * of the others, so ordinary sheets start at 1. AppendChild opens windows, and DoNotify answers
 * the resulting events by updating the sheet bar, the list of open frames and the list of deleted
 * sheets. Numbering windows and storing the layout of closed ones happen in status mdiRegular
 * only, so bulk work runs between BeginWork and EndWork. Save and Load turn boards, sheets and
 * windows into XML and back.
 */
#include "Core/Desktop/zoMDI.h"

#include "Base/TaskDialogs.h"
#include "Base/zoAccessManager.h"
#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Action/RvsDisplay.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsTableStream.h"
#include "libraries/TarvoLocale/Source/Translate.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"
#include "libraries/TarvoLocale/Source/zoXmlUtils.h"

#include <QDebug>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <utility>

namespace {

// A static inside a function is built on first use, so setting the loader does not depend on the
// order of static initialisation.
TSheetIconLoader& IconLoader() {
  static TSheetIconLoader loader;
  return loader;
}

TLayerEditor& LayerEditor() {
  static TLayerEditor editor;
  return editor;
}

// A keyed text of section "Consts", with its English default when it has no entry.
QString ConstText(const QString& key, const QString& defaultText) {
  const QString value = ConstValue(key);
  return value.isEmpty() ? defaultText : value;
}

const QString kSheetConsts = QStringLiteral("SheetConsts");

QString LayerIDText(const TMDILayer* layer) {
  return layer->LayerID().toString(QUuid::WithBraces);
}

} // namespace

void SetSheetIconLoader(TSheetIconLoader loader) {
  IconLoader() = std::move(loader);
}

// A missing loader, a negative result and an ordinary exception all end as -1 with a warning, so a
// bad picture does not stop its sheet from loading.
int LoadSheetIcon(IMDIManagerHost& host, const QString& fileName) {
  if (!IconLoader()) {
    qWarning().noquote() << "Sheet icon not loaded (no loader):" << fileName;
    return -1;
  }
  try {
    const int icon = IconLoader()(host, fileName);
    if (icon < 0)
      qWarning().noquote() << "Sheet icon not loaded:" << fileName;
    return icon < 0 ? -1 : icon;
  } catch (const std::bad_alloc&) {
    // Must stand before the std::exception handler, which would otherwise catch it too; lack of
    // memory is left to the caller.
    throw;
  } catch (const std::exception& error) {
    qWarning().noquote() << "Sheet icon not loaded:" << fileName << error.what();
  } catch (...) {
    qWarning().noquote() << "Sheet icon not loaded:" << fileName;
  }
  return -1;
}

void SetLayerEditor(TLayerEditor editor) {
  LayerEditor() = std::move(editor);
}

QString TranslateMDIConst(const QString& key, const QString& defaultText) {
  return Translator().Translate(kSheetConsts, key, defaultText);
}

// Removes a number followed by " - " but keeps the marks before it: "*[2 - Quotes]" becomes
// "*[Quotes]". A caption such as "2024 plan" stays whole, because the dash does not follow the
// digits.
void StripInstancePrefix(QString& caption) {
  qsizetype i = 0;
  while (i < caption.size() &&
         (caption[i] == u' ' || caption[i] == u'*' || caption[i] == u'[' || caption[i] == u'{'))
    ++i;
  const qsizetype digits = i;
  while (i < caption.size() && caption[i] >= u'0' && caption[i] <= u'9')
    ++i;
  if (i > digits && QStringView(caption).mid(i, 3) == u" - ")
    caption.remove(digits, i - digits + 3);
}

// Turns each run of spaces and no-break spaces into one space, so that names which look alike
// compare as equal. Blanks at the ends shrink to one but are not removed.
QString NormalizeSheetName(const QString& name) {
  QString result;
  result.reserve(name.size());
  bool inRun = false;
  for (const QChar c : name) {
    const bool blank = c == u' ' || c == QChar(0xA0);
    if (blank) {
      if (!inRun)
        result += u' ';
      inRun = true;
    } else {
      result += c;
      inRun = false;
    }
  }
  return result;
}

// Compares with the on-top sheet as well. `except` is the sheet being named, so that it does not
// clash with itself; null compares with the whole board.
bool IsSheetNameUnique(const TMDIBoard* board, const TMDILayer* except, const QString& name) {
  const QString wanted = NormalizeSheetName(name);
  for (int i = 0; i < board->Count(); ++i) {
    const TMDILayer* layer = board->Item(i);
    if (layer != except &&
        NormalizeSheetName(layer->Caption()).compare(wanted, Qt::CaseInsensitive) == 0)
      return false;
  }
  return true;
}

// Counts up from 1 until a name is free: with "Orders" and "Orders (1)" taken, the result is
// "Orders (2)".
QString MakeUniqueSheetName(const TMDIBoard* board, const TMDILayer* except, const QString& base) {
  if (IsSheetNameUnique(board, except, base))
    return base;
  for (int n = 1;; ++n) {
    QString name = QStringLiteral("%1 (%2)").arg(base).arg(n);
    if (IsSheetNameUnique(board, except, name))
      return name;
  }
}

QString SheetNameExistsText() {
  return TranslateMDIConst(QStringLiteral("DupSheetName"),
                           QStringLiteral("Sheet with the name specified already exists"));
}

QString DefaultSheetName() {
  return Translator().Translate(u"Consts", u"DefaultSheetName", QStringLiteral("Default"));
}

// ---- Board, sheet, frame ---------------------------------------------------------------

TZOBoard::TZOBoard() : fLayout(QStringLiteral("Board")) {}
TZOBoard::~TZOBoard() = default;

void TZOBoard::CreateEmpty(std::unique_ptr<IMDIPanel> panel) {
  TMDIBoard::CreateEmpty(std::move(panel));
  if (Count() > 0)
    Item(0)->SetCaption(TranslateMDIConst(QStringLiteral("AlwaysOnTopSheet"),
                                          QStringLiteral("[ On top of all sheets ]")));
}

// The on-top sheet is part of Count, so it uses up one place of the limit.
bool TZOBoard::CanAdd(bool showWarning) {
  if (Count() < kMaxSheetsPerBoard)
    return true;
  if (showWarning)
    TaskMessageDlg(
        TranslateMDIConst(QStringLiteral("SheetLimit"), QStringLiteral("No more sheets allowed")),
        zoInformation, {mrClose}, 0, mrClose);
  return false;
}

void TZOBoard::Clear() {
  TMDIBoard::Clear();
  // Drops the stored form kept for a hidden board along with its sheets.
  XmlClearNode(Layout());
}

// Adds one default sheet and selects it; existing sheets are not removed here.
void TZOBoard::Empty() {
  Append(DefaultSheetName(), 0);
  SetActive(Count() - 1);
}

// A board without a handler is visible; the handler can change the preset true.
bool TZOBoard::Visible() const {
  bool visible = true;
  if (OnGetVisible)
    OnGetVisible(fMarket, visible);
  return visible;
}

TZOLayer::TZOLayer() : fStorage(QStringLiteral("Storage")) {}
TZOLayer::~TZOLayer() = default;

void TZOLayer::Clear() {
  TMDILayer::Clear();
  // The storage holds the layouts of windows closed on this sheet, which go with it.
  XmlClearNode(Storage());
}

TZOFrame::TZOFrame() = default;

TZOFrame::~TZOFrame() {
  // A frame taken out of its sheet no longer finds its manager: the one it was focused by
  // is kept for this.
  if (fFocusedBy && fFocusedBy->fFocused == this)
    fFocusedBy->fFocused = nullptr;
  // The window goes first: the base then finds no child to detach.
  fWindow.reset();
}

void TZOFrame::Adopt(std::unique_ptr<TBaseChild> window) {
  fWindow = std::move(window);
}

// Climbs from sheet to board to manager; null as soon as one link is missing, as for a frame taken
// out of its sheet.
TMDIManager* TZOFrame::Manager() const {
  TMDILayer* layer = Layer();
  TMDIBoard* board = layer ? layer->Owner() : nullptr;
  return board ? dynamic_cast<TMDIManager*>(board->Owner()) : nullptr;
}

void TZOFrame::SetStatus(TWindowState status) {
  fStatus = status;
}

TRect TZOFrame::NormalRect() const {
  return ViewNormalRect ? ViewNormalRect() : Bounds();
}

void TZOFrame::SetFocus() {
  TMDIManager* manager = Manager();
  TMDILayer* layer = Layer();
  if (!manager || !layer)
    return;
  TMDIBoard* board = layer->Owner();
  // Board and sheet are switched only in regular status, so a load or a close does not jump
  // between them. Sheet 0 is seen with the others and is not made the active one.
  if (manager->Status() == mdiRegular) {
    manager->SetActive(board->Index());
    if (layer->Index() > 0)
      board->SetActive(layer->Index());
  }
  layer->SetActiveFrame(this);
  manager->fFocused = this;
  // The two pointers are set as a pair: the manager knows the frame, and the frame's destructor
  // can find the manager again to clear it.
  fFocusedBy = manager;
  if (FocusControls)
    FocusControls();
}

// The way back from SetFocus: the view already has the focus, and only the record follows. While
// closing, focus passes between windows that are about to go, so it is not recorded.
void TZOFrame::ViewFocused() {
  TMDIFrame::ViewFocused();
  TMDIManager* manager = Manager();
  if (!manager || manager->Status() == mdiClosing)
    return;
  manager->fFocused = this;
  fFocusedBy = manager;
}

// Also takes a null frame, for which the cast gives null.
TBaseChild* FrameChild(const TMDIFrame* frame) {
  auto* zoFrame = dynamic_cast<const TZOFrame*>(frame);
  return zoFrame ? zoFrame->Window() : nullptr;
}

// ---- Manager ----------------------------------------------------------------------------

TMDIManager::TMDIManager(IMDIManagerHost* host,
                         const std::function<std::unique_ptr<IMDIPanel>()>& panels)
    : fHost(host) {
  // The host is used without a test throughout the class, so a null one is refused at once.
  if (!fHost)
    throw Exception(QStringLiteral("Owner MUST implement IMDIManagerHost"));
  // Registered before the first Append, because boards, sheets and frames are later cast to these
  // types without a check.
  TMDIFactory::Register({[] { return std::make_unique<TZOBoard>(); },
                         [] { return std::make_unique<TZOLayer>(); },
                         [] { return std::make_unique<TZOFrame>(); }});
  // IsLayerDeleted looks IDs up with Find, which needs a sorted list.
  fDeletedLayers.SetSorted(true);
  fDeletedLayers.SetCaseSensitive(true);
  TRvsMarketTypes markets = SupportedMarkets();
  // With no supported market there is still one board, and FindBoard then returns it for every
  // market.
  if (markets == 0)
    markets = MarketBit(mktAnything);
  for (int m = mktAnything; m <= mktClearing; ++m) {
    const auto market = TRvsMarketType(m);
    if (!HasMarket(markets, market))
      continue;
    auto* board = static_cast<TZOBoard*>(Append(panels ? panels() : nullptr));
    // The manager's event is read when asked, not copied, so a handler set after construction
    // counts.
    board->OnGetVisible = [this](TRvsMarketType boardMarket, bool& visible) {
      if (OnGetBoardVisible)
        OnGetBoardVisible(boardMarket, visible);
    };
    board->SetMarket(market);
    if (board->Panel())
      board->Panel()->SetVisible(false);
  }
  fCurrentBoard = Active();
}

TMDIManager::~TMDIManager() {
  // Windows close without numbering or storing while the boards go.
  fStatus = mdiClosing;
  while (Count() > 0)
    FreeBoard(Item(Count() - 1));
  TMDIFactory::Register({});
}

bool TMDIManager::IsLayerDeleted(const QString& id) const {
  int index = 0;
  return fDeletedLayers.Find(id, index);
}

// During a load no board is current, so the one being filled stands in; this is how windows opened
// by the load reach the right board. An index out of range gives board 0.
TZOBoard* TMDIManager::ActiveBoard() const {
  check(Count() > 0, "No boards in MDI");
  int index = fStatus == mdiLoading ? fLoadingBoard : fCurrentBoard;
  if (index < 0 || index >= Count())
    index = 0;
  return Board(index);
}

// As for the board, a load names the sheet being filled, held within the existing sheets.
// Otherwise a board without an active sheet gives sheet 0.
TZOLayer* TMDIManager::ActiveLayer() const {
  TZOBoard* board = ActiveBoard();
  if (fStatus == mdiLoading)
    return static_cast<TZOLayer*>(board->Item(std::clamp(fLoadingLayer, 0, board->Count() - 1)));
  const int active = board->Active();
  return static_cast<TZOLayer*>(board->Item(active < 0 ? 0 : active));
}

TZOFrame* TMDIManager::ActiveFrame() const {
  if (Count() == 0)
    return nullptr;
  TZOLayer* layer = ActiveLayer();
  // The focused window counts while it can be seen: on the active or the on-top sheet.
  if (fFocused && (fFocused->Layer() == layer || fFocused->Layer() == ActiveBoard()->Item(0)))
    return fFocused;
  return static_cast<TZOFrame*>(layer->ActiveFrame());
}

TBaseChild* TMDIManager::ActiveChild() const {
  return FrameChild(ActiveFrame());
}

TAlphaColor TMDIManager::Color() const {
  return ActiveBoard()->Color();
}

void TMDIManager::SetColor(TAlphaColor color) {
  for (int i = 0; i < Count(); ++i)
    Board(i)->SetColor(color);
}

TZOFrame* TMDIManager::FindFrame(const IMDIChild* child) const {
  // A window knows its own frame, which saves the search; other children are looked for board by
  // board.
  const auto* window = dynamic_cast<const TBaseChild*>(child);
  if (window && &window->Manager() == this)
    return window->Frame();
  for (int i = 0; i < Count(); ++i)
    if (TMDIFrame* frame = Item(i)->FindFrame(const_cast<IMDIChild*>(child)))
      return dynamic_cast<TZOFrame*>(frame);
  return nullptr;
}

// A single board serves every market, and mktAnything means the first board. Null says that no
// board has the market.
TZOBoard* TMDIManager::FindBoard(TRvsMarketType market) const {
  if (Count() == 0)
    return nullptr;
  if (Count() == 1 || market == mktAnything)
    return Board(0);
  for (int i = 0; i < Count(); ++i)
    if (Board(i)->Market() == market)
      return Board(i);
  return nullptr;
}

// In regular status an index that is out of range or belongs to a hidden board gives way to the
// first visible board, so -1 is a valid request. With no visible board nothing changes.
void TMDIManager::ActivateBoard(int index) {
  if (fStatus != mdiRegular) {
    SetActive(index);
    return;
  }
  if (index >= 0 && index < Count() && Board(index)->Visible()) {
    SetActive(index);
    return;
  }
  for (int i = 0; i < Count(); ++i)
    if (Board(i)->Visible()) {
      SetActive(i);
      return;
    }
}

// Stays on the current board when the market has none or its board is hidden.
void TMDIManager::SwitchToMarket(TRvsMarketType market) {
  if (market == mktAnything)
    return;
  TZOBoard* board = FindBoard(market);
  if (board && board->Visible())
    SetActive(board->Index());
}

void TMDIManager::Clear() {
  BeginWork(mdiClosing, int(fFrames.size()));
  IProgressIndicator* progress = fHost->Progress();
  // The loop ends because closing a frame sends mdiFrameClosed, which takes it out of fFrames; a
  // close that skipped the event would keep it running.
  while (!fFrames.empty()) {
    fFrames.back()->Free();
    if (progress)
      progress->Step();
  }
  for (int i = Count() - 1; i >= 0; --i) {
    Board(i)->Clear();
    if (Board(i)->Panel())
      Board(i)->Panel()->SetVisible(false);
  }
  EndWork();
  SetActive(-1);
  // Comes last, since sheets removed above can add their IDs to this list through DoNotify.
  fDeletedLayers.Clear();
}

void TMDIManager::Empty() {
  for (int i = 0; i < Count(); ++i)
    Board(i)->Empty();
  ActivateBoard(0);
}

// Null when no editor is set or the editor gives no sheet; MoveToLayer then leaves the window
// where it is.
TMDILayer* TMDIManager::AppendLayer(TMDIBoard* board, int index) {
  if (!LayerEditor())
    return nullptr;
  return LayerEditor()(*this, board, index);
}

void TMDIManager::DeleteLayer(TMDILayer* target) {
  if (!target || !target->Owner())
    return;
  auto* board = static_cast<TZOBoard*>(target->Owner());
  // The closing status keeps the sheet's windows from being renumbered and stored one by one while
  // they go.
  BeginWork(mdiClosing, 0);
  try {
    target->Clear();
    board->Delete(target->Index());
    // A count of 1 means that only the on-top sheet is left, so a default sheet is added to keep
    // one ordinary sheet on the board.
    if (board->Count() < 2)
      board->Empty();
  } catch (...) {
    // Without this the host would stay busy and the status closing after a failure.
    EndWork();
    throw;
  }
  EndWork();
}

void TMDIManager::UpdateLayers() {
  // Read first, because the switch to -1 overwrites fCurrentBoard. Leaving the board and coming
  // back rebuilds the buttons of the sheet bar.
  const int current = fCurrentBoard;
  DoNotify(TMDIEvent{this, mdiBoardSwitch, -1, -1, -1});
  DoNotify(TMDIEvent{this, mdiBoardSwitch, current, -1, -1});
}

// Calls do not nest: one made while busy changes nothing, and the first EndWork ends the work.
// With fewer than one step no progress is shown.
void TMDIManager::BeginWork(TMDIStatus status, int steps) {
  if (fBusy)
    return;
  fBusy = true;
  fStatus = status;
  fHost->SetBusy(true);
  if (IProgressIndicator* progress = fHost->Progress(); progress && steps >= 1) {
    fShowingProgress = true;
    progress->Start(QString(), steps, 0);
  }
}

void TMDIManager::EndWork() {
  if (!fBusy)
    return;
  fBusy = false;
  fStatus = mdiRegular;
  fHost->SetBusy(false);
  // Finishes the progress only if BeginWork started it.
  if (IProgressIndicator* progress = fHost->Progress(); progress && fShowingProgress) {
    fShowingProgress = false;
    progress->Finish();
  }
}

// Does the manager's own upkeep first and then passes the event to the base, so what the base does
// next finds the bar and the lists up to date.
void TMDIManager::DoNotify(const TMDIEvent& event) {
  IMDISheetBar* bar = fHost->SheetBar();
  switch (event.Event) {
  case mdiBoardSwitch: {
    // A switch to the same board would only remove the buttons and add them again.
    if (event.Board == fCurrentBoard)
      break;
    if (fCurrentBoard >= 0 && fCurrentBoard < Count()) {
      TMDIBoard* old = Item(fCurrentBoard);
      // Sheet 0 has no button, so the loops here and below stop at or start from 1.
      if (bar)
        for (int i = old->Count() - 1; i >= 1; --i)
          bar->RemoveButton(old->Item(i));
      if (old->Panel())
        old->Panel()->SetVisible(false);
    }
    fCurrentBoard = event.Board;
    if (fCurrentBoard >= 0 && fCurrentBoard < Count()) {
      TMDIBoard* board = Item(fCurrentBoard);
      if (bar)
        for (int i = 1; i < board->Count(); ++i)
          bar->AddButton(board->Item(i));
      if (board->Panel())
        board->Panel()->SetVisible(true);
      // Focus returns to the window that was last active on the board's sheet.
      if (TMDILayer* layer = board->ActiveLayer())
        if (auto* frame = static_cast<TZOFrame*>(layer->ActiveFrame()))
          frame->SetFocus();
    }
    break;
  }
  case mdiLayerInsert: {
    TMDILayer* layer = Item(event.Board)->Item(event.Layer);
    if (event.Board == fCurrentBoard && bar && event.Layer > 0)
      bar->AddButton(layer);
    // A sheet that comes back under its ID is no longer deleted, so the ID leaves the list.
    if (!layer->AutoID()) {
      const int at = fDeletedLayers.IndexOf(LayerIDText(layer));
      if (at >= 0)
        fDeletedLayers.Delete(at);
    }
    break;
  }
  case mdiLayerRemove: {
    // The event arrives while the sheet is still at its index; it can be read here.
    TMDILayer* layer = Item(event.Board)->Item(event.Layer);
    if (event.Board == fCurrentBoard && bar && event.Layer > 0) {
      bar->RemoveButton(layer);
      if (fStatus == mdiRegular)
        bar->RewriteHints();
    }
    // Sheets with an automatic ID are not remembered, just as SaveBoard does not write their IDs.
    if (!layer->AutoID())
      fDeletedLayers.Add(LayerIDText(layer));
    break;
  }
  case mdiLayerSwitch:
    if (event.Board == fCurrentBoard && bar && event.Layer >= 0)
      bar->PressButton(Item(event.Board)->Item(event.Layer));
    break;
  case mdiLayerUpdate:
    if (event.Board == fCurrentBoard && bar && event.Layer > 0)
      bar->RefreshButton(Item(event.Board)->Item(event.Layer));
    break;
  case mdiFrameOpened:
  case mdiFrameClosed:
    FrameOpenedOrClosed(event);
    break;
  default:
    break;
  }
  TMDISystem::DoNotify(event);
}

// ---- Window operations ------------------------------------------------------------------

struct TMDIManager::TFoundLayout {
  // Filled only when the layout was taken from an open window: it is the document Node belongs to,
  // so the two are kept together.
  TXmlDocument Own;
  TXmlNode Node;
};

namespace {

// A layout is known by the element's name together with its "Code"; without a match the empty node
// returned tests as false.
TXmlNode FindStored(const TXmlNode& storage, const QString& name, const QString& code) {
  for (TXmlNode item = storage.FirstChild(); item; item = item.NextSibling())
    if (item.Name() == name && item.Attribute(QStringLiteral("Code")) == code)
      return item;
  return {};
}

bool SameKind(TBaseChild* window, const QString& name, const QString& code) {
  return window->LayoutName() == name && window->LayoutCode() == code;
}

} // namespace

void TMDIManager::ShowLimit(const QString& text, const QString& explanation) {
  TaskMessageDlg(text, zoInformation, {mrClose}, 0, mrClose, nullptr, explanation);
}

// The message appears only in regular status, so a load that meets the limit does not stop at a
// dialog for each window.
bool TMDIManager::CheckSheetWindowLimit(TMDILayer* layer, bool showWarning) {
  if (layer->Count() < kMaxWindowsPerSheet)
    return true;
  if (fStatus == mdiRegular && showWarning)
    ShowLimit(ConstText(QStringLiteral("WindowPerSheetLimit"),
                        QStringLiteral("No more than %d windows per sheet allowed"))
                  .replace(QStringLiteral("%d"), QString::number(kMaxWindowsPerSheet)),
              ConstText(QStringLiteral("WindowsLimitHint"),
                        QStringLiteral("Close unnecessary windows or move them to another "
                                       "sheets and try again.")));
  return false;
}

bool TMDIManager::CanOpenChild(const TBaseChildClass* clazz, bool onActiveLayer, TZOLayer*& layer) {
  bool ok = false;
  // A window of the on-top kind tries sheet 0 first and without a warning; if that is full, it
  // falls back to the active sheet, where a refusal is shown. A window with a given layout skips
  // this, since its sheet is already settled.
  if (clazz && !onActiveLayer && clazz->Behaviour.Contains(cbAlwaysOnTop)) {
    layer = static_cast<TZOLayer*>(ActiveBoard()->Item(0));
    ok = CheckSheetWindowLimit(layer, false);
  }
  if (!ok) {
    layer = ActiveLayer();
    ok = CheckSheetWindowLimit(layer, true);
  }
  if (!ok)
    return false;
  // The limit for the whole application comes after the one for the sheet. A null class is refused
  // here as well.
  if (int(fFrames.size()) < kMaxOpenWindows)
    return clazz != nullptr;
  if (fStatus == mdiRegular)
    ShowLimit(ConstText(QStringLiteral("WindowPerAppLimit"),
                        QStringLiteral("No more than %d windows per application allowed"))
                  .replace(QStringLiteral("%d"), QString::number(kMaxOpenWindows)),
              ConstText(QStringLiteral("WindowsLimitHint"),
                        QStringLiteral("Close unnecessary windows or move them to another "
                                       "sheets and try again.")));
  return false;
}

TBaseChild* TMDIManager::FindExistingWindow(const TBaseChildClass& clazz,
                                            const InterfacePtr<IRvsContext>& context) const {
  // Looks through the active sheet first and then the others, in MRU order within a sheet, so the
  // match nearest to the user wins. A window of a derived class counts as well.
  TZOBoard* board = ActiveBoard();
  TMDILayer* active = ActiveLayer();
  auto search = [&](TMDILayer* layer) -> TBaseChild* {
    for (int i = 0; i < layer->Count(); ++i) {
      TBaseChild* window = FrameChild(layer->MRU(i));
      if (window && window->Class().InheritsFrom(clazz) &&
          SameContext(window->Context().get(), context.get()))
        return window;
    }
    return nullptr;
  };
  if (TBaseChild* found = search(active))
    return found;
  for (int i = 0; i < board->Count(); ++i)
    if (board->Item(i) != active)
      if (TBaseChild* found = search(board->Item(i)))
        return found;
  return nullptr;
}

// Looks for the layout of a window of the same name and code in four steps: open on this sheet,
// stored on this sheet, open on another sheet, stored on another sheet. Outside regular status the
// result is empty.
TMDIManager::TFoundLayout TMDIManager::FindLayoutForNewChild(TMDILayer* layer, TBaseChild* child) {
  TFoundLayout found;
  if (fStatus != mdiRegular)
    return found;
  const QString name = child->LayoutName();
  const QString code = child->LayoutCode();
  auto fromOpen = [&](TMDILayer* where) {
    for (int i = 0; i < where->Count(); ++i) {
      TBaseChild* window = FrameChild(where->MRU(i));
      // The new window is already on the sheet, so it must be skipped or it would copy itself.
      if (!window || window == child || !SameKind(window, name, code))
        continue;
      found.Own = TXmlDocument(name);
      found.Node = found.Own.DocumentElement();
      // Shifts the position by 16 each way so that the new window does not cover its model. The
      // offset stays in force until changed, so both the normal and the throwing path set it back
      // to 0.
      SetPositionOffset(TPoint(16, 16));
      try {
        window->SaveLayout(found.Node, lmLastUsed);
      } catch (...) {
        SetPositionOffset(TPoint(0, 0));
        throw;
      }
      SetPositionOffset(TPoint(0, 0));
      return true;
    }
    return false;
  };
  auto fromStorage = [&](TMDILayer* where) {
    found.Node = FindStored(static_cast<TZOLayer*>(where)->Storage(), name, code);
    return bool(found.Node);
  };
  if (fromOpen(layer) || fromStorage(layer))
    return found;
  TZOBoard* board = ActiveBoard();
  for (int i = 0; i < board->Count(); ++i)
    if (board->Item(i) != layer && fromOpen(board->Item(i)))
      return found;
  for (int i = 0; i < board->Count(); ++i)
    if (board->Item(i) != layer && fromStorage(board->Item(i)))
      return found;
  return found;
}

void TMDIManager::ApplyTemplateOrDefault(TBaseChild* child) {
  const TXmlNode found = fHost->FindTemplate(child->LayoutName(), child->LayoutCode());
  if (found)
    child->LoadLayout(found, lmTemplate);
  else
    child->SetDefaultLayout();
}

// Returns the window only when a new one was made. Null can mean a refusal, but also that an open
// window was activated instead. The order matters: look for an open window, check the limits,
// create, put on a sheet, then load the layout.
TBaseChild* TMDIManager::AppendChild(const TBaseChildClass* clazz,
                                     const InterfacePtr<IRvsContext>& context,
                                     const TXmlNode& layout, bool forceNew) {
  if (!clazz)
    return nullptr;
  if (fStatus == mdiRegular && !forceNew)
    if (TBaseChild* open = FindExistingWindow(*clazz, context)) {
      open->Activate(context);
      return nullptr;
    }
  // Checked even with forceNew, so copying or loading cannot make a second window of a singleton
  // class.
  if (clazz->Singleton)
    if (TBaseChild* single = clazz->Singleton()) {
      single->Activate(context);
      return nullptr;
    }
  TZOLayer* layer = nullptr;
  if (!CanOpenChild(clazz, bool(layout), layer))
    return nullptr;
  check(bool(clazz->Create), "Window class without a constructor");
  std::unique_ptr<TBaseChild> owned = clazz->Create(*this);
  TBaseChild* window = owned.get();
  // The context goes in before the window is placed, because the search for a layout and the
  // numbering ask the window about it.
  if (IRvsDisplay* display = window->DisplayInterface())
    display->SetContext(context);
  auto* frame = static_cast<TZOFrame*>(layer->Append(window));
  // From here the frame owns the window, so the handler below frees the frame alone.
  frame->Adopt(std::move(owned));
  try {
    if (layout) {
      // A copy was saved as lmLastUsed by CopyChild and is read the same way; a layout from a
      // desktop is complete.
      window->LoadLayout(layout, fIsChildCopying ? lmLastUsed : lmComplete);
    } else {
      TFoundLayout found = FindLayoutForNewChild(layer, window);
      if (found.Node)
        window->LoadLayout(found.Node, lmLastUsed);
      else
        ApplyTemplateOrDefault(window);
    }
  } catch (...) {
    // Takes the half-loaded window off its sheet before the caller sees the exception.
    frame->Free();
    throw;
  }
  return window;
}

void TMDIManager::CopyChild() {
  // Clears the flag on every way out, exceptions included; otherwise later loads would read
  // complete layouts as copies.
  struct TCopying {
    bool& flag;
    explicit TCopying(bool& f) : flag(f) { flag = true; }
    ~TCopying() { flag = false; }
    TCopying(const TCopying&) = delete;
    TCopying& operator=(const TCopying&) = delete;
  } copying(fIsChildCopying);
  TBaseChild* source = ActiveChild();
  if (!source)
    return;
  TXmlDocument temp(QStringLiteral("Temp"));
  source->SaveLayout(temp.DocumentElement(), lmLastUsed);
  InterfacePtr<IRvsContext> context;
  if (source->DisplayInterface()) {
    const InterfacePtr<IRvsContext> sourceContext = source->Context();
    TRvsContextAction* action =
        sourceContext ? fHost->FindContextAction(sourceContext->GetCode()) : nullptr;
    if (action) {
      // The copy gets a context of its own with the source's parameters assigned, rather than the
      // source's context. Without a matching action it opens with none.
      context = action->Prepare();
      if (context && context->GetParams() && sourceContext->GetParams())
        context->GetParams()->Assign(*sourceContext->GetParams());
    }
  }
  // forceNew is needed: the search for an open window could find the source and activate it
  // instead of copying.
  TBaseChild* copy = AppendChild(&source->Class(), context, temp.DocumentElement(), true);
  if (!copy)
    return;
  // The saved layout carries the source's place, which the copy should not take over.
  copy->Frame()->ResetLocation();
  copy->Display();
  if (OnAfterChildCopy)
    OnAfterChildCopy(copy);
}

bool TMDIManager::CanMoveChild(TMDILayer* layer) {
  if (layer->Count() < kMaxWindowsPerSheet)
    return true;
  ShowLimit(ConstText(QStringLiteral("WindowMoveError"),
                      QStringLiteral("Window can't be moved to specified sheet")),
            ConstText(QStringLiteral("WindowPerSheetLimit"),
                      QStringLiteral("No more than %d windows per sheet allowed"))
                    .replace(QStringLiteral("%d"), QString::number(kMaxWindowsPerSheet)) +
                u'.');
  return false;
}

bool TMDIManager::MoveToLayer(TMDIFrame* frame, TMDILayer* layer) {
  if (!frame)
    return false;
  TZOBoard* board = ActiveBoard();
  // No target means a new sheet, which the layer editor provides.
  if (!layer)
    layer = AppendLayer(board, -1);
  // "On top" works as a toggle: a window already on sheet 0 goes back to the active sheet.
  if (layer && layer == board->Item(0) && frame->Layer() == layer)
    layer = board->ActiveLayer();
  if (!layer || layer == frame->Layer() || !CanMoveChild(layer))
    return false;
  frame->SetLayer(layer);
  // The window has moved by now; false says that its sheet is not the one in view, so it was not
  // focused.
  if (layer->Index() > 0 && layer != board->ActiveLayer())
    return false;
  static_cast<TZOFrame*>(frame)->SetFocus();
  return true;
}

void TMDIManager::SelectFrame(TMDIFrame* frame) {
  if (!frame)
    return;
  if (TBaseChild* window = FrameChild(frame)) {
    window->Activate({});
    return;
  }
  frame->Display();
  auto* zoFrame = static_cast<TZOFrame*>(frame);
  // A frame without a window of ours has no Activate, so the flash is counted and the focus set
  // here.
  ++zoFrame->Flashes;
  zoFrame->SetFocus();
}

void TMDIManager::FailViews(int64_t viewID) {
  for (size_t i = fFrames.size(); i-- > 0;) {
    // Closing one frame may close others, so the index is tested again: if 5 frames shrink to 2,
    // indexes 3 and 2 are passed over.
    if (i >= fFrames.size())
      continue;
    TBaseChild* window = fFrames[i]->Window();
    if (window && window->GetViewID() == viewID)
      fFrames[i]->Free();
  }
}

void TMDIManager::UpdateChildren() {
  for (size_t i = fFrames.size(); i-- > 0;)
    if (TBaseChild* window = fFrames[i]->Window())
      window->RequestUpdate();
}

// Closes the window opened last, one per call.
void TMDIManager::LowResources() {
  if (!fFrames.empty())
    fFrames.back()->Free();
}

// Numbers windows of the same class, market and context. A lone window has 0; when a second opens,
// they become 1 and 2, and a third gets 3. `same` holds the others, without the child itself.
void TMDIManager::AssignInstanceIndex(TBaseChild* child, bool removing) {
  if (!child->DisplayInterface())
    return;
  const InterfacePtr<IRvsContext> context = child->Context();
  const TRvsMarketType market = child->Market();
  std::vector<TBaseChild*> same;
  for (TZOFrame* frame : fFrames) {
    TBaseChild* window = frame->Window();
    if (!window || window == child || !window->Class().InheritsFrom(child->Class()) ||
        window->Market() != market || !SameContext(window->Context().get(), context.get()))
      continue;
    same.push_back(window);
  }
  if (!removing) {
    if (same.empty()) {
      child->SetInstanceIndex(0);
      return;
    }
    if (same.size() == 1)
      same.front()->SetInstanceIndex(1);
    child->SetInstanceIndex(int(same.size()) + 1);
    return;
  }
  // The last one left needs no number.
  if (same.size() == 1) {
    same.front()->SetInstanceIndex(0);
    return;
  }
  // Closes the gap: when number 2 of 3 goes, number 3 becomes 2.
  for (TBaseChild* window : same)
    if (window->InstanceIndex() > child->InstanceIndex())
      window->SetInstanceIndex(window->InstanceIndex() - 1);
}

// Keeps fFrames in the order of opening in every status, as Clear and LowResources rely on it.
// Numbering and storage follow only in regular status.
void TMDIManager::FrameOpenedOrClosed(const TMDIEvent& event) {
  auto* layer = static_cast<TZOLayer*>(Item(event.Board)->Item(event.Layer));
  auto* frame = static_cast<TZOFrame*>(layer->Item(event.Frame));
  const bool opened = event.Event == mdiFrameOpened;
  if (opened) {
    fFrames.push_back(frame);
  } else {
    // Windows close mostly from the most recently opened on (Clear, LowResources).
    auto at = std::find(fFrames.rbegin(), fFrames.rend(), frame);
    // A reverse iterator's base is one element further on, so the step is needed to erase the
    // frame itself and not its neighbour.
    if (at != fFrames.rend())
      fFrames.erase(std::next(at).base());
    if (fFocused == frame)
      fFocused = nullptr;
  }
  TBaseChild* window = frame->Window();
  if (fStatus != mdiRegular || !window)
    return;
  AssignInstanceIndex(window, !opened);
  const QString name = window->LayoutName();
  const QString code = window->LayoutCode();
  // A window being destroyed is not asked for its layout, and one without a name or code could not
  // be found again.
  if (window->Destroying() || name.isEmpty() || code.isEmpty())
    return;
  // A sheet keeps at most one layout per name and code from here: opening such a window drops it,
  // and closing one adds it only if there is none.
  const TXmlNode stored = FindStored(layer->Storage(), name, code);
  if (opened) {
    if (stored)
      layer->Storage().RemoveChild(stored);
    return;
  }
  if (stored)
    return;
  TXmlNode element = layer->Storage().AppendChild(name);
  window->SaveLayout(element, lmLastUsed);
  // The mark tells LoadWindows to put the element back into storage instead of opening a window.
  element.SetBoolAttribute(QStringLiteral("Closed"), true);
  if (StoreOnFrameClose)
    StoreOnFrameClose(element, window);
}

// ---- Desktop layout ---------------------------------------------------------------------

void TMDIManager::SaveWindows(TMDILayer* layer, TXmlNode target) {
  // Written from the far end of the MRU order; a load opens windows in file order, so MRU(0) is
  // opened last.
  for (int i = layer->Count() - 1; i >= 0; --i) {
    TBaseChild* window = FrameChild(layer->MRU(i));
    if (!window || window->LayoutName().isEmpty())
      continue;
    window->SaveLayout(target.AppendChild(window->LayoutName()), lmComplete);
  }
  // Layouts of closed windows follow the open ones and carry their "Closed" mark with them.
  const TXmlNode storage = static_cast<TZOLayer*>(layer)->Storage();
  for (TXmlNode stored = storage.FirstChild(); stored; stored = stored.NextSibling())
    target.AppendCopy(stored);
}

void TMDIManager::SaveBoard(TZOBoard* board, TXmlNode target) {
  // The market is written only when there are several to tell apart.
  if (SupportedMarketCount() >= 2 && board->Market() != mktAnything)
    XmlWriteMarket(target, board->Market());
  // A hidden board was not turned into windows when loaded, so its kept elements are written back
  // as they came.
  if (!board->Visible()) {
    const TXmlNode kept = board->Layout();
    for (TXmlNode child = kept.FirstChild(); child; child = child.NextSibling())
      target.AppendCopy(child);
    if (kept.HasAttribute(QStringLiteral("Active")))
      target.SetAttribute(QStringLiteral("Active"), kept.Attribute(QStringLiteral("Active")));
    return;
  }
  TXmlNode sheets = target.AppendChild(QStringLiteral("Sheets"));
  sheets.SetBoolAttribute(QStringLiteral("ShowLayerCaptions"), fHost->ShowLayerCaptions());
  for (int i = 1; i < board->Count(); ++i) {
    TMDILayer* layer = board->Item(i);
    TXmlNode sheet = sheets.AppendChild(QStringLiteral("Sheet"));
    sheet.SetAttribute(QStringLiteral("Name"), layer->Caption());
    if (!layer->AutoID())
      sheet.SetAttribute(QStringLiteral("ID"), LayerIDText(layer));
    // Either the picture's file or the icon index is written; on load the file is turned into an
    // index again.
    if (!layer->FileName.isEmpty())
      sheet.SetAttribute(QStringLiteral("FileName"), layer->FileName);
    else
      sheet.SetIntAttribute(QStringLiteral("Icon"), layer->Icon());
    SaveWindows(layer, sheet);
  }
  SaveWindows(board->Item(0), target.AppendChild(QStringLiteral("TopOne")));
  // Counted without the on-top sheet: active sheet 3 is written as 2, and LoadBoard adds the 1
  // back.
  target.SetIntAttribute(QStringLiteral("Active"), board->Active() - 1);
}

void TMDIManager::Save(TXmlNode target) {
  for (int i = 0; i < Count(); ++i)
    SaveBoard(Board(i), target.AppendChild(QStringLiteral("Board")));
  target.SetIntAttribute(QStringLiteral("Board"), Active());
  XmlSaveStrings(target, &fDeletedLayers, QStringLiteral("DeletedLayers"), QStringLiteral("ID"));
}

namespace {

// True when sheets stand directly under the source instead of inside "Board" elements; a source
// with neither counts as this form too.
bool IsSingleBoardForm(const TXmlNode& source) {
  return source.Child(QStringLiteral("Global")) || source.Child(QStringLiteral("Sheets")) ||
         !source.Child(QStringLiteral("Board"));
}

} // namespace

// Estimates the steps for the progress display. The counts are capped at the limits that loading
// keeps to, so an oversized file does not stretch the scale.
int TMDIManager::CountBoard(const TXmlNode& board) const {
  auto capped = [](int n) { return std::min(n, kMaxWindowsPerSheet); };
  int total = capped(board.Child(QStringLiteral("TopOne")).ChildCount()) +
              capped(board.Child(QStringLiteral("Global")).ChildCount());
  int sheets = 0;
  for (const TXmlNode& sheet :
       board.Child(QStringLiteral("Sheets")).Children(QStringLiteral("Sheet"))) {
    if (sheets++ >= kMaxSheetsPerBoard)
      break;
    total += capped(sheet.ChildCount());
  }
  return std::min(total, kMaxOpenWindows);
}

// Works out how much a sheet must shrink to fit the area, separately for each direction; it does
// not enlarge. With an area from 0 to 1000 and windows reaching 2000, X is 0.5. An empty area
// leaves the default factors, which also avoids a factor of 0.
TLoadFit TLoadFit::For(const TRect& area, int right, int bottom) {
  TLoadFit fit;
  fit.Area = area;
  if (area.Width() <= 0 || area.Height() <= 0)
    return fit;
  if (right > area.Right)
    fit.X = double(area.Width()) / double(right - area.Left);
  if (bottom > area.Bottom)
    fit.Y = double(area.Height()) / double(bottom - area.Top);
  return fit;
}

namespace {

// origin + (value - origin) * factor, rounded and kept in the range of int.
int MapCoordinate(int value, int origin, double factor) {
  constexpr double kLow = std::numeric_limits<int>::min();
  constexpr double kHigh = std::numeric_limits<int>::max();
  const double mapped = std::round(origin + (double(value) - origin) * factor);
  // Clamped before the conversion, since turning a double outside the range of int into an int is
  // undefined.
  return int(std::clamp(mapped, kLow, kHigh));
}

} // namespace

// The inverse of FromStored, up to rounding: with an area that starts at 0 and X at 0.5, 300 on
// screen is stored as 600.
TRect TLoadFit::ToStored(const TRect& rect) const {
  return {MapCoordinate(rect.Left, Area.Left, 1 / X), MapCoordinate(rect.Top, Area.Top, 1 / Y),
          MapCoordinate(rect.Right, Area.Left, 1 / X), MapCoordinate(rect.Bottom, Area.Top, 1 / Y)};
}

// Maps edges rather than sizes, so two windows that share an edge still share it after rounding.
TRect TLoadFit::FromStored(const TRect& rect) const {
  return {MapCoordinate(rect.Left, Area.Left, X), MapCoordinate(rect.Top, Area.Top, Y),
          MapCoordinate(rect.Right, Area.Left, X), MapCoordinate(rect.Bottom, Area.Top, Y)};
}

namespace {

// The right and bottom edges that the stored rectangles of a sheet's open, not maximised
// windows reach.
std::pair<int, int> StoredExtent(const TXmlNode& sheet) {
  // In 64 bits: a file's coordinates are anybody's, and their sums must not wrap.
  int64_t right = 0;
  int64_t bottom = 0;
  for (TXmlNode element = sheet.FirstChild(); element; element = element.NextSibling()) {
    // Closed and maximised windows are left out, as neither takes up its stored rectangle on the
    // sheet.
    if (element.BoolAttribute(QStringLiteral("Closed"), false))
      continue;
    const TXmlNode position = element.Child(QStringLiteral("Position"));
    if (!position || position.BoolAttribute(QStringLiteral("maximized"), false))
      continue;
    const int64_t x = position.IntAttribute(QStringLiteral("x"), 0);
    const int64_t y = position.IntAttribute(QStringLiteral("y"), 0);
    // A negative size counts as 0: x 100 with w 300 reaches 400, with w -50 it reaches 100.
    right = std::max(right, x + std::max(0, position.IntAttribute(QStringLiteral("w"), 0)));
    bottom = std::max(bottom, y + std::max(0, position.IntAttribute(QStringLiteral("h"), 0)));
  }
  constexpr int64_t kLimit = std::numeric_limits<int>::max();
  return {int(std::min(right, kLimit)), int(std::min(bottom, kLimit))};
}

} // namespace

void TMDIManager::LoadWindows(TZOLayer* layer, const TXmlNode& source, bool& goOn) {
  IProgressIndicator* progress = fHost->Progress();
  const auto [right, bottom] = StoredExtent(source);
  fLoadFit = TLoadFit::For(layer->Panel() ? layer->Panel()->WorkArea() : TRect(), right, bottom);
  // Puts the default fit back on every way out, so windows opened later are not scaled.
  struct TFitReset {
    TLoadFit& fit;
    ~TFitReset() { fit = TLoadFit(); }
  } fitReset{fLoadFit};
  for (TXmlNode element = source.FirstChild(); element && goOn; element = element.NextSibling()) {
    if (progress)
      progress->Step();
    TBaseChild* window = nullptr;
    try {
      if (element.BoolAttribute(QStringLiteral("Closed"), false)) {
        // Kept as stored, ready for FindLayoutForNewChild when a window of that kind is opened.
        layer->Storage().AppendCopy(element);
        continue;
      }
      const TBaseChildClass* factory = GetChildFactory(element.Name());
      // An element of an unknown kind is passed over and the rest still load.
      if (!factory)
        continue;
      const QString code = element.Attribute(QStringLiteral("Code"));
      InterfacePtr<IRvsContext> context;
      if (!code.isEmpty()) {
        TRvsContextAction* action = fHost->FindContextAction(code);
        // A window whose action is gone or not accessible on this board's market is left out.
        if (!action || !fHost->ActionAccessible(action, ActiveBoard()->Market()))
          continue;
        context = action->Prepare();
      }
      const TBaseChildClass& clazz = GetChildClass(*factory, code);
      // Checked after the context is prepared, since Prepare may give none or the element may have
      // no code.
      if (!context && clazz.Behaviour.Contains(cbContextRequired))
        continue;
      window = AppendChild(&clazz, context, element, true);
      if (window)
        window->Display();
    } catch (const std::bad_alloc&) {
      // Lack of memory ends the whole load through goOn; the other failures below cost just the
      // one window. If AppendChild itself threw, `window` is still null and the frame has already
      // been freed there.
      qWarning().noquote() << "Desktop load stopped: out of memory at" << element.Name();
      if (window && window->Frame())
        window->Frame()->Free();
      goOn = false;
    } catch (const std::exception& error) {
      qWarning().noquote() << "Window not loaded:" << element.Name() << error.what();
      if (window && window->Frame())
        window->Frame()->Free();
    } catch (...) {
      qWarning().noquote() << "Window not loaded:" << element.Name();
      if (window && window->Frame())
        window->Frame()->Free();
    }
  }
}

// Fills one board in the order on-top sheet, ordinary sheets, active sheet. fLoadingLayer must
// name the sheet before its windows load, because AppendChild asks ActiveLayer where to put them.
void TMDIManager::LoadBoard(TZOBoard* board, const TXmlNode& source, TMDILoadMode mode,
                            bool& goOn) {
  board->SetActive(0);
  fLoadingLayer = 0;
  TXmlNode top = source.Child(QStringLiteral("TopOne"));
  // "Global" is read as another name for the on-top sheet.
  if (!top)
    top = source.Child(QStringLiteral("Global"));
  if (top)
    LoadWindows(static_cast<TZOLayer*>(board->Item(0)), top, goOn);
  const QString defaultName = DefaultSheetName();
  // Counted without sheet 0, this is the place of the first sheet to be added: 0 on a board with
  // the on-top sheet alone, 3 when three ordinary sheets exist.
  int defaultActive = board->Count() - 1;
  if (const TXmlNode sheets = source.Child(QStringLiteral("Sheets"))) {
    // The setting belongs to the whole desktop, so sheets merged in by the other modes do not
    // change it.
    if (mode == mdiNormal && sheets.HasAttribute(QStringLiteral("ShowLayerCaptions")))
      fHost->SetShowLayerCaptions(
          sheets.BoolAttribute(QStringLiteral("ShowLayerCaptions"), fHost->ShowLayerCaptions()));
    for (TXmlNode sheet = sheets.Child(QStringLiteral("Sheet")); sheet && goOn;
         sheet = sheet.NextSibling()) {
      if (sheet.Name() != QStringLiteral("Sheet"))
        continue;
      if (!board->CanAdd(false))
        break;
      QString name = sheet.Attribute(QStringLiteral("Name")).trimmed();
      if (name.isEmpty())
        name = defaultName;
      const QString id = sheet.Attribute(QStringLiteral("ID"));
      const QString fileName = sheet.Attribute(QStringLiteral("FileName"));
      const int icon = fileName.isEmpty() ? sheet.IntAttribute(QStringLiteral("Icon"), -1)
                                          : LoadSheetIcon(*fHost, fileName);
      const int existing = board->FindLayerID(id);
      // A sheet that is already on the board becomes the one to show if the source names no active
      // sheet.
      if (existing > 0)
        defaultActive = existing - 1;
      TZOLayer* layer = nullptr;
      // A normal load adds every sheet, the other modes add those with an unknown ID. For a known
      // ID, mdiReplaceExisting empties the sheet and fills it again; otherwise it is skipped.
      if (mode == mdiNormal || existing < 0) {
        layer = static_cast<TZOLayer*>(
            board->Append(MakeUniqueSheetName(board, nullptr, name), icon, id));
        layer->FileName = fileName;
      } else if (mode == mdiReplaceExisting && existing > 0) {
        layer = static_cast<TZOLayer*>(board->Item(existing));
        layer->Clear();
      }
      if (!layer)
        continue;
      if (layer->Panel())
        layer->Panel()->SetVisible(true);
      fLoadingLayer = layer->Index();
      LoadWindows(layer, sheet, goOn);
      if (layer->Panel() && layer->Index() != board->Active())
        layer->Panel()->SetVisible(false);
    }
  }
  // Nothing ordinary was loaded, so the board gets its default sheet.
  if (board->Count() < 2)
    board->Append(defaultName, 0);
  int active = defaultActive;
  // The active sheet may stand in a child element or in an attribute; the element wins.
  if (const TXmlNode child = source.Child(QStringLiteral("Active")))
    active = XmlReadInteger(child, defaultActive);
  else
    active = source.IntAttribute(QStringLiteral("Active"), defaultActive);
  // With a count of 4 the valid values are 0 to 2, since sheet 0 is not counted; others become 0.
  if (active < 0 || active >= board->Count() - 1)
    active = 0;
  board->SetActive(active + 1);
  TMDILayer* now = board->ActiveLayer();
  // When the active sheet is empty, the focus goes to a window on the on-top sheet, if there is
  // one.
  if (now && now->Count() == 0 && board->Item(0)->Count() > 0)
    static_cast<TZOFrame*>(board->Item(0)->Item(0))->SetFocus();
}

// Stores the element in the board's Layout, from which SaveBoard writes it back while the board is
// hidden.
void TMDIManager::KeepHiddenBoard(TZOBoard* board, const TXmlNode& element) {
  // Only the children and "Active" are written back; an element the XML layer cannot hold
  // (a name it cannot write, say) loses what could not be kept, never the rest of the load.
  try {
    for (TXmlNode child = element.FirstChild(); child; child = child.NextSibling())
      board->Layout().AppendCopy(child);
    if (element.HasAttribute(QStringLiteral("Active")))
      board->Layout().SetAttribute(QStringLiteral("Active"),
                                   element.Attribute(QStringLiteral("Active")));
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& error) {
    qWarning().noquote() << "Hidden board not kept whole:" << error.what();
  }
}

void TMDIManager::Load(const TXmlNode& source, TMDILoadMode mode) {
  bool goOn = true;
  // Snapping and keeping inside are off during the load, so that windows land where the layout
  // puts them; both former settings are restored on either way out.
  const bool snapping = Snapping().Switch(false);
  const bool keepInside = Snapping().KeepInside;
  Snapping().KeepInside = false;
  const bool singleForm = IsSingleBoardForm(source);
  int steps = 0;
  if (singleForm && mode == mdiNormal)
    steps = CountBoard(source);
  else
    for (const TXmlNode& board : source.Children(QStringLiteral("Board")))
      steps += CountBoard(board);
  BeginWork(mdiLoading, steps);
  // With no current board, sheets added during the load get no buttons one by one; the
  // ActivateBoard at the end adds them together.
  SetActive(-1);
  try {
    // Read before the sheets, because adding a sheet with an ID takes that ID off this list.
    if (mode == mdiNormal)
      XmlLoadStrings(source, fDeletedLayers, QStringLiteral("DeletedLayers"), QStringLiteral("ID"));
    for (int i = 0; i < Count(); ++i) {
      if (Board(i)->Panel())
        Board(i)->Panel()->SetVisible(false);
      XmlClearNode(Board(i)->Layout());
    }
    if (!singleForm || mode != mdiNormal) {
      for (const TXmlNode& element : source.Children(QStringLiteral("Board"))) {
        if (!goOn)
          break;
        // An element without a market counts as mktAnything, which FindBoard answers with the
        // first board.
        TZOBoard* board = FindBoard(XmlReadMarket(element, mktAnything));
        if (!board)
          continue;
        if (!board->Visible()) {
          KeepHiddenBoard(board, element);
          continue;
        }
        if (board->Panel())
          board->Panel()->SetVisible(true);
        fLoadingBoard = board->Index();
        LoadBoard(board, element, mode, goOn);
        if (board->Panel())
          board->Panel()->SetVisible(false);
      }
    } else {
      // The single form names no board, so it goes to the first visible one, or to board 0 if none
      // is visible.
      TZOBoard* board = Board(0);
      for (int i = 0; i < Count(); ++i)
        if (Board(i)->Visible()) {
          board = Board(i);
          break;
        }
      if (board->Panel())
        board->Panel()->SetVisible(true);
      fLoadingBoard = board->Index();
      LoadBoard(board, source, mode, goOn);
      if (board->Panel())
        board->Panel()->SetVisible(false);
      // The boards that got nothing from the single form still need an ordinary sheet.
      for (int i = 0; i < Count(); ++i)
        if (Board(i)->Count() < 2) {
          Board(i)->Append(DefaultSheetName(), 0);
          Board(i)->SetActive(Board(i)->Count() - 1);
        }
    }
  } catch (...) {
    EndWork();
    Snapping().KeepInside = keepInside;
    Snapping().Switch(snapping);
    ActivateBoard(source.IntAttribute(QStringLiteral("Board"), -1));
    throw;
  }
  // Must come before ActivateBoard, which replaces a hidden or missing board by a visible one only
  // in regular status. The handler above keeps the same order.
  EndWork();
  Snapping().KeepInside = keepInside;
  Snapping().Switch(snapping);
  ActivateBoard(source.IntAttribute(QStringLiteral("Board"), -1));
}
