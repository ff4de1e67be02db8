#include "Repository/TransElem/zoTransLookupComboView.h"

#include "Core/TransDialogs/zoBaseTransDialog.h"
#include "Core/TransDialogs/zoTransDialogView.h"
#include "Repository/TransElem/zoTransLookupCombo.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>

namespace {

class TLookupComboBox : public QComboBox {
 public:
  TLookupComboBox(TTransLookupCombo& model, QWidget* parent) : QComboBox(parent), fModel(&model) {
    connect(&model, &TTransControl::Changed, this, [this] { Sync(); });
    connect(this, &QComboBox::activated, this, [this](int index) {
      TdlgBaseTransaction::Guarded([this, index] {
        if (!fModel)
          return;
        fModel->PickItem(index);
        if (fModel)
          fModel->CloseUp(true);
      });
    });
    Sync();
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const QString text = event->text();
    if (fModel && fModel->OnKeyPress && text.size() == 1 &&
        (event->modifiers() & ~Qt::ShiftModifier) == Qt::NoModifier) {
      bool taken = false;
      TdlgBaseTransaction::Guarded([this, &taken, &text] {
        taken = fModel && fModel->OnKeyPress && fModel->OnKeyPress(text.at(0));
      });
      if (taken) {
        event->accept();
        return;
      }
    }
    QComboBox::keyPressEvent(event);
  }
  void focusOutEvent(QFocusEvent* event) override {
    QComboBox::focusOutEvent(event);
    // Opening the own list takes the focus for a moment; that is no leaving.
    if (event->reason() != Qt::PopupFocusReason && fModel)
      TdlgBaseTransaction::Guarded([this] {
        if (fModel)
          fModel->Exit();
      });
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    QComboBox::mouseDoubleClickEvent(event);
    if (fModel)
      TdlgBaseTransaction::Guarded([this] {
        if (fModel)
          fModel->DoubleClick();
      });
  }
  void hidePopup() override {
    QComboBox::hidePopup();
    if (fModel && fModel->Dropped())
      TdlgBaseTransaction::Guarded([this] {
        if (fModel)
          fModel->CloseUp(false);
      });
  }

 private:
  void Sync() {
    if (!fModel || fSyncing)
      return;
    fSyncing = true;
    SyncEditable();
    QStringList shown;
    shown.reserve(count());
    for (int i = 0; i < count(); ++i)
      shown << itemText(i);
    if (shown != fModel->Items()) {
      clear();
      addItems(fModel->Items());
    }
    setCurrentIndex(fModel->ItemIndex());
    // A typed entry's box shows the model's text: the typed one, else the picked record's.
    if (isEditable() && currentText() != fModel->Text())
      setEditText(fModel->Text());
    setMaxVisibleItems(std::max(1, fModel->DropDownCount()));
    const bool dropped = fModel->Dropped();
    fSyncing = false;
    if (dropped && !view()->isVisible() && isVisible())
      showPopup();
  }

  // A typed entry (lcsDropDown) is an editable box: the entered text goes to the model when
  // the editing ends, which cuts it to its length (the box shows a picked record's whole text).
  void SyncEditable() {
    const bool typed = fModel->Model().Style() == lcsDropDown;
    if (typed != isEditable()) {
      setEditable(typed);
      if (typed) {
        // The entered text is the model's, never an item of the list.
        setInsertPolicy(QComboBox::NoInsert);
        connect(lineEdit(), &QLineEdit::editingFinished, this, [this] {
          if (fSyncing || !fModel || !lineEdit() || lineEdit()->text() == fModel->Text())
            return;
          const QString text = lineEdit()->text();
          TdlgBaseTransaction::Guarded([this, text] {
            if (fModel)
              fModel->SetText(text);
          });
        });
      }
    }
  }

  QPointer<TTransLookupCombo> fModel;
  bool fSyncing = false;
};

} // namespace

void AddTransLookupComboWidgets() {
  static bool added = false;
  if (added)
    return;
  added = true;
  AddTransWidgetFactory([](TfmTransDialog&, TTransControl* control, QWidget* parent) -> QWidget* {
    auto* combo = dynamic_cast<TTransLookupCombo*>(control);
    return combo ? new TLookupComboBox(*combo, parent) : nullptr;
  });
}
