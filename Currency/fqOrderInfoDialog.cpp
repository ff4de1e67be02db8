/*
 * Shows one order or negotiated deal in a read-only modal form. The constructor builds all rows
 * once, and Fill then copies a parameter list into them, resolving codes to names through the
 * port's store and its enumerations. Which parameters are present decides how the record is
 * treated, since orders and deals carry different fields. Fill changes the window title and
 * disables rows without restoring them, so an instance is meant for one record.
 */
#include "Currency/fqOrderInfoDialog.h"

#include "Currency/fqInfoDialogsPort.h"
#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Format.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit* ReadOnlyEdit(const char* name, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setReadOnly(true);
  return edit;
}

// The buddy ties a caption to its edit, and SetRowEnabled later uses that link to find the edit. A
// null buddy makes a caption that stands alone.
QLabel* Caption(const char* name, const char* text, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setObjectName(QString::fromLatin1(name));
  if (buddy)
    label->setBuddy(buddy);
  return label;
}

// A parameter the list holds; an absent one reads as empty.
bool Present(const TRvsParams& params, const QString& name) {
  return params.Find(name) != nullptr;
}

// A time of day (a date value without its day) shows as a time; other values in their
// standard text form.
QString Text(const TRvsParams& params, const QString& name) {
  if (!Present(params, name))
    return {};
  const Variant value = params.Get(name);
  if (value.VarType() == varDate) {
    const TDateTime stamp = value.AsDateTime();
    // The whole part of the value counts days and the fraction is the time of day. A value of 0.5
    // lies in the range from 0 up to but not including 1 and shows as noon, while 45000.5 has a
    // day and falls through to the standard text.
    if (stamp.Value >= 0 && stamp.Value < 1)
      return TimeToStr(stamp);
  }
  return VarToStr(value).trimmed();
}

// Reaches the edit through the label's buddy, so it switches a whole row only for captions made
// with one. For Quantity and Balance it would change the caption alone.
void SetRowEnabled(QLabel* label, bool enabled) {
  label->setEnabled(enabled);
  if (QWidget* buddy = label->buddy())
    buddy->setEnabled(enabled);
}

} // namespace

TdlgOrderInfo::TdlgOrderInfo(IInfoDialogsPort& port, QWidget* popupParent)
    : TdlgBase(popupParent), fPort(port), fNegdeal(QStringLiteral("Negotiated Deal")) {
  setObjectName(QStringLiteral("dlgOrderInfo"));
  setWindowTitle(QStringLiteral("Order Information"));
  auto* layout = new QVBoxLayout(this);
  BuySellPanel = new QFrame(this);
  BuySellPanel->setObjectName(QStringLiteral("BuySellPanel"));
  BuySellPanel->setFrameShape(QFrame::NoFrame);
  // Without this the panel would not paint its own background, and the colour set by
  // SetDirectionColor would not show.
  BuySellPanel->setAutoFillBackground(true);
  auto* panelLayout = new QVBoxLayout(BuySellPanel);
  BuySell = new QGroupBox(QStringLiteral("BuySell"), BuySellPanel);
  BuySell->setObjectName(QStringLiteral("BuySell"));
  panelLayout->addWidget(BuySell);
  auto* grid = new QGridLayout(BuySell);
  QWidget* g = BuySell;
  int row = 0;
  // The lambda captures g, row and grid by reference and fills the member pointers passed to it.
  // Changing those three variables therefore redirects later calls to another parent and layout.
  const auto addRow = [&](QLabel*& label, const char* name, const char* text, QLineEdit*& edit,
                          const char* editName) {
    // The edit is made before its caption because the caption needs it as its buddy.
    edit = ReadOnlyEdit(editName, g);
    label = Caption(name, text, edit, g);
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1, 1, 2);
    ++row;
  };
  addRow(Number, "Number", "Number:", edNumber, "edNumber");
  addRow(Entered, "Entered", "Enter time:", edEntered, "edEntered");
  addRow(UserID, "UserID", "User:", edUserID, "edUserID");
  addRow(FirmID, "FirmID", "Firm:", edFirmID, "edFirmID");
  addRow(SecBoard, "SecBoard", "Board:", edSecBoard, "edSecBoard");
  addRow(SecCode, "SecCode", "Security:", edSecCode, "edSecCode");
  addRow(Account, "Account", "Account:", edAccount, "edAccount");
  addRow(CpFirm, "CpFirm", "CpFirm:", edCpFirm, "edCpFirm");
  addRow(Price, "Price", "Price:", edPrice, "edPrice");
  addRow(Value, "Value", "Value:", edValue, "edValue");
  // Quantity and hidden quantity share a row; its caption and the balance's name no edit.
  edQuantity = ReadOnlyEdit("edQuantity", g);
  edHidden = ReadOnlyEdit("edHidden", g);
  Quantity = Caption("Quantity", "Quantity / Hidden:", nullptr, g);
  grid->addWidget(Quantity, row, 0);
  grid->addWidget(edQuantity, row, 1);
  // This row uses columns 1 and 2 separately, where the other edits span both. That is why both
  // columns get a minimum width below.
  grid->addWidget(edHidden, row, 2);
  ++row;
  edBalance = ReadOnlyEdit("edBalance", g);
  Balance = Caption("Balance", "Balance:", nullptr, g);
  grid->addWidget(Balance, row, 0);
  grid->addWidget(edBalance, row, 1, 1, 2);
  ++row;
  addRow(MktLimit, "MktLimit", "Type:", edMktLimit, "edMktLimit");
  addRow(ImmCancel, "ImmCancel", "Balance mode:", edImmCancel, "edImmCancel");
  addRow(Split, "Split", "Price mode:", edSplit, "edSplit");
  addRow(EntryType, "EntryType", "Entry type:", edEntryType, "edEntryType");
  grid->setColumnMinimumWidth(1, 120);
  grid->setColumnMinimumWidth(2, 120);
  layout->addWidget(BuySellPanel);
  auto* below = new QGridLayout;
  // From here addRow works on the second grid: the parent becomes the dialog, the row count starts
  // again at 0, and grid points to the layout below the coloured panel.
  g = this;
  row = 0;
  grid = below;
  addRow(BrokerRef, "BrokerRef", "Comments:", edBrokerRef, "edBrokerRef");
  addRow(MatchRef, "MatchRef", "Match ref.:", edMatchRef, "edMatchRef");
  below->setContentsMargins(9, 0, 9, 0);
  layout->addLayout(below);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  Close = new QPushButton(QStringLiteral("Close"), this);
  Close->setObjectName(QStringLiteral("Close"));
  Close->setDefault(true);
  connect(Close, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
  buttons->addWidget(Close);
  layout->addLayout(buttons);
  // Comes last, when all captions and titles exist.
  Localize();
}

void TdlgOrderInfo::Show(const TRvsParams& params) {
  // The rows are filled before the modal call, which does not return until the dialog is closed.
  Fill(params);
  ShowModal();
}

QString TdlgOrderInfo::NamedCode(const QString& table, const QString& keyColumn,
                                 const QString& nameColumn, const QString& code) const {
  // With code "F01" and a row named "First Firm" the result is "First Firm (F01)". Without a
  // matching row the user still sees "F01".
  TRvsRecord* row = InfoLookupRow(fPort.Store(), table, keyColumn, code);
  return row ? Format(QStringLiteral("%s (%s)"), InfoCellText(row, nameColumn), code) : code;
}

void TdlgOrderInfo::Fill(const TRvsParams& params) {
  // Presence of the parameter decides, not its value. A list holding ORDERNO shows that number
  // even when DEALNO is there too.
  const bool order = Present(params, QStringLiteral("ORDERNO"));
  edNumber->setText(Text(params, order ? QStringLiteral("ORDERNO") : QStringLiteral("DEALNO")));
  // The time is chosen by its own parameter, independently of which number was shown.
  edEntered->setText(Present(params, QStringLiteral("ORDERTIME"))
                         ? Text(params, QStringLiteral("ORDERTIME"))
                         : Text(params, QStringLiteral("DEALTIME")));
  edUserID->setText(NamedCode(QStringLiteral("USERS"), QStringLiteral("USERID"),
                              QStringLiteral("USERNAME"), Text(params, QStringLiteral("USERID"))));
  edFirmID->setText(NamedCode(QStringLiteral("FIRMS"), QStringLiteral("FIRMID"),
                              QStringLiteral("FIRMNAME"), Text(params, QStringLiteral("FIRMID"))));
  const QString board = Text(params, QStringLiteral("SECBOARD"));
  const QString code = Text(params, QStringLiteral("SECCODE"));
  edSecBoard->setText(NamedCode(QStringLiteral("BOARDS"), QStringLiteral("BOARDID"),
                                QStringLiteral("BOARDNAME"), board));
  // A security is identified by board and code together, so both are read before the lookup. The
  // bare code is shown when no row matches.
  TRvsRecord* security = InfoSecurityRow(fPort.Store(), board, code);
  edSecCode->setText(security ? InfoCellText(security, QStringLiteral("SHORTNAME")) : code);
  edAccount->setText(Text(params, QStringLiteral("ACCOUNT")));

  const QString cpFirm = Text(params, QStringLiteral("CPFIRMID"));
  TRvsRecord* counterparty =
      InfoLookupRow(fPort.Store(), QStringLiteral("FIRMS"), QStringLiteral("FIRMID"), cpFirm);
  // The record counts as a negotiated deal when its CPFIRMID has a row in FIRMS. An absent or
  // unknown code leaves the edit blank and the row disabled.
  if (counterparty) {
    setWindowTitle(fNegdeal);
    edCpFirm->setText(Format(QStringLiteral("%s (%s)"),
                             InfoCellText(counterparty, QStringLiteral("FIRMNAME")), cpFirm));
  } else {
    SetRowEnabled(CpFirm, false);
  }

  // Swaps take the wording of the direction from an enumeration of their own. An unknown security
  // is treated as not a swap.
  const bool swap = security && InfoCellText(security, QStringLiteral("INSTRTYPE")) == u"W";
  const QString side = Text(params, QStringLiteral("BUYSELL"));
  // The colour depends on the first character of the side. The empty check guards at(0), which
  // needs at least one character; a null character is passed instead.
  SetDirectionColor(fPort.EntryColor(side.isEmpty() ? QChar() : side.at(0), kDefaultColor));
  BuySell->setTitle(Format(
      QStringLiteral(" %s "),
      fPort.EnumText(swap ? QStringLiteral("TSwapOperation") : QStringLiteral("TBuySell"), side)));

  if (Present(params, QStringLiteral("PRICE"))) {
    const Variant price = params.Get(QStringLiteral("PRICE"));
    // Null and unassigned values are ruled out before the conversion, and a value that cannot be
    // converted is caught. Either way the price shows blank, not as a misleading 0.
    bool number = !VarIsNull(price) && !VarIsClear(price);
    double value = 0;
    if (number) {
      try {
        value = price.AsDouble();
      } catch (const Exception&) {
        number = false;
      }
    }
    edPrice->setText(number ? fPort.FormatPrice(value, board, code) : QString());
  }
  edValue->setText(Text(params, QStringLiteral("VALUE")));
  edQuantity->setText(Text(params, QStringLiteral("QUANTITY")));
  edHidden->setText(Text(params, QStringLiteral("HIDDEN")));
  edBalance->setText(Text(params, QStringLiteral("BALANCE")));

  // A deal has no order type, balance mode, price mode or entry type to show, so those rows are
  // disabled. This test looks at DEALNO itself and not at the order flag above.
  if (Present(params, QStringLiteral("DEALNO"))) {
    for (QLabel* label : {MktLimit, ImmCancel, Split, EntryType})
      SetRowEnabled(label, false);
  } else {
    // A blank code is a constant of its own (" "), so the value is looked up untrimmed.
    const auto enumText = [&](const char* type, const char* field) {
      const QString name = QString::fromLatin1(field);
      const QString value = Present(params, name) ? VarToStr(params.Get(name)) : QString();
      return fPort.EnumText(QString::fromLatin1(type), value);
    };
    edMktLimit->setText(enumText("TMktLimit", "MKTLIMIT"));
    edImmCancel->setText(enumText("TImmCancel", "IMMCANCEL"));
    edSplit->setText(enumText("TSplitFlag", "SPLITFLAG"));
    edEntryType->setText(enumText("TEntryType", "ENTRYTYPE"));
  }
  edBrokerRef->setText(Text(params, QStringLiteral("BROKERREF")));
  edMatchRef->setText(Text(params, QStringLiteral("MATCHREF")));
}

void TdlgOrderInfo::SetDirectionColor(uint32_t argb) {
  QPalette palette = BuySellPanel->palette();
  // fromRgba reads the number as alpha, red, green and blue, and keeps the alpha. The default
  // 0xFFF5F5F5 has alpha FF and is therefore opaque.
  palette.setColor(QPalette::Window, QColor::fromRgba(argb));
  BuySellPanel->setPalette(palette);
}
