/*
 * Turns typing, arrow keys, buttons and the check box into calls of OnSearch. Typing goes through
 * the timer, while the other inputs call SearchStep directly. SearchStep stops the timer, asks the
 * owner and sets both buttons from the answer. The direction flags are set just for the length of
 * that call, so the owner has to read them inside OnSearch. Hiding the box stops a waiting search
 * before OnHide runs.
 */
#include "Core/Browse/zoSearcher.h"

#include "Platform/Ui/ExceptionReport.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>

TfmSearch::TfmSearch(QWidget* owner) : TfmBase(owner) {
  setObjectName(QStringLiteral("fmSearch"));
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                 Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  fInitialCaption = QStringLiteral("Search");
  setWindowTitle(fInitialCaption);
  resize(288, 60);

  fEdit = new QLineEdit(this);
  fEdit->setObjectName(QStringLiteral("Edit"));
  fStartsWith = new QCheckBox(QStringLiteral("Text starts with"), this);
  fStartsWith->setObjectName(QStringLiteral("StartsWith"));
  fStartsWith->setChecked(true);
  fFindBack = new QPushButton(QStringLiteral("Back"), this);
  fFindBack->setObjectName(QStringLiteral("FindBack"));
  fFindBack->setEnabled(false);
  fFindBack->setAutoDefault(false);
  fFindNext = new QPushButton(QStringLiteral("Next"), this);
  fFindNext->setObjectName(QStringLiteral("FindNext"));
  fFindNext->setEnabled(false);
  fFindNext->setAutoDefault(false);
  fSearchLabel = new QLabel(QStringLiteral("Search_"), this);
  fSearchLabel->setObjectName(QStringLiteral("Search_"));
  fSearchLabel->hide();
  fTimer = new QTimer(this);
  fTimer->setObjectName(QStringLiteral("Timer"));
  fTimer->setSingleShot(true);
  fTimer->setInterval(kTypingPause);

  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(4);
  layout->addWidget(fEdit, 0, 0);
  layout->addWidget(fFindBack, 0, 1);
  layout->addWidget(fFindNext, 0, 2);
  layout->addWidget(fStartsWith, 1, 0, 1, 3);

  fEdit->installEventFilter(this);
  connect(fEdit, &QLineEdit::textChanged, this, [this] { EditChange(); });
  connect(fFindNext, &QPushButton::clicked, this, [this] { FindNextClick(); });
  connect(fFindBack, &QPushButton::clicked, this, [this] { FindBackClick(); });
  connect(fStartsWith, &QCheckBox::clicked, this, [this] { StartsWithClick(); });
  connect(fTimer, &QTimer::timeout, this, [this] { SearchStep(); });
}

TfmSearch::~TfmSearch() = default;

QString TfmSearch::SearchText() const {
  return fEdit->text();
}

// On a visible box a new, non-empty text also starts the typing pause through textChanged; on a
// hidden one it does not.
void TfmSearch::SetSearchText(const QString& value) {
  fEdit->setText(value);
  fEdit->deselect();
  fEdit->setCursorPosition(int(value.size()));
}

void TfmSearch::SetPrompt(const QString& value) {
  if (value == fPrompt)
    return;
  fPrompt = value;
  setWindowTitle(value.isEmpty() ? fInitialCaption
                                 : QStringLiteral("%1 \"%2\"").arg(fInitialCaption, value));
}

void TfmSearch::Popup(int x, int y) {
  // The frame's size and the field's place inside it are known once the box is laid out
  // and shown.
  layout()->activate();
  show();
  const QRect frame = frameGeometry();
  const QPoint editInFrame =
      fEdit->mapTo(this, QPoint(0, 0)) + (geometry().topLeft() - frame.topLeft());
  // With y = 300 and a frame 90 high the top is 209, so the box covers rows 209 to 298 and row 299
  // stays free.
  QPoint topLeft(x - editInFrame.x(), y - 1 - frame.height());
  if (QScreen* screen = QGuiApplication::screenAt(QPoint(x, y))) {
    const QRect area = screen->availableGeometry();
    // QRect::right() is the last column inside, hence the + 1. The inner max keeps the upper bound
    // from falling below the lower one, which std::clamp does not allow; a box wider than the
    // screen then starts at its left edge.
    topLeft.setX(std::clamp(topLeft.x(), area.left(),
                            std::max(area.left(), area.right() + 1 - frame.width())));
    topLeft.setY(std::clamp(topLeft.y(), area.top(),
                            std::max(area.top(), area.bottom() + 1 - frame.height())));
  }
  move(topLeft);
  raise();
  activateWindow();
  fEdit->setFocus();
}

void TfmSearch::SearchStep() {
  // A click during the typing pause must not be followed by the timer's search for the same text.
  fTimer->stop();
  bool found = false;
  try {
    if (OnSearch)
      OnSearch(*this, found);
  } catch (...) {
    // An exception from the owner is reported here and counts as nothing found, so the callers
    // still get to clear their direction flags.
    ReportCurrentException(this, QStringLiteral("TfmSearch search"));
    found = false;
  }
  fFindBack->setEnabled(found);
  fFindNext->setEnabled(found);
  fSearched = true;
}

void TfmSearch::EditChange() {
  // start() on a running timer begins the pause again: changes at 0, 150 and 300 ms lead to one
  // search at 700 ms.
  if (!fEdit->text().isEmpty() && isVisible())
    fTimer->start();
}

void TfmSearch::FindNextClick() {
  fFromNext = true;
  SearchStep();
  fFromNext = false;
}

void TfmSearch::FindBackClick() {
  fBackward = true;
  fFromNext = true;
  SearchStep();
  fBackward = false;
  fFromNext = false;
}

void TfmSearch::StartsWithClick() {
  if (isVisible())
    SearchStep();
}

void TfmSearch::showEvent(QShowEvent* event) {
  TfmBase::showEvent(event);
  fSearched = false;
  // Popup moves the focus on to the text field after show() has come back.
  fFindNext->setFocus();
}

void TfmSearch::hideEvent(QHideEvent* event) {
  fTimer->stop();
  TfmBase::hideEvent(event);
  if (!event->spontaneous() && OnHide)
    OnHide(*this);
}

void TfmSearch::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
    // Enter runs a search first if none has run since the box was shown; Escape closes without
    // one.
    if (key != Qt::Key_Escape && !fSearched)
      SearchStep();
    hide();
    event->accept();
    return;
  }
  TfmBase::keyPressEvent(event);
}

bool TfmSearch::event(QEvent* event) {
  if (event->type() == QEvent::WindowDeactivate && isVisible()) {
    // Hiding comes first, so OnHide can still read the text that is cleared next. A box already
    // hidden by Enter or Escape fails the test above and keeps its text.
    hide();
    fEdit->clear();
  }
  return TfmBase::event(event);
}

bool TfmSearch::eventFilter(QObject* watched, QEvent* event) {
  if (watched == fEdit && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Up) {
      if (fFindBack->isEnabled())
        FindBackClick();
      // The arrow is swallowed even when its button is disabled, so it does not reach the field.
      return true;
    }
    if (key->key() == Qt::Key_Down) {
      if (fFindNext->isEnabled())
        FindNextClick();
      return true;
    }
    // Enter and Escape belong to the box, not to the field.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
        key->key() == Qt::Key_Escape) {
      keyPressEvent(key);
      return true;
    }
  }
  return TfmBase::eventFilter(watched, event);
}
