#pragma once
// The filter value editors on the screen: one row with the column's label, the condition
// text (shown while the row is not edited), the relation box with the value inputs, and the
// edit and remove buttons; alone (in the column filter) only the relation box and the inputs.
// Each frame is a thin view over an editor model (zoFilterEditor.h and the editors' units):
// the inputs forward the user's changes to the model, which writes the parameter.
//
// The frame talks to its host by two messages: the remove button posts message 2022 to the
// owner (which frees the frame when it comes up, after the click handler has returned), and a
// changed condition or height is reported at once to the parent form through
// IFilterEditorHost (message 2023; Reheight() is true while the height change is reported).
//
// GUI thread only.

#include "Base/zoBaseFrame.h"
#include "Core/Filters/zoFilterEditor.h"

#include <QPointer>
#include <functional>
#include <memory>

class IRvsFilterBrowser;
class QComboBox;
class QHBoxLayout;
class QStackedLayout;
class QToolButton;
class TfrmFilterEditor;

// What a form hosting editors is told of them (message 2023).
class IFilterEditorHost {
 public:
  virtual ~IFilterEditorHost() = default;
  virtual void FilterEditorChanged(TfrmFilterEditor* editor) = 0;
};

class TfrmFilterEditor : public TfrBase {
  Q_OBJECT

 public:
  // The row's design height; one band.
  static constexpr int kBandHeight = 32;

  // Views `model`; with `owned` the frame frees it. `owner` receives message 2022.
  TfrmFilterEditor(TFilterEditorModel* model, bool owned, QObject* owner);
  ~TfrmFilterEditor() override;

  // The frame for the column, its model made by the data-type rules (a class registered for
  // the column wins); raises "Cannot filter field "%s" of type %s" when none fits. The label
  // defaults to the column's display label.
  static TfrmFilterEditor* CreateFor(QObject* owner, IRvsFilterBrowser* browser, TRvsColumn* column,
                                     const QString& label = QString());
  // The frame for a model its host owns, of the kind the model is.
  static TfrmFilterEditor* CreateForModel(TFilterEditorModel* model, QObject* owner,
                                          const QString& label = QString());
  // A frame class for the columns the registry names `className` for.
  using TFrameFactory = std::function<TfrmFilterEditor*(QObject* owner, IRvsFilterBrowser* browser,
                                                        TRvsColumn* column)>;
  static void RegisterFrameClass(const QString& className, const TFrameFactory& factory);

  TFilterEditorModel* Model() const { return fModel; }
  TRvsColumn* Field() const { return fModel->Field(); }
  const QString& Label() const { return fLabel; }
  void SetLabel(const QString& label) { fLabel = label; }
  int BandSize() const { return fBandSize; }
  bool Enlarged() const { return fEnlarged; }
  bool Reheight() const { return fReheight; }
  bool Alone() const { return fModel->Alone(); }
  void SetAlone(bool value);
  // Binds the model to `param` and, once placed, reads it.
  void SetParam(TRvsParam* param);
  int EditResult() const { return fEditResult; }
  std::function<void(TfrmFilterEditor* sender)> OnFinished;

  // Reads the parameter into the inputs and shows the condition; runs when a bound frame
  // is first shown (and again when the host asks).
  void Setup();
  // Opens the editor's own window at `point` (screen), for the display holding `anchor`; the
  // base has none and finishes at once with result 0.
  virtual void Popup(QPoint point, QPoint anchor);
  bool Valid() const { return fModel->Valid(); }

  // The condition text as shown (also the condition box's tool tip).
  QString ConditionText() const { return fConditionText; }
  QComboBox* OperatorBox() const { return fOperator; }
  QToolButton* ModifyButton() const { return fModify; }
  QToolButton* RemoveButton() const { return fRemove; }
  QWidget* InputBox() const { return fInputBox; }
  QWidget* EditorPlace() const { return fEditorPlace; }
  QWidget* ConditionBox() const { return fCondition; }
  // The row shows its inputs (alone, or while the focus is in them).
  bool Editing() const;
  // Focuses the first value input (the relation box when the inputs are hidden).
  void FocusInput();

  // Draws or measures the condition text in the condition box; the height it takes.
  int DrawCondition(QPainter* painter, bool measure) const;

 protected:
  // Lets the model read the parameter; true when that wrote it (the host is told once).
  virtual bool SetupModel();
  // The subclass fills its inputs from the model after the model read the parameter.
  virtual void FillInputs() {}
  // The relation changed: inputs shown or hidden by the subclass.
  virtual void UpdateInputs() {}
  virtual void UpdateCondition();
  void UpdateControls();
  // The model wrote the parameter: the condition is shown again and the host is told.
  void NotifyChanged();
  void SetEnlarged(bool value);
  void Finish(int result);
  QHBoxLayout* InputLayout() const { return fInputLayout; }
  void showEvent(QShowEvent* event) override;
  virtual void ModifyClick();

  TFilterEditorModel* fModel;
  std::unique_ptr<TFilterEditorModel> fOwnedModel;
  QPointer<QObject> fOwner;
  QString fLabel;
  int fEditResult = 0;

 private:
  void OperatorChanged(int index);
  void FocusChanged(QWidget* old, QWidget* now);
  void ShowEditing(bool editing);
  void RemoveClick();

  QWidget* fFieldBox;
  QStackedLayout* fStack;
  QWidget* fCondition;
  QWidget* fEditorPlace;
  QComboBox* fOperator;
  QWidget* fInputBox;
  QHBoxLayout* fInputLayout;
  QWidget* fButtonBox;
  QToolButton* fModify;
  QToolButton* fRemove;
  QString fConditionText;
  TRvsRelationSet fListLimit;
  int fBandSize = kBandHeight;
  bool fEnlarged = false;
  bool fReheight = false;
  bool fUpdating = false;
  bool fSetupDone = false;
  bool fOverValue = false;

  friend class TConditionBox;
  friend class TFieldBox;
};

class QLineEdit;
class QRadioButton;
class QDateTimeEdit;
class TTarvoNumberEdit;
class TStringEditorModel;
class TNumberEditorModel;
class TDateTimeEditorModel;
class TBooleanEditorModel;

class TfrmStringEditor : public TfrmFilterEditor {
  Q_OBJECT
 public:
  TfrmStringEditor(TStringEditorModel* model, bool owned, QObject* owner);
  QLineEdit* Input() const { return fInput; }

 protected:
  void FillInputs() override;
  TStringEditorModel* StringModel() const;
  QLineEdit* fInput;
};

class TfrmNumberEditor : public TfrmFilterEditor {
  Q_OBJECT
 public:
  TfrmNumberEditor(TNumberEditorModel* model, bool owned, QObject* owner);
  TTarvoNumberEdit* Input() const { return fInput; }
  TTarvoNumberEdit* Addon() const { return fAddon; }
  // The same as line edits, for code that does not include the number edit.
  QLineEdit* InputEdit() const;
  QLineEdit* AddonEdit() const;

 protected:
  void FillInputs() override;
  void UpdateInputs() override;

 private:
  TNumberEditorModel* NumberModel() const;
  void Edited(TTarvoNumberEdit* edit);
  TTarvoNumberEdit* fInput;
  TTarvoNumberEdit* fAddon;
};

class TfrmDateTimeEditor : public TfrmFilterEditor {
  Q_OBJECT
 public:
  TfrmDateTimeEditor(TDateTimeEditorModel* model, bool owned, QObject* owner);
  QDateTimeEdit* Input() const { return fInput; }
  QDateTimeEdit* Addon() const { return fAddon; }

 protected:
  bool SetupModel() override;
  void FillInputs() override;
  void UpdateInputs() override;

 private:
  TDateTimeEditorModel* DateModel() const;
  QDateTimeEdit* fInput;
  QDateTimeEdit* fAddon;
  bool fFilling = false;
};

class TfrmBooleanEditor : public TfrmFilterEditor {
  Q_OBJECT
 public:
  TfrmBooleanEditor(TBooleanEditorModel* model, bool owned, QObject* owner);
  QRadioButton* InputY() const { return fInputY; }
  QRadioButton* InputN() const { return fInputN; }

 protected:
  bool SetupModel() override;
  void FillInputs() override;

 private:
  TBooleanEditorModel* BooleanModel() const;
  QRadioButton* fInputY;
  QRadioButton* fInputN;
};
