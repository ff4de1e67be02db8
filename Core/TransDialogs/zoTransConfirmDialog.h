#pragma once
// TdlgTransConfirmation: the modal question asked before a transaction is sent, listing the
// transaction's parameters with the captions and texts of the interface model, and the
// read-only window that shows a logged transaction's parameters. Each call makes the window,
// shows it modally and frees it. The rules without a window are in zoTransConfirm.h.

#include "Base/zoBaseOkCancelDialog.h"
#include "Core/TransDialogs/zoTransConfirm.h"

#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QWidget;

// The pictures of the window: the question, a forced question, and a logged transaction that
// succeeded, failed or is still pending.
inline constexpr int kTransSucceededImage = 0;
inline constexpr int kTransFailedImage = 1;
inline constexpr int kTransPendingImage = 4;

class TdlgTransConfirmation : public TdlgBaseOkCancel {
  Q_OBJECT

 public:
  explicit TdlgTransConfirmation(QWidget* popupParent = nullptr);
  ~TdlgTransConfirmation() override;

  // The full question: Yes, No or (with cfBreak) Abort. Not asked (ConfirmationWanted with
  // the profile's "ConfirmTransactions"): mrYes at once. `detail` goes under the question;
  // with `dontShow` given the "Dont show again" box shows (captioned `dontShowCaption` when
  // that is not empty) and `*dontShow` receives its state.
  static TModalResult Execute(QWidget* popupParent, const QString& action,
                              const QString& transactionName, const TRvsParams* params,
                              TConfirmFlags flags, const QString& dontShowCaption = QString(),
                              bool* dontShow = nullptr, const QString& detail = QString());
  // Execute without the don't-show box; true for Yes.
  static bool Confirm(QWidget* popupParent, const QString& action, const QString& transactionName,
                      const TRvsParams* params, TConfirmFlags flags,
                      const QString& detail = QString());
  // The read-only window of a transaction's parameters with `picture` and the subject
  // "<title><status>\n<text>", closed by its one button.
  static void ShowTransaction(QWidget* popupParent, const QString& transactionName,
                              const TRvsParams* params, int picture, const QString& title,
                              const QString& status, const QString& text);

  // The parts a test looks at.
  QLabel* Subject() const { return fSubject; }
  QLabel* Image() const { return fImage; }
  QTreeWidget* ParamList() const { return fParamList; }
  QPushButton* Stop() const { return fStop; }
  QCheckBox* DontShow() const { return fDontShow; }
  QCheckBox* DoubleCheck() const { return fDoubleCheck; }
  int Picture() const { return fPicture; }

  // Fills the list through `fields` (the edition's refinements) or the plain rules.
  void FillFields(const QString& transactionName, const TRvsParams* params,
                  TTransConfirmFields* fields = nullptr);
  // The window set up for a question as Execute shows it: picture, Stop, subject, list (through
  // `fields` when given) and check boxes.
  void Prepare(const QString& action, const QString& transactionName, const TRvsParams* params,
               TConfirmFlags flags, const QString& dontShowCaption, bool dontShowAsked,
               const QString& detail, TTransConfirmFields* fields = nullptr);
  void SetPicture(int picture);
  void SetSubject(const QString& text);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void DoubleCheckClick();
  void PlaceControls();

  QWidget* fDirectionIndicator;
  QLabel* fImage;
  QLabel* fSubject;
  QTreeWidget* fParamList;
  QPushButton* fStop;
  QCheckBox* fDontShow;
  QCheckBox* fDoubleCheck;
  int fPicture = kConfirmQuestionImage;
};

struct TTransactionDetails;

// A transaction-log row's details in the read-only window: the picture and subject follow its
// status, the time and the exchange's message go under it.
void ShowTransactionDetailsWindow(const TTransactionDetails& details);

// From now on the transaction dialogs confirm through this window, over the dialog's own
// window (SetTransactionConfirmation), and the transaction log's "Details..." shows here
// (SetTransactionDetailsView).
void RegisterTransConfirmDialog();
