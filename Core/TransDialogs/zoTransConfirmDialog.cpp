/*
 * Asks for a transaction's confirmation, or shows its parameters read-only, in one modal window.
 * Execute returns at once when no confirmation is wanted; otherwise Prepare sets picture, text,
 * list and check boxes, and ShowModal gets the answer. ShowTransaction reuses the window with a
 * single closing button. FillFields turns the lines and side held by a TTransConfirmFields into
 * tree rows and a band colour. PlaceControls does the layout by hand and depends on which buttons
 * are hidden, so it runs again after those change.
 */
#include "Core/TransDialogs/zoTransConfirmDialog.h"

#include "Core/MainForm/zoBaseMainFormTableCommands.h"
#include "Core/Renderers/kqRvsFormat.h"
#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Platform/Rtl/DateTime.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/TarvoLocale/Source/Translate.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QTreeWidget>

namespace {

// The designed client area and the places of the parts in it.
constexpr int kClientWidth = 500;
constexpr int kClientHeight = 224;
constexpr int kMargin = 8;
constexpr int kSubjectHeight = 48;
constexpr int kImageSize = 32;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kBottomRow = 36;

QString Tr(QStringView key, const QString& defaultText) {
  return Translator().Translate(u"Consts", key, defaultText);
}

QStyle::StandardPixmap PixmapOf(int picture) {
  switch (picture) {
  case kTransSucceededImage:
    return QStyle::SP_MessageBoxInformation;
  case kTransFailedImage:
    return QStyle::SP_MessageBoxCritical;
  case kConfirmForcedImage:
    return QStyle::SP_MessageBoxWarning;
  default:
    return QStyle::SP_MessageBoxQuestion;
  }
}

} // namespace

TdlgTransConfirmation::TdlgTransConfirmation(QWidget* popupParent)
    : TdlgBaseOkCancel(popupParent), fDirectionIndicator(new QWidget(this)),
      fImage(new QLabel(fDirectionIndicator)), fSubject(new QLabel(fDirectionIndicator)),
      fParamList(new QTreeWidget(this)), fStop(new QPushButton(QStringLiteral("Abort"), this)),
      fDontShow(new QCheckBox(QStringLiteral("Dont show again"), this)),
      fDoubleCheck(new QCheckBox(QStringLiteral("&I confirm the action"), this)) {
  setObjectName(QStringLiteral("dlgTransConfirmation"));
  setWindowTitle(Tr(u"Confirmation", QStringLiteral("Confirmation")));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  fDirectionIndicator->setObjectName(QStringLiteral("DirectionIndicator"));
  fImage->setObjectName(QStringLiteral("Img"));
  fSubject->setObjectName(QStringLiteral("reSubject"));
  fSubject->setWordWrap(true);
  fSubject->setTextInteractionFlags(Qt::TextSelectableByMouse);
  fSubject->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  fParamList->setObjectName(QStringLiteral("ParamList"));
  fParamList->setColumnCount(2);
  fParamList->setHeaderHidden(true);
  fParamList->setRootIsDecorated(false);
  fParamList->setSelectionMode(QAbstractItemView::NoSelection);
  fParamList->setFocusPolicy(Qt::NoFocus);
  fParamList->header()->setStretchLastSection(true);
  fParamList->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  fStop->setObjectName(QStringLiteral("Stop"));
  fStop->setAutoDefault(false);
  fStop->hide();
  fDontShow->setObjectName(QStringLiteral("DontShow"));
  fDontShow->hide();
  fDoubleCheck->setObjectName(QStringLiteral("DoubleCheck"));
  fDoubleCheck->hide();

  // Yes answers Yes and is not the default; No is, and answers No.
  Ok()->setText(QStringLiteral("Yes"));
  // With neither default nor auto-default set, Yes does not become the default button when it
  // takes the focus, so Enter still answers No.
  Ok()->setDefault(false);
  Ok()->setAutoDefault(false);
  // Drops whatever the base class connected from this click to the dialog. It must come before the
  // connect below, which it would otherwise remove as well.
  disconnect(Ok(), &QPushButton::clicked, this, nullptr);
  connect(Ok(), &QPushButton::clicked, this, [this] { done(mrYes); });
  Cancel()->setText(QStringLiteral("No"));
  Cancel()->setDefault(true);
  disconnect(Cancel(), &QPushButton::clicked, this, nullptr);
  connect(Cancel(), &QPushButton::clicked, this, [this] { done(mrNo); });
  connect(fStop, &QPushButton::clicked, this, [this] { done(mrAbort); });
  connect(fDoubleCheck, &QCheckBox::toggled, this, [this] { DoubleCheckClick(); });

  SetPicture(kConfirmQuestionImage);
  resize(kClientWidth, kClientHeight);
  // A window not yet shown gets its resize event only before it appears, yet FillFields reads the
  // list's height earlier, so the parts are placed here too.
  PlaceControls();
  Cancel()->setFocus();
}

TdlgTransConfirmation::~TdlgTransConfirmation() = default;

// Yes follows the tick both ways: clearing the box disables the button again.
void TdlgTransConfirmation::DoubleCheckClick() {
  Ok()->setEnabled(fDoubleCheck->isChecked());
}

void TdlgTransConfirmation::SetPicture(int picture) {
  fPicture = picture;
  fImage->setPixmap(style()->standardIcon(PixmapOf(picture)).pixmap(kImageSize, kImageSize));
}

void TdlgTransConfirmation::SetSubject(const QString& text) {
  fSubject->setText(text);
}

// Takes the lines from `fields`, which stays the caller's, or from a plain TTransConfirmFields
// that lives only for this call. The rows hold their own texts, so the list does not refer to
// `fields` afterwards.
void TdlgTransConfirmation::FillFields(const QString& transactionName, const TRvsParams* params,
                                       TTransConfirmFields* fields) {
  std::unique_ptr<TTransConfirmFields> plain;
  if (!fields) {
    plain = std::make_unique<TTransConfirmFields>(FindConfirmTransaction(transactionName),
                                                  ProfileNamesInsteadOfIds());
    fields = plain.get();
  }
  fields->FillFields(transactionName, params);
  fParamList->clear();
  if (!params || params->Count() == 0) {
    // Without parameters the list goes and the window shrinks by its height.
    if (!fParamList->isHidden()) {
      // The isHidden test keeps a second call without parameters from shrinking the window twice.
      // At the designed size the list is 224 - 64 - 36 - 4 = 120 high, so the window becomes 104
      // high.
      const int listHeight = fParamList->height();
      fParamList->hide();
      resize(width(), height() - listHeight);
    }
    return;
  }
  for (const TConfirmLine& line : fields->Lines())
    new QTreeWidgetItem(fParamList, {line.Caption, line.Value});
  // The question's band takes the entry colour of the transaction's side.
  TArgbColor background = kNoColor;
  TArgbColor text = kNoColor;
  const auto& colors = KqRenderServices().EntryColors;
  // The order of the tests matters: the last one reads the background that the call before it has
  // just written.
  const bool colored = !fields->Side().isNull() && colors &&
                       colors(fields->Side(), background, text) && background != kNoColor;
  fDirectionIndicator->setAutoFillBackground(colored);
  if (colored) {
    QPalette palette = fDirectionIndicator->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(background));
    // The subject label is a child of the band and inherits this palette, so WindowText colours
    // the question. A side may have a background and no text colour of its own.
    if (text != kNoColor)
      palette.setColor(QPalette::WindowText, QColor::fromRgba(text));
    fDirectionIndicator->setPalette(palette);
  }
}

// PlaceControls reads the Yes button's position, so it runs after the base class has handled the
// new size.
void TdlgTransConfirmation::resizeEvent(QResizeEvent* event) {
  TdlgBaseOkCancel::resizeEvent(event);
  PlaceControls();
}

// At 500 x 224 the band is 64 high, the image starts at y = 8 + (48 - 32) / 2 = 16, and the
// subject runs from x = 48 for 444 pixels, one margin short of the right edge.
void TdlgTransConfirmation::PlaceControls() {
  const int w = width();
  const int h = height();
  fDirectionIndicator->setGeometry(0, 0, w, kSubjectHeight + 2 * kMargin);
  fImage->setGeometry(kMargin, kMargin + (kSubjectHeight - kImageSize) / 2, kImageSize, kImageSize);
  fSubject->setGeometry(2 * kMargin + kImageSize, kMargin, w - 3 * kMargin - kImageSize,
                        kSubjectHeight);
  const int listTop = kSubjectHeight + 2 * kMargin;
  fParamList->setGeometry(kMargin, listTop, w - 2 * kMargin,
                          std::max(0, h - listTop - kBottomRow - kMargin / 2));
  const int rowTop = h - kBottomRow;
  fStop->setGeometry(Ok()->x() - kButtonWidth - kMargin, Ok()->y(), kButtonWidth, kButtonHeight);
  // The box ends one margin before the leftmost button: with Yes at x = 330 it is 314 wide, and
  // with Stop shown at 247 it is 231. isHidden gives the right answer even before the window is
  // shown.
  const int boxWidth = std::max(0, (fStop->isHidden() ? Ok()->x() : fStop->x()) - 2 * kMargin);
  fDoubleCheck->setGeometry(kMargin, rowTop, boxWidth, kButtonHeight);
  fDontShow->setGeometry(kMargin, rowTop, boxWidth, kButtonHeight);
}

// Sets the window up without showing it. Stop's visibility and the height left by FillFields both
// feed the layout, so PlaceControls comes last.
void TdlgTransConfirmation::Prepare(const QString& action, const QString& transactionName,
                                    const TRvsParams* params, TConfirmFlags flags,
                                    const QString& dontShowCaption, bool dontShowAsked,
                                    const QString& detail, TTransConfirmFields* fields) {
  SetPicture(ConfirmationImage(flags));
  fStop->setVisible(flags.testFlag(cfBreak));
  QString subject = ConfirmationQuestion(action, params);
  if (!detail.isEmpty())
    subject += u'\n' + detail;
  SetSubject(subject);
  FillFields(transactionName, params, fields);
  if (!dontShowCaption.isEmpty())
    fDontShow->setText(dontShowCaption);
  fDontShow->setVisible(dontShowAsked);
  // The two boxes share one place, so at most one is shown and the don't-show box takes
  // precedence.
  fDoubleCheck->setVisible(!dontShowAsked && flags.testFlag(cfConfirm));
  // Reads the state set just above: Yes waits for the tick when the box is there and is enabled at
  // once when it is not.
  Ok()->setEnabled(fDoubleCheck->isHidden());
  PlaceControls();
}

// When nothing is asked, `*dontShow` is left untouched, so the caller gives it a value beforehand.
// After a question it receives the box's state whatever the answer, No and Abort included.
TModalResult TdlgTransConfirmation::Execute(QWidget* popupParent, const QString& action,
                                            const QString& transactionName,
                                            const TRvsParams* params, TConfirmFlags flags,
                                            const QString& dontShowCaption, bool* dontShow,
                                            const QString& detail) {
  if (!ConfirmationWanted(flags, ProfileConfirmsTransactions()))
    return mrYes;
  TdlgTransConfirmation dialog(popupParent);
  dialog.Prepare(action, transactionName, params, flags, dontShowCaption, dontShow != nullptr,
                 detail);
  TModalResult result = dialog.ShowModal();
  // A cancelled window reads as the same refusal as the No button.
  if (result == mrCancel)
    result = mrNo;
  if (dontShow)
    *dontShow = dialog.fDontShow->isChecked();
  return result;
}

bool TdlgTransConfirmation::Confirm(QWidget* popupParent, const QString& action,
                                    const QString& transactionName, const TRvsParams* params,
                                    TConfirmFlags flags, const QString& detail) {
  // No and Abort both come back as false; a caller that must tell them apart uses Execute.
  const TModalResult result =
      Execute(popupParent, action, transactionName, params, flags, QString(), nullptr, detail);
  return result == mrYes || result == mrOk;
}

void TdlgTransConfirmation::ShowTransaction(QWidget* popupParent, const QString& transactionName,
                                            const TRvsParams* params, int picture,
                                            const QString& title, const QString& status,
                                            const QString& text) {
  TdlgTransConfirmation dialog(popupParent);
  dialog.setWindowTitle(Tr(u"ShowTransaction", QStringLiteral("Transaction Parameters")));
  dialog.SetPicture(picture);
  dialog.SetSubject(title + status + u'\n' + text);
  // The Cancel button stays as the one that closes the window, and the modal result is dropped
  // because nothing is being decided.
  dialog.Ok()->hide();
  dialog.Cancel()->setText(Tr(u"CloseButton", QStringLiteral("Close")));
  dialog.fDoubleCheck->hide();
  dialog.FillFields(transactionName, params);
  dialog.PlaceControls();
  dialog.ShowModal();
}

void ShowTransactionDetailsWindow(const TTransactionDetails& details) {
  const int picture = details.Status == 0   ? kTransFailedImage
                      : details.Status == 1 ? kTransSucceededImage
                                            : kTransPendingImage;
  const QString state = details.Status == 0 ? Tr(u"TransLogFailed", QStringLiteral("failed"))
                        : details.Status == 1
                            ? Tr(u"TransLogSucceeded", QStringLiteral("succeeded"))
                            : Tr(u"TransLogPending", QStringLiteral("pending"));
  QString text = details.Message.trimmed();
  // A zero time is left out, and the outer trim removes the space left by an empty message. With
  // the default texts, status 0 at 10:15:30 and the message "Rejected" give ": failed" after the
  // transaction's name and "10:15:30 Rejected" below it.
  if (details.Time.Value != 0)
    text = (FormatDateTime(QStringLiteral("hh:nn:ss"), details.Time) + u' ' + text).trimmed();
  TdlgTransConfirmation::ShowTransaction(nullptr, details.Transaction, details.Params, picture,
                                         details.Transaction, QStringLiteral(": ") + state, text);
}

void RegisterTransConfirmDialog() {
  SetTransactionConfirmation([](const TTransConfirmRequest& request) {
    // A request without a dialog or view, or whose window is not a QWidget, gets a question
    // without a parent.
    ITransDialogView* view = request.Dialog ? request.Dialog->View() : nullptr;
    QWidget* parent = view ? qobject_cast<QWidget*>(view->Window()) : nullptr;
    return TdlgTransConfirmation::Confirm(parent, request.Question, request.TransactionName,
                                          request.Params, request.Flags);
  });
  SetTransactionDetailsView(ShowTransactionDetailsWindow);
}
