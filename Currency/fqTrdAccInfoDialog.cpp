/*
 * Builds the account-information form from two constant tables, one of captions and one of group
 * ranges. The constructor walks the groups and stores each value label under its caption's index,
 * which is the index Value() takes.
 */
#include "Currency/fqTrdAccInfoDialog.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct TGroup {
  const char* Caption;
  int First;
  int Count;
};

constexpr const char* kCaptions[TdlgTrdAccInfo::kValueCount] = {
    "Account:",       "Depo Account:",   "Security:", "Open Balance:",   "Current Position:",
    "Planned (Buy):", "Planned (Sell):", "Planned:",  "Planned Balance:"};

// First and Count select a run of kCaptions: 0 to 2, then 3 to 8. Together the runs must cover all
// kValueCount entries once, or some label pointer stays null.
constexpr TGroup kGroups[] = {{" Account / Security ", 0, 3}, {" Positions ", 3, 6}};

} // namespace

TdlgTrdAccInfo::TdlgTrdAccInfo(QWidget* popupParent) : TdlgBase(popupParent) {
  setObjectName(QStringLiteral("tdlgtrdaccinfo"));
  setWindowTitle(QStringLiteral("Account Information"));
  auto* layout = new QVBoxLayout(this);
  for (const TGroup& group : kGroups) {
    auto* box = new QGroupBox(QString::fromLatin1(group.Caption), this);
    auto* form = new QFormLayout(box);
    for (int i = group.First; i < group.First + group.Count; ++i) {
      fValues[i] = new QLabel(QStringLiteral("-"), box);
      form->addRow(new QLabel(QString::fromLatin1(kCaptions[i]), box), fValues[i]);
    }
    layout->addWidget(box);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  fClose = new QPushButton(QStringLiteral("Close"), this);
  // As the default button, it also answers the Enter key.
  fClose->setDefault(true);
  connect(fClose, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
  buttons->addWidget(fClose);
  layout->addLayout(buttons);
}
