#pragma once
// TfrTurboOrder: the quick order panel at the top of the currency order book: the order
// quantity, the Sell and Buy buttons that show what an order of that volume would pay, the
// spread between them, the lot-size line, and the turbo mode that sends a click's order at
// once. The rules are TTurboOrderModel's; this is its window. GUI thread only.

#include "Base/zoBaseFrame.h"
#include "Core/MainForm/zoShadows.h"
#include "Currency/fqTurboOrder.h"

#include <QAbstractButton>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QMenu;
class QToolButton;
class TCustomCaptionPanel;
class TfrTurboOrder;
class TRvsParams;
class TTarvoColorsCollection;

// A side's owner-drawn button: its caption in the upper half, its price in the lower half
// facing the spread, the digits after the decimal separator bold and 2 points larger.
class TTurboSideButton : public QAbstractButton {
 public:
  TTurboSideButton(TfrTurboOrder& panel, TLeftRight side, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  TfrTurboOrder& fPanel;
  TLeftRight fSide;
  bool fHot = false;
};

class TfrTurboOrder : public TfrBase {
  Q_OBJECT
  // The texts the language pack's section "TurboOrder" translates by these names.
  Q_PROPERTY(QString NoDefaultAccount MEMBER NoDefaultAccount)
  Q_PROPERTY(QString TurboModeWarning MEMBER TurboModeWarning)
  Q_PROPERTY(QString TurboModeHint MEMBER TurboModeHint)
  Q_PROPERTY(QString WaPriceHint MEMBER WaPriceHint)
  Q_PROPERTY(QString QuantityHint MEMBER QuantityHint)
  Q_PROPERTY(QString LimitPriceHint MEMBER LimitPriceHint)
  Q_PROPERTY(QString SwapSell MEMBER SwapSell)
  Q_PROPERTY(QString SwapBuy MEMBER SwapBuy)

 public:
  // The frame's design height.
  static constexpr int kDesignHeight = 83;
  static constexpr int kTurboImage = 210;
  static constexpr int kLockedImage = 209;
  static constexpr uint32_t kShadowColor = 0xFF87CEEB;
  static constexpr uint8_t kShadowOpacity = 128;

  // `book`: the order-book window the panel sits in (its grid, caption panel and shadow).
  // A null port takes the running terminal's.
  TfrTurboOrder(QWidget* book, std::unique_ptr<ITurboOrderPort> port = nullptr,
                QWidget* parent = nullptr);
  ~TfrTurboOrder() override;

  TTurboOrderModel& Model() { return fModel; }
  const TTurboOrderModel& Model() const { return fModel; }

  void SetSecurity(TRvsRecord* security);
  // The window's parameters (their SECBOARD tells an over-the-counter book); read at each
  // click.
  std::function<const TRvsParams*()> ContextParams;
  // The window's colour styles ("SellOrders", "BuyOrders"); may answer null.
  std::function<const TTarvoColorsCollection*()> Colors;
  void UpdateQuotes(const std::vector<TQuoteItem>& items);
  // The thousand separators of the quantity edit follow the profile.
  void SettingsChanged();
  // The buttons take 9 x and 5 x the font's size, the spread box 13/2 x by 7/4 x plus
  // (size - 1) / 8; the panel's height follows.
  void SetButtonFont(const QFont& font);
  const QFont& ButtonFont() const { return fButtonFont; }
  void SetTurboMode(bool value) { fModel.SetTurboMode(value); }
  void SetTurboLocked(bool value) { fModel.SetTurboLocked(value); }
  // Translated once (the first showing or the window's own translation): the captions and
  // the lot-size template are then taken from the translated controls.
  void Localize() override;
  // The panel's own colour (the window's "TurboMode" style, white without one).
  void SetPanelColor(uint32_t color);
  uint32_t PanelColor() const { return fPanelColor; }
  // The shadow laid over the book while locked; null otherwise.
  TShadowPanel* Shadow() const { return fShadow; }
  // The caption panel of the book's frame on the screen; null while it has none.
  TCustomCaptionPanel* CaptionPanel() const;
  // The lot-size line as shown in full.
  const QString& LotSizeCaption() const { return fLotSizeCaption; }

  // The side's colours: the style's back colour with its saturation doubled (0xFFF5F5F5
  // without one) and its fore colour (black without one).
  std::pair<uint32_t, uint32_t> SideColors(TLeftRight side) const;
  // The price text of a side's button: thousand separators, the security's decimals.
  QString PriceText(const TFixed& price) const;

  QLabel* OrderValue = nullptr;
  // The quantity edit (fqTurboQuantityEdit).
  QWidget* neOrderValue = nullptr;
  QToolButton* QuickButtons = nullptr;
  QMenu* QuickMenu = nullptr;
  QCheckBox* cbTurboMode = nullptr;
  QCheckBox* VwapMode = nullptr;
  TTurboSideButton* SellButton = nullptr;
  TTurboSideButton* BuyButton = nullptr;
  QLabel* Spread = nullptr;
  QLabel* LotSize = nullptr;

  // The translated texts of the panel.
  QString NoDefaultAccount;
  QString TurboModeWarning;
  QString TurboModeHint;
  QString WaPriceHint;
  QString QuantityHint;
  QString LimitPriceHint;
  QString SwapSell;
  QString SwapBuy;
  // The buttons' spot captions, as translated.
  QString SellCaption;
  QString BuyCaption;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  friend class TTurboSideButton;
  void BuySellButtonClick(TLeftRight side);
  void QuantityChanged();
  // The buttons' captions for the security's instrument.
  void ApplyCaptions();
  void Refresh();
  void UpdateLotSizeCaption();
  void QuickMenuPopup();
  void QuickMenuClick(int64_t lots);
  void TurboModeChanged(bool on);
  void TurboLockedChanged(bool locked);
  void UpdateCursors();
  // A window too low for the panel grows to hold it (a minimised one is left as it is).
  void AdjustWindowHeight();
  void Layout();

  QPointer<QWidget> fBook;
  std::unique_ptr<ITurboOrderPort> fPort;
  TTurboOrderModel fModel;
  QFont fButtonFont;
  uint32_t fPanelColor = 0xFFFFFFFF;
  QString fLotSizePrompt;
  QString fLotSizeCaption;
  QPointer<TShadowPanel> fShadow;
  QTimer fTurboTimer;
  // The caption panel's glyph and events while turbo mode holds them.
  int fSavedImageIndex = -1;
  std::function<void(TCustomCaptionPanel&)> fSavedOnIconClick;
  bool fChanging = false;
  bool fTranslated = false;
};
