/*
 * Adds six quick-quantity buttons that write a fixed number of lots into a quantity editor.
 * Captions and permission flags are recomputed in UpdateQtyButtons, and UpdateLotInfo combines
 * those flags with the state of the quantity edit. FocusChanged remembers which registered editor
 * was last in use, and QtyButtonClick fills that one or falls back to the main edit. The button
 * index, stored as the "Tag" property, ties a button to its lots and its flag.
 */
#include "Repository/TransElem/zoTransElemQtyAFrame.h"

#include "Core/TransDialogs/zoBaseKQDialog.h"

#include <algorithm>

namespace {

constexpr int64_t kButtonLots[6] = {1, 10, 50, 100, 500, 1000};

} // namespace

TfrmTransElemQtyA::TfrmTransElemQtyA(TTransControl* parent, const QString& name)
    : TfrmTransElemQtyBaseA(parent, name) {
  for (int i = 0; i < 6; ++i) {
    // The first name has no number, so the six run from QtyButton and QtyButton2 to QtyButton6.
    const QString buttonName =
        i == 0 ? QStringLiteral("QtyButton") : QStringLiteral("QtyButton%1").arg(i + 1);
    TTransButton* button = Add<TTransButton>(buttonName, QString());
    button->TabStop = false;
    button->Hint = QStringLiteral("Click to fill Quantity field with this value");
    connect(button, &TTransButton::Clicked, this, [this, button] {
      TdlgBaseTransaction::Guarded([this, button] { QtyButtonClick(button); });
    });
    fButtons[size_t(i)] = button;
  }
  fEditors.push_back(fEdQty);
}

void TfrmTransElemQtyA::RegisterEditor(TTransNumberEdit* edit) {
  // Null and already registered editors are ignored, so repeated calls are harmless.
  if (edit && std::find(fEditors.begin(), fEditors.end(), edit) == fEditors.end())
    fEditors.push_back(edit);
}

int64_t TfrmTransElemQtyA::DefaultButtonLots(TRvsRecord* security, int index, bool forClick,
                                             QString& postfix, bool& allowed) {
  (void)security;
  (void)forClick;
  (void)postfix;
  (void)allowed;
  // An index outside 0 to 5 gives 0 lots, which FormatButtonCaption turns into an empty caption
  // and a disallowed button.
  return index >= 0 && index < 6 ? kButtonLots[index] : 0;
}

QString TfrmTransElemQtyA::FormatButtonCaption(TRvsRecord* security, int index, bool& allowed) {
  QString postfix;
  allowed = true;
  const int64_t lots = DefaultButtonLots(security, index, false, postfix, allowed);
  if (lots <= 0) {
    allowed = false;
    return QString();
  }
  return FormatLots(lots, postfix);
}

QString TfrmTransElemQtyA::FormatLots(int64_t lots, const QString& postfix) {
  static const char* const kSuffixes[] = {"K", "M", "B"};
  QString suffix;
  // Each pass strips three zeros only when nothing is lost: 500 stays "500", 1500 stays "1500",
  // 1000 becomes "1K" and 2000000 passes through 2000 to "2M". Three passes at most keep the index
  // within the suffix table, so larger values stay in "B".
  for (int i = 0; i < 3 && lots >= 1000 && lots % 1000 == 0; ++i) {
    lots /= 1000;
    suffix = QString::fromLatin1(kSuffixes[i]);
  }
  return QString::number(lots) + suffix + postfix;
}

int64_t TfrmTransElemQtyA::GetButtonLots(TRvsRecord* security, int index) {
  QString postfix;
  bool allowed = true;
  return DefaultButtonLots(security, index, true, postfix, allowed);
}

void TfrmTransElemQtyA::InitializeControls() {
  IsActionClient = true;
  for (int i = 0; i < 6; ++i)
    fButtons[size_t(i)]->setProperty("Tag", i);
  // The flags are filled before the base call, so an UpdateLotInfo made from within it finds
  // current values. SecurityChanged keeps the same order.
  UpdateQtyButtons();
  TfrmTransElemQtyBaseA::InitializeControls();
  TdlgBaseKQ* dialog = Dialog();
  fFocusConnection =
      connect(dialog, &TdlgBaseTransaction::ActiveControlChanged, this, [this, dialog] {
        TdlgBaseTransaction::Guarded([this, dialog] { FocusChanged(dialog->ActiveControl()); });
      });
}

void TfrmTransElemQtyA::FinalizeControls() {
  // The handler holds the dialog pointer, so focus changes must stop reaching it once the frame is
  // finalized.
  disconnect(fFocusConnection);
  TfrmTransElemQtyBaseA::FinalizeControls();
}

void TfrmTransElemQtyA::SecurityChanged(TRvsRecord* security, uint32_t orderMethods) {
  UpdateQtyButtons();
  TfrmTransElemQtyBaseA::SecurityChanged(security, orderMethods);
}

void TfrmTransElemQtyA::UpdateQtyButtons() {
  TRvsRecord* security = Dialog()->CurrentSecRow();
  for (int i = 0; i < 6; ++i) {
    // The flag starts false, so a button stays disabled unless ButtonCaption allows it.
    bool allowed = false;
    fButtons[size_t(i)]->SetCaption(ButtonCaption(security, i, allowed));
    fAllowed[size_t(i)] = allowed;
  }
}

void TfrmTransElemQtyA::UpdateLotInfo(TRvsRecord* security) {
  TfrmTransElemQtyBaseA::UpdateLotInfo(security);
  for (int i = 0; i < 6; ++i)
    fButtons[size_t(i)]->SetEnabled(fEdQty->Enabled() && fAllowed[size_t(i)]);
}

void TfrmTransElemQtyA::QtyButtonClick(TTransButton* button) {
  const int index = button->property("Tag").toInt();
  const int64_t lots = ButtonLots(Dialog()->CurrentSecRow(), index);
  // The remembered editor is used only while it is still registered.
  TTransNumberEdit* target =
      fCurrent && std::find(fEditors.begin(), fEditors.end(), fCurrent) != fEditors.end() ? fCurrent
                                                                                          : fEdQty;
  fCurrent = target;
  // The lots replace the editor's content and are not added to it.
  target->SetFixedValue(TFixed(lots));
  if (target->CanFocus())
    Dialog()->SetActiveControl(target);
}

void TfrmTransElemQtyA::FocusChanged(TTransControl* focused) {
  auto* edit = dynamic_cast<TTransNumberEdit*>(focused);
  // A click on a button takes no focus (the buttons are no tab stops): the editor stays.
  if (dynamic_cast<TTransButton*>(focused) &&
      std::find(fButtons.begin(), fButtons.end(), focused) != fButtons.end())
    return;
  // Focus on any other control forgets the editor, so the next button click fills the main
  // quantity edit.
  fCurrent =
      edit && std::find(fEditors.begin(), fEditors.end(), edit) != fEditors.end() ? edit : nullptr;
}
