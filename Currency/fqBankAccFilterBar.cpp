#include "Currency/fqBankAccFilterBar.h"

#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Grid/RvsLookup.h"
#include "libraries/TarvoLocale/Source/Translate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>

namespace {

// The bar's texts of the current language: the edition window's section of the packs.
QString BarText(QStringView ident, const QString& english) {
  return Translator().Translate(u"Main", ident, english);
}

} // namespace

TfrBankAccFilterBar::TfrBankAccFilterBar(TBankAccFilter& filter, QWidget* parent)
    : QFrame(parent), fFilter(filter),
      fCaption(new QLabel(BarText(u"lbBankAccFilter.Caption", QStringLiteral("BankAcc:")), this)),
      fCombo(new TRvsLookupCombo(this)), fApply(new QToolButton(this)),
      fLowerLevel(new QToolButton(this)) {
  setObjectName(QStringLiteral("BankAccFilter"));
  fCombo->setObjectName(QStringLiteral("lcBankAccFilter"));
  fCombo->setFixedWidth(220);
  fApply->setObjectName(QStringLiteral("BankAccApply"));
  fApply->setText(BarText(u"BankAccApply.Caption", QStringLiteral("Apply")));
  fApply->setCheckable(true);
  fLowerLevel->setObjectName(QStringLiteral("BankAccLowerLevel"));
  fLowerLevel->setText(BarText(u"BankAccLowerLevel.Caption", QStringLiteral("Lower Level")));
  fLowerLevel->setCheckable(true);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->setSpacing(4);
  layout->addWidget(fCaption);
  layout->addWidget(fCombo);
  layout->addWidget(fApply);
  layout->addWidget(fLowerLevel);
  // The bar is as wide as its controls: in a dock row of its own it would otherwise stretch
  // the lookup across the whole window.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

  fCombo->Model().OnChange = [this] {
    fFilter.ComboKey = VarToStr(fCombo->KeyValue()).trimmed();
    fFilter.ComboText = fCombo->Model().Text();
  };
  connect(fApply, &QToolButton::toggled, this, [this](bool down) {
    fFilter.Apply.Down = down;
    try {
      fFilter.ApplyClick();
    } catch (const std::exception& error) {
      qWarning("The bank-account filter was not applied: %s", error.what());
    }
  });
  connect(fLowerLevel, &QToolButton::toggled, this, [this](bool down) {
    fFilter.LowerLevel.Down = down;
    try {
      if (OnLowerLevelClick)
        OnLowerLevelClick();
      else
        fFilter.LowerLevelClick(FirmLowerLevel, FirmLowerLevelClick);
    } catch (const std::exception& error) {
      qWarning("The lower-level bank accounts were not changed: %s", error.what());
    }
  });
  fFilter.OnStateChanged = [this] { PullState(); };
  PullState();
}

TfrBankAccFilterBar::~TfrBankAccFilterBar() {
  fFilter.OnStateChanged = nullptr;
  fCombo->Model().OnChange = nullptr;
}

void TfrBankAccFilterBar::SetBankAccounts(TRvsView* view, const QString& listFields) {
  fCombo->SetListSource(view);
  fCombo->Model().SetKeyField(QStringLiteral("BANKACCID"));
  try {
    fCombo->Model().SetListFields(listFields);
  } catch (const Exception&) {
    // A session whose accounts have no firm lookup lists the accounts alone.
    fCombo->Model().SetListFields(QStringLiteral("BANKACCID"));
  }
  fCombo->Model().SetListIndex(0);
}

void TfrBankAccFilterBar::PullState() {
  const QSignalBlocker applyBlocker(fApply);
  const QSignalBlocker lowerBlocker(fLowerLevel);
  fApply->setEnabled(fFilter.Apply.Enabled);
  fApply->setChecked(fFilter.Apply.Down);
  fLowerLevel->setEnabled(fFilter.LowerLevel.Enabled);
  fLowerLevel->setChecked(fFilter.LowerLevel.Down);
  // The lookup shows the applied account, also one taken from a window's record; an account
  // its list lacks is kept as the handlers know it.
  const QString key = fFilter.ComboKey;
  // A choice the handlers dropped (its account left the list) leaves the lookup empty.
  if (key.isEmpty() && !VarToStr(fCombo->KeyValue()).trimmed().isEmpty())
    fCombo->SetKeyValue(Variant());
  if (!key.isEmpty() && VarToStr(fCombo->KeyValue()).trimmed() != key) {
    const QString text = fFilter.ComboText;
    fCombo->SetKeyValue(Variant(key));
    if (VarToStr(fCombo->KeyValue()).trimmed() != key) {
      fFilter.ComboKey = key;
      fFilter.ComboText = text;
    }
  }
}
