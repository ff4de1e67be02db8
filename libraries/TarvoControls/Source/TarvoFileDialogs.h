#pragma once
// The open and save dialogs over QFileDialog, with the filter in the terminal's form
// ("Text files|*.txt|All files|*.*"), a 1-based filter index, and the save dialog's rule that
// adds the selected filter's extension (or DefaultExt) to a name chosen without one.

#include "libraries/TarvoControls/Source/TarvoCommonDialogs.h"

#include <QString>
#include <QStringList>
#include <functional>

class QFileDialog;
class QWidget;

class TTarvoFileDialog {
 public:
  virtual ~TTarvoFileDialog() = default;

  QString Filter;
  QString FileName;
  QString InitialDir;
  QString Title;
  QString DefaultExt;
  int FilterIndex() const { return fIndex.Get(); }
  // Below 1 reads back as 1.
  void SetFilterIndex(int value) { fIndex.Set(value); }

  // Shows the dialog; true when a file was chosen (FileName and FilterIndex then hold it).
  bool Execute(QWidget* parent = nullptr);
  // Called with the dialog before it runs (tests answer it from here).
  std::function<void(QFileDialog&)> OnShow;

 protected:
  virtual void Prepare(QFileDialog& dialog) = 0;
  virtual void Accepted() {}
  TDialogFilterIndex fIndex;
};

class TTarvoOpenDialog : public TTarvoFileDialog {
 protected:
  void Prepare(QFileDialog& dialog) override;
};

class TTarvoSaveDialog : public TTarvoFileDialog {
 protected:
  void Prepare(QFileDialog& dialog) override;
  void Accepted() override;
};
