/*
 * Builds a small modal window around a read-only text field and fills it from one record.
 * ShowTransferInfo keeps the dialog on the stack, lets ShowRecord replace the placeholder set by
 * the constructor, then runs it modally. The button ends the showing with mrOk, Escape in the text
 * with mrCancel.
 */
#include "Currency/zoTransferInfoDialog.h"

#include "Repository/TransElem/zoTransElemSession.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TdlgTransferInfo::TdlgTransferInfo(QWidget* popupParent) : TdlgBase(popupParent) {
  setObjectName(QStringLiteral("dlgTransferInfo"));
  setWindowTitle(QStringLiteral("Transfer Information"));
  BorderStyle = bsSizeable;
  auto* layout = new QVBoxLayout(this);
  Info = new QPlainTextEdit(this);
  Info->setObjectName(QStringLiteral("Info"));
  Info->setReadOnly(true);
  Info->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Info->setPlainText(QStringLiteral("< No additional information specified >"));
  Info->installEventFilter(this);
  layout->addWidget(Info);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  Close = new QPushButton(QStringLiteral("Close"), this);
  Close->setObjectName(QStringLiteral("Close"));
  Close->setDefault(true);
  connect(Close, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
  buttons->addWidget(Close);
  layout->addLayout(buttons);
  resize(360, 200);
  Localize();
}

void TdlgTransferInfo::ShowRecord(TRvsRecord* record) {
  const QString text = RowText(record, QStringLiteral("TRANINFO"));
  // Text made only of spaces counts as none and leaves the placeholder; other text is shown
  // untrimmed.
  if (!text.trimmed().isEmpty())
    Info->setPlainText(text);
}

bool TdlgTransferInfo::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Info && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    SetModalResult(mrCancel);
    // Returning true consumes the key, so Info never handles Escape itself; other events take the
    // inherited path.
    return true;
  }
  return TdlgBase::eventFilter(watched, event);
}

void ShowTransferInfo(QWidget* owner, TRvsRecord* record) {
  TdlgTransferInfo dialog(owner);
  dialog.ShowRecord(record);
  dialog.ShowModal();
}
