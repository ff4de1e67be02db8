#pragma once
// TdlgOrderInfo: the details of one order or negotiated deal, read-only, for one showing. The
// record comes as parameters named like its fields; names are looked up in the reference
// tables and codes in the interface model's enumerations. GUI thread only.

#include "Base/zoBaseDialog.h"

#include <cstdint>

class IInfoDialogsPort;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TRvsParams;

class TdlgOrderInfo : public TdlgBase {
  Q_OBJECT
  Q_PROPERTY(QString Negdeal READ Negdeal WRITE SetNegdeal)

 public:
  // The form is made and translated; `port` (not owned) outlives the dialog.
  explicit TdlgOrderInfo(IInfoDialogsPort& port, QWidget* popupParent = nullptr);

  // Fills every row from the record and shows the dialog modally.
  void Show(const TRvsParams& params);
  // Fills every row from the record.
  void Fill(const TRvsParams& params);

  // The caption of a negotiated deal.
  const QString& Negdeal() const { return fNegdeal; }
  void SetNegdeal(const QString& value) { fNegdeal = value; }

  QFrame* BuySellPanel = nullptr;
  QGroupBox* BuySell = nullptr;
  QLabel *Number = nullptr, *Entered = nullptr, *UserID = nullptr, *FirmID = nullptr;
  QLabel *SecBoard = nullptr, *SecCode = nullptr, *Account = nullptr, *CpFirm = nullptr;
  QLabel *Price = nullptr, *Value = nullptr, *Quantity = nullptr, *Balance = nullptr;
  QLabel *MktLimit = nullptr, *ImmCancel = nullptr, *Split = nullptr, *EntryType = nullptr;
  QLabel *BrokerRef = nullptr, *MatchRef = nullptr;
  QLineEdit *edNumber = nullptr, *edEntered = nullptr, *edUserID = nullptr, *edFirmID = nullptr;
  QLineEdit *edSecBoard = nullptr, *edSecCode = nullptr, *edAccount = nullptr, *edCpFirm = nullptr;
  QLineEdit *edPrice = nullptr, *edValue = nullptr, *edQuantity = nullptr, *edHidden = nullptr,
            *edBalance = nullptr;
  QLineEdit *edMktLimit = nullptr, *edImmCancel = nullptr, *edSplit = nullptr,
            *edEntryType = nullptr;
  QLineEdit *edBrokerRef = nullptr, *edMatchRef = nullptr;
  QPushButton* Close = nullptr;

  // The panel's fill colour when the direction has no configured colour (opaque light grey).
  static constexpr uint32_t kDefaultColor = 0xFFF5F5F5;

 private:
  // "name (code)" of the row of `table` keyed by `keyColumn` = `code`, else the code alone.
  QString NamedCode(const QString& table, const QString& keyColumn, const QString& nameColumn,
                    const QString& code) const;
  void SetDirectionColor(uint32_t argb);

  IInfoDialogsPort& fPort;
  QString fNegdeal;
};
