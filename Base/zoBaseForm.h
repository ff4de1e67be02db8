#pragma once
// TfmBase: the localised base of the terminal's windows, and the translation of a window's
// widget tree. A form translates itself on its first show, before it is placed, so that
// its size follows the translated texts.

#include "libraries/TarvoControls/Source/TarvoForms.h"

#include <QObject>
#include <memory>
#include <vector>

struct QMetaObject;

// Expands the ${name} variables of every widget below `component` and translates frames
// (TfrBase) on their own, then expands and translates `component` from the sections of its
// class chain down from `stopClass`. A pack's "Caption" reaches a widget's text, title or
// window title.
void LocalizeComponent(QObject* component, const QMetaObject* stopClass);

// Start-up: the translator serves packs compiled into the program, with its module
// priorities and the class-name prefixes the window classes use.
void ConfigureFormsTranslator();

class TfmBase : public TTarvoForm {
  Q_OBJECT

 public:
  explicit TfmBase(QWidget* popupParent = nullptr);
  ~TfmBase() override;

  // Objects of the form's own, freed with it (last first).
  std::vector<std::unique_ptr<QObject>>& Objects() { return fObjects; }

  virtual void Localize();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::vector<std::unique_ptr<QObject>> fObjects;
  bool fLocalized = false;
};
