#pragma once
// TfrSecInfo: a one-line strip showing one chosen item of information about a security: a
// price with its change (the price list) or the book's totals of both sides (the depth list).
// The items are defined once per process by the shared information manager, from the
// columns the market's securities table has; every strip paints its item from its security
// row. A double click steps to the next item; the strip's menu picks one or hides the strip.
// GUI thread only.

#include "Core/Browse/zoBaseBrowseInfoFrame.h"
#include "Platform/Rtl/Canvas.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QFontMetrics;
class QMenu;
class QPainter;
class TfrSecInfo;

enum TSecInfoType : uint8_t { sitPrice, sitDepth };

// One item of a list. The columns are named, not held: the manager outlives the tables it
// was built from (a reconnect makes new ones), so a strip reads them from its own row's table.
struct TSecInfoItem {
  QString Caption; // menu and list text
  QString Text;    // the label painted in the strip
  QString ValueColumn;
  QString SecondColumn;
  bool InPieces = false; // values are multiplied by the lot size
};

// The items of one list and their menu: one entry per item (tagged with its index), a
// separator and "Hide" (tag -1).
class TInfo {
 public:
  TInfo();
  ~TInfo();
  TInfo(const TInfo&) = delete;
  TInfo& operator=(const TInfo&) = delete;

  void Add(const QString& caption, const QString& text, const QString& valueColumn,
           const QString& secondColumn, bool inPieces);
  int Count() const { return int(fItems.size()); }
  const TSecInfoItem& GetColumns(int index) const { return fItems.at(size_t(index)); }
  QMenu* Popup() const { return fMenu.get(); }
  void PopulateMenu();
  // Opens the menu for `owner` at the global position `at`, its item checked; a choice goes
  // to that strip.
  void PopupFor(TfrSecInfo* owner, const QPoint& at);

 private:
  std::vector<TSecInfoItem> fItems;
  std::unique_ptr<QMenu> fMenu;
  QPointer<TfrSecInfo> fOwner;
};

class IInfoManager {
 public:
  virtual ~IInfoManager() = default;
  virtual int Count(TSecInfoType type) const = 0;
  virtual const TSecInfoItem& Item(TSecInfoType type, int index) const = 0;
  virtual TInfo& Popup(TSecInfoType type) = 0;
};

// The two lists, built from the first securities table it is given; later tables change
// nothing while the manager lives.
class TInfoManager : public IInfoManager {
 public:
  TInfoManager() = default;
  // Fills the lists from the columns `securities` has; only the first call with a table acts.
  void Build(const TRvsTable* securities);
  bool Built() const { return fBuilt; }
  int Count(TSecInfoType type) const override { return List(type).Count(); }
  const TSecInfoItem& Item(TSecInfoType type, int index) const override {
    return List(type).GetColumns(index);
  }
  TInfo& Popup(TSecInfoType type) override { return type == sitPrice ? fPrice : fDepth; }

  // The process's manager, made on the first call and released with its last holder.
  static std::shared_ptr<TInfoManager> Shared();

 private:
  const TInfo& List(TSecInfoType type) const { return type == sitPrice ? fPrice : fDepth; }
  TInfo fPrice;
  TInfo fDepth;
  bool fBuilt = false;
};

// What a strip draws for its item in a given width, decided apart from the painting.
struct TSecInfoPicture {
  // Too narrow: 15 asterisks from the left and nothing else.
  bool Asterisks = false;
  // The whole text drawn from StartX, or, in a split price item, the label right-aligned
  // up to StartX + LabelWidth and the value from there in ValueColor.
  QString Text;
  QString Label;
  QString Value;
  bool Split = false;
  int StartX = 0;
  int LabelWidth = 0;
  TArgbColor ValueColor = 0xFF000000;
  // The arrow left of the value: image 1 rose, 0 fell, -1 none.
  int Arrow = -1;
  int ArrowX = 0;
  // The x of each vertical line between the depth values.
  std::vector<int> Lines;
};

class TfrSecInfo : public TfrBaseBrowseInfo {
  Q_OBJECT

 public:
  static constexpr int kHeight = 16;
  static constexpr TArgbColor kPriceBack = 0xFFFFFFFF;
  static constexpr TArgbColor kDepthBack = 0xFFF5F5F5;
  static constexpr TArgbColor kTextColor = 0xFF000000;
  static constexpr TArgbColor kRiseColor = 0xFF006600;
  static constexpr TArgbColor kFallColor = 0xFFDF0029;

  explicit TfrSecInfo(QWidget* parent = nullptr);
  ~TfrSecInfo() override;

  TSecInfoType InfoType() const { return fInfoType; }
  void SetInfoType(TSecInfoType value);
  int InfoIndex() const { return fInfoIndex; }
  void SetInfoIndex(int value);
  // The strip's list has an item.
  bool Active();
  // "Price" or "Depth".
  QString InfoTypeStr() const;
  QStringList GetInfoItems();
  // Shown, or on an item past the first.
  bool DefaultsModified() const;
  // The first item, hidden.
  void ResetDefaults();
  // The item's hint, the lot size and a repaint follow every change of the security, the
  // visibility, the list or the item.
  void UpdateSubscription() override;
  void SecurityChanged(TRvsTable* table, const TNotification& event) override;

  // The area painted; its double click steps, its context menu chooses.
  QWidget* PaintBox() const { return fPaintBox; }
  // What the strip draws in `width` pixels measured with `metrics`; no item or no security:
  // an empty picture.
  TSecInfoPicture Compose(const QFontMetrics& metrics, int width);
  // A choice of the strip's menu: -1 hides the strip, another tag shows that item.
  void MenuItemClick(int tag);
  // Steps to the next item; past the last one, the first.
  void PaintBoxDblClick();
  void PaintBoxPaint(QPainter& painter);
  void PopupMenu(const QPoint& at);

 private:
  TInfoManager& Manager();
  TSecInfoPicture ComposePrice(const QFontMetrics& metrics, int width, const TSecInfoItem& item);
  TSecInfoPicture ComposeDepth(const QFontMetrics& metrics, int width, const TSecInfoItem& item);
  // The security row's cell of `name` as its column formats it; times the lot size when
  // `inPieces`. Empty for a missing column or a null cell.
  QString Formatted(const QString& name, bool inPieces) const;

  TSecInfoType fInfoType = sitPrice;
  int fInfoIndex = 0;
  bool fInfoIndexChanged = true;
  std::shared_ptr<TInfoManager> fManager;
  TFixed fLotSize;
  QWidget* fPaintBox = nullptr;
  InterfacePtr<IImageList> fArrows;
};
