/*
 * Builds the lookup combo widget for a control model and keeps the two in step. Push copies the
 * model to the widget at the start and on each Changed signal, Pull returns the user's pick, and
 * one flag for each direction stops a copy from setting off the opposite one.
 * InstallTransElemViews registers the builder with the dialogs' windows.
 */
#include "Repository/TransElem/zoTransElemLookupView.h"

#include "Core/TransDialogs/zoBaseTransDialog.h"
#include "Core/TransDialogs/zoTransDialogView.h"
#include "Repository/TransElem/zoTransElemLookup.h"
#include "libraries/Rvs/Source/Grid/RvsLookup.h"

#include <QPointer>

namespace {

// The widget mirrors the model: list, fields, style and pick; the user's pick goes back.
class TLookupMirror : public QObject {
 public:
  TLookupMirror(TTransLookupCombo& model, TRvsLookupCombo& widget)
      : QObject(&widget), fModel(&model), fWidget(widget) {
    connect(&model, &TTransControl::Changed, this, [this] { Push(); });
    fWidget.Model().OnChange = [this] { Pull(); };
    Push();
  }
  // A child of the widget: it goes after the widget's own part, with nothing left to undo.
  ~TLookupMirror() override = default;
  TLookupMirror(const TLookupMirror&) = delete;
  TLookupMirror& operator=(const TLookupMirror&) = delete;

 private:
  void Push() {
    if (!fModel || fPulling)
      return;
    fPushing = true;
    TCustomRvsLookupComboModel& target = fWidget.Model();
    const TCustomRvsLookupComboModel& source = fModel->Model();
    if (target.Style() != source.Style())
      target.SetStyle(source.Style());
    target.SetColumnsHeader(source.ColumnsHeader());
    target.SetSortable(source.Sortable());
    target.SetDropDownCount(source.DropDownCount());
    if (target.ListSource() != source.ListSource() || target.KeyField() != source.KeyField() ||
        target.ListFields() != source.ListFields()) {
      // The list is taken off first so that it is not read with a key or fields meant for another
      // one; the new list goes in last.
      target.SetListSource(nullptr);
      target.SetKeyField(source.KeyField());
      target.SetListFields(source.ListFields());
      target.SetListSource(source.ListSource());
    }
    // A typed entry has no record, so its text is copied instead of a key.
    if (source.RowIndex() >= 0)
      target.SetKeyValue(source.KeyValue());
    else
      target.SetText(source.Text());
    fPushing = false;
  }
  void Pull() {
    if (!fModel || fPushing)
      return;
    fPulling = true;
    const QPointer<TTransLookupCombo> model = fModel;
    TdlgBaseTransaction::Guarded([&] {
      if (fWidget.Model().RowIndex() >= 0)
        model->SetKeyValue(fWidget.Model().KeyValue());
      else
        model->SetText(fWidget.Model().Text());
    });
    fPulling = false;
  }

  // Turns null if the control goes before the widget; Push and Pull then do nothing.
  QPointer<TTransLookupCombo> fModel;
  TRvsLookupCombo& fWidget;
  bool fPushing = false;
  bool fPulling = false;
};

QWidget* BuildLookup(TfmTransDialog& dialog, TTransControl* control, QWidget* parent) {
  auto* model = qobject_cast<TTransLookupCombo*>(control);
  if (!model)
    return nullptr;
  auto* widget = new TRvsLookupCombo(parent);
  widget->setObjectName(model->Name());
  // Copied once here and not by Push, so the delay has to be set on the control before its widget
  // is built.
  widget->Model().ChangeDelay = model->Model().ChangeDelay;
  (void)dialog;
  // The mirror makes the widget its parent, which deletes it.
  new TLookupMirror(*model, *widget);
  return widget;
}

} // namespace

void InstallTransElemViews() {
  static bool added = false;
  // A repeated call must not register the builder twice.
  if (added)
    return;
  added = true;
  AddTransWidgetFactory(BuildLookup);
}
