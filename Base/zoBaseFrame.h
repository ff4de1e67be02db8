#pragma once
// TfrBase: the base of the terminal's frames, the pieces a form or a dialog embeds. A frame
// translates itself once, the first time it is shown or its form localises it.

#include <QFrame>
#include <cstdint>

class TfrBase : public QFrame {
  Q_OBJECT

 public:
  explicit TfrBase(QWidget* parent = nullptr);

  // 32-bit ARGB; 0: no colour set.
  uint32_t Color = 0;

  // LocalizeComponent(this, QFrame); later calls do nothing.
  virtual void Localize();
  // The nearest window up the parent chain, or none.
  QWidget* ParentForm() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool fLocalized = false;
};

// A frame whose actions the action updater's passes include although it lies outside the
// active and the main window (a frame of a floating panel, say); it leaves when destroyed.
// Nothing without an action updater.
void RegisterActionFrame(QObject* frame);
void UnregisterActionFrame(QObject* frame);
