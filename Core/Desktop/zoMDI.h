#pragma once
// The desktop manager: the terminal's boards (one per supported market), their sheets and
// the windows on them, over the in-window desktop model. Sheet 0 of every board is the
// on-top sheet, user sheets are 1..Count-1. Limits: 100 user sheets a board, 200 windows a
// sheet, 2000 open windows. The manager decides which sheet a window opens on, reuses open
// windows of the same kind and context, numbers same-kind windows, keeps the layout of
// closed windows per sheet and saves and loads the whole desktop as XML.
//
// It reaches the main window only through IMDIManagerHost (actions, icons, the sheet bar,
// the progress indicator, the busy curtain); it includes no widget header.
//
// Ownership: the model owns boards, sheets and frames; a TZOFrame owns its window.

#include "Core/Desktop/zoBaseChildFrame.h"
#include "Platform/Rtl/StringList.h"
#include "Platform/Rtl/Xml.h"
#include "libraries/TarvoControls/Source/MDIModel.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class IProgressIndicator;
class QObject;
class IRvsContext;
class TRvsContextAction;

enum TMDIStatus : uint8_t { mdiRegular, mdiLoading, mdiClosing };
enum TMDILoadMode : uint8_t { mdiNormal, mdiSkipExisting, mdiReplaceExisting };

inline constexpr int kMaxSheetsPerBoard = 101; // the on-top sheet and 100 user sheets
inline constexpr int kMaxWindowsPerSheet = 200;
inline constexpr int kMaxOpenWindows = 2000;

// The sheet buttons of the sheets toolbar.
class IMDISheetBar {
 public:
  virtual ~IMDISheetBar() = default;
  virtual void AddButton(TMDILayer* layer) = 0;
  virtual void RemoveButton(TMDILayer* layer) = 0;
  virtual void PressButton(TMDILayer* layer) = 0;
  // Text, hint, image and width again.
  virtual void RefreshButton(TMDILayer* layer) = 0;
  virtual void RewriteHints() = 0;
};

// What the manager needs of its owner, the main window.
class IMDIManagerHost {
 public:
  virtual ~IMDIManagerHost() = default;
  // The action that opens windows of `code`; null when none.
  virtual TRvsContextAction* FindContextAction(const QString& code) = 0;
  // Whether the user's role grants the action on the market's board.
  virtual bool ActionAccessible(TRvsContextAction* action, TRvsMarketType market) = 0;
  // The sheet buttons; null when there is no toolbar.
  virtual IMDISheetBar* SheetBar() { return nullptr; }
  // The progress indicator of the owner; null when there is none.
  virtual IProgressIndicator* Progress() { return nullptr; }
  // Shows or takes away the busy curtain and the hour-glass.
  virtual void SetBusy(bool busy) { (void)busy; }
  // The template stored for a kind and code; a null node when there is none.
  virtual TXmlNode FindTemplate(const QString& layoutName, const QString& code) {
    (void)layoutName, (void)code;
    return {};
  }
  // The profile option "ShowLayerCaptions".
  virtual bool ShowLayerCaptions() { return true; }
  virtual void SetShowLayerCaptions(bool value) { (void)value; }
  // Sheet icons: how many are offered, and the mapping between list positions and icons.
  virtual int PageImagesCount() { return 0; }
  virtual int IndexToIcon(int index) { return index; }
  virtual int IconToIndex(int icon) { return icon; }
  virtual int GetSheetButtonsStart() { return 0; }
  // The window that stands for the host on the screen (the main window), or null: the
  // desktop's dialogs open over it, and the window layers find there what the host offers
  // them beyond this interface (the sheet images).
  virtual QObject* HostWindow() { return nullptr; }
};

// Adds the image of a sheet's icon file (or "res://" resource) to the host's sheet images
// and gives its index; -1 when it cannot be loaded. The window layers install it.
using TSheetIconLoader = std::function<int(IMDIManagerHost& host, const QString& fileName)>;
void SetSheetIconLoader(TSheetIconLoader loader);
// The installed loader's index for the file; -1 (and a log line) when there is no loader,
// it fails or it throws.
int LoadSheetIcon(IMDIManagerHost& host, const QString& fileName);

// Asks the user for a new sheet on `board` at `index` (-1: at the end); null when the user
// cancels. The window layers install the sheet edit dialog.
using TLayerEditor = std::function<TMDILayer*(TMDIManager& manager, TMDIBoard* board, int index)>;
void SetLayerEditor(TLayerEditor editor);

// The keyed desktop texts: section "SheetConsts".
QString TranslateMDIConst(const QString& key, const QString& defaultText);
// Drops a leading instance number: after leading spaces, "*", "[" and "{", a run of digits
// followed by " - " is removed ("*3 - Trades" gives "*Trades").
void StripInstancePrefix(QString& caption);
// Every run of spaces and no-break spaces as one space; nothing trimmed.
QString NormalizeSheetName(const QString& name);
bool IsSheetNameUnique(const TMDIBoard* board, const TMDILayer* except, const QString& name);
QString MakeUniqueSheetName(const TMDIBoard* board, const TMDILayer* except, const QString& base);
QString SheetNameExistsText();
// The caption of sheets made without a name: "DefaultSheetName" of section "Consts".
QString DefaultSheetName();

class TZOBoard : public TMDIBoard {
 public:
  TZOBoard();
  ~TZOBoard() override;

  void CreateEmpty(std::unique_ptr<IMDIPanel> panel) override;
  // Fewer than 101 sheets; with `showWarning` the limit is told when reached.
  bool CanAdd(bool showWarning) override;
  void Clear() override;
  // Appends a default sheet and makes the last sheet active.
  void Empty();
  bool Visible() const;

  TRvsMarketType Market() const { return fMarket; }
  void SetMarket(TRvsMarketType market) { fMarket = market; }
  // The stored board element kept for a board hidden while loading.
  TXmlNode Layout() const { return fLayout.DocumentElement(); }
  std::function<void(TRvsMarketType market, bool& visible)> OnGetVisible;

 private:
  TRvsMarketType fMarket = mktAnything;
  TXmlDocument fLayout;
};

class TZOLayer : public TMDILayer {
 public:
  TZOLayer();
  ~TZOLayer() override;
  // Frees every window (from the last) and empties the closed-window storage.
  void Clear() override;
  // The layouts of the sheet's closed windows, one element per kind, marked "Closed".
  TXmlNode Storage() const { return fStorage.DocumentElement(); }

 private:
  TXmlDocument fStorage;
};

// The frame of one window. Without a view it keeps the window's state and header itself.
class TZOFrame : public TMDIFrame {
 public:
  TZOFrame();
  ~TZOFrame() override;

  TBaseChild* Window() const { return fWindow.get(); }
  void Adopt(std::unique_ptr<TBaseChild> window);
  TMDIManager* Manager() const;

  // Makes the frame's board and user sheet active (outside loading and closing) and the
  // frame the focused one.
  void SetFocus();
  // The focus went into the window on the screen: it is the focused frame, the one the
  // commands act on, as if SetFocus had chosen it.
  void ViewFocused() override;

  TWindowState Status() const { return fStatus; }
  void SetStatus(TWindowState status);
  // The rectangle of the normal state, also while minimised or maximised: the view's
  // when it gives one, else the bounds (without a view the state moves nothing).
  TRect NormalRect() const;
  std::function<TRect()> ViewNormalRect;
  // Moves the keyboard focus into the window's controls; the window layer sets it.
  std::function<void()> FocusControls;
  bool HeaderVisible = true;
  THeaderPosition HeaderPosition = hpTop;
  bool HeaderTiny = false;
  // Times the caption was flashed.
  int Flashes = 0;

 private:
  std::unique_ptr<TBaseChild> fWindow;
  TMDIManager* fFocusedBy = nullptr;
  TWindowState fStatus = wsNormal;
};

// The window hosted by a frame; null for none.
TBaseChild* FrameChild(const TMDIFrame* frame);

// How a sheet's stored window rectangles map onto the sheet while a desktop loads: a desktop
// saved on a larger display shrinks by one factor per axis to the sheet's work area, so that
// every window keeps its place relative to the others (windows that did not overlap still do
// not) instead of being placed anew. Factors are 1 when the stored windows fit.
struct TLoadFit {
  TRect Area;
  double X = 1;
  double Y = 1;

  // The factors for windows whose stored rectangles reach `right` and `bottom` (exclusive).
  static TLoadFit For(const TRect& area, int right, int bottom);
  bool Scales() const { return X != 1 || Y != 1; }
  // A rectangle of the sheet in stored units, and a stored one on the sheet.
  TRect ToStored(const TRect& rect) const;
  TRect FromStored(const TRect& rect) const;
};

class TMDIManager : public TMDISystem {
 public:
  // One board per market of SupportedMarkets() (mktAnything when it is empty), each on a
  // panel made by `panels` (null: panel-less boards).
  explicit TMDIManager(IMDIManagerHost* host,
                       const std::function<std::unique_ptr<IMDIPanel>()>& panels = {});
  ~TMDIManager() override;

  TMDIStatus Status() const { return fStatus; }
  IMDIManagerHost& Host() const { return *fHost; }
  // Every opened window's frame, in opening order.
  const std::vector<TZOFrame*>& Frames() const { return fFrames; }
  int CurrentBoard() const { return fCurrentBoard; }
  const TStringList& DeletedLayers() const { return fDeletedLayers; }
  bool IsLayerDeleted(const QString& id) const;

  TZOBoard* ActiveBoard() const;
  TZOLayer* ActiveLayer() const;
  TZOFrame* ActiveFrame() const;
  TBaseChild* ActiveChild() const;
  TZOBoard* Board(int index) const { return static_cast<TZOBoard*>(Item(index)); }
  // The active board's colour; setting it colours every board.
  TAlphaColor Color() const;
  void SetColor(TAlphaColor color);
  TZOBoard* FindBoard(TRvsMarketType market) const;
  // The frame hosting the child on any board; null when none does.
  TZOFrame* FindFrame(const IMDIChild* child) const;

  void ActivateBoard(int index);
  void SwitchToMarket(TRvsMarketType market);
  void Clear();
  void Empty();
  TMDILayer* AppendLayer(TMDIBoard* board, int index);
  void DeleteLayer(TMDILayer* target);
  void UpdateLayers();

  void BeginWork(TMDIStatus status, int steps);
  void EndWork();

  // ---- Windows
  bool CanOpenChild(const TBaseChildClass* clazz, bool onActiveLayer, TZOLayer*& layer);
  TBaseChild* AppendChild(const TBaseChildClass* clazz, const InterfacePtr<IRvsContext>& context,
                          const TXmlNode& layout, bool forceNew);
  void CopyChild();
  bool MoveToLayer(TMDIFrame* frame, TMDILayer* layer);
  bool CanMoveChild(TMDILayer* layer);
  void SelectFrame(TMDIFrame* frame);
  void FailViews(int64_t viewID);
  void UpdateChildren();
  void LowResources();
  void AssignInstanceIndex(TBaseChild* child, bool removing);

  // ---- Desktop layout
  void Save(TXmlNode target);
  void Load(const TXmlNode& source, TMDILoadMode mode);
  // The mapping of the sheet whose windows are being loaded (identity outside a load).
  const TLoadFit& LoadFit() const { return fLoadFit; }

  std::function<void(TRvsMarketType market, bool& visible)> OnGetBoardVisible;
  std::function<void(TXmlNode storage, TBaseChild* window)> StoreOnFrameClose;
  std::function<void(TBaseChild* window)> OnAfterChildCopy;

 protected:
  void DoNotify(const TMDIEvent& event) override;

 private:
  friend class TZOFrame;
  struct TFoundLayout;

  bool CheckSheetWindowLimit(TMDILayer* layer, bool showWarning);
  TBaseChild* FindExistingWindow(const TBaseChildClass& clazz,
                                 const InterfacePtr<IRvsContext>& context) const;
  TFoundLayout FindLayoutForNewChild(TMDILayer* layer, TBaseChild* child);
  void ApplyTemplateOrDefault(TBaseChild* child);
  void FrameOpenedOrClosed(const TMDIEvent& event);
  void ShowLimit(const QString& text, const QString& explanation);

  void SaveBoard(TZOBoard* board, TXmlNode target);
  void SaveWindows(TMDILayer* layer, TXmlNode target);
  void LoadBoard(TZOBoard* board, const TXmlNode& source, TMDILoadMode mode, bool& goOn);
  void LoadWindows(TZOLayer* layer, const TXmlNode& source, bool& goOn);
  void KeepHiddenBoard(TZOBoard* board, const TXmlNode& element);
  int CountBoard(const TXmlNode& board) const;

  IMDIManagerHost* fHost;
  TMDIStatus fStatus = mdiRegular;
  std::vector<TZOFrame*> fFrames;
  bool fBusy = false;
  bool fShowingProgress = false;
  bool fIsChildCopying = false;
  TStringList fDeletedLayers;
  int fCurrentBoard = -1;
  int fLoadingBoard = 0;
  int fLoadingLayer = 0;
  TLoadFit fLoadFit;
  TZOFrame* fFocused = nullptr;
};
