/*
 * Builds a small desktop on which tests can open real widget windows. BindText makes a window
 * class produce TTextWindow objects, and TWidgetDesktop::Open asks the manager for one, captions
 * it and displays it. Call BindText first, since Open relies on the Create function it sets.
 */
#pragma once
// A desktop on real widgets: the desktop manager with board panels on a screen widget and a
// window class of the widget window base.

#include "Core/Desktop/zoBaseChildFrameView.h"
#include "Core/Desktop/zoMDI.h"
#include "libraries/TarvoControls/Source/MDI.h"
#include "tests/Core/Desktop/MDIFixture.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tt_test {

class TTextWindow : public TfrBaseChild {
 public:
  TTextWindow(TMDIManager& manager, const TBaseChildClass& clazz)
      : TfrBaseChild(manager), fClass(clazz) {
    auto* layout = new QVBoxLayout(this);
    Label = new QLabel(this);
    layout->addWidget(Label);
  }
  const TBaseChildClass& Class() const override { return fClass; }
  QString LayoutCode() const override { return Code; }
  void SetDefaultLayout() override {}

  QLabel* Label = nullptr;
  QString Code;

 private:
  const TBaseChildClass& fClass;
};

inline void BindText(TBaseChildClass& clazz) {
  const TBaseChildClass* self = &clazz;
  // Keeps the address of clazz, which therefore has to outlive the manager; the windows hold a
  // reference to it too.
  clazz.Create = [self](TMDIManager& manager) -> std::unique_ptr<TBaseChild> {
    return std::make_unique<TTextWindow>(manager, *self);
  };
}

struct TWidgetDesktop {
  explicit TWidgetDesktop(int width = 800, int height = 520) {
    Screen.resize(width, height);
    // The lambda holds this, so a copied desktop would have a manager making panels on the old
    // Screen.
    Manager = std::make_unique<TMDIManager>(&Host, [this] { return TMDIPanel::CreateOn(&Screen); });
    Manager->Snapping().SetEnabled(false);
  }
  // The manager goes while Screen and Host, both of which it uses, still exist.
  ~TWidgetDesktop() { Manager.reset(); }
  TWidgetDesktop(const TWidgetDesktop&) = delete;
  TWidgetDesktop& operator=(const TWidgetDesktop&) = delete;

  TTextWindow* Open(const TBaseChildClass& clazz, const QString& caption) {
    auto* window = dynamic_cast<TTextWindow*>(Manager->AppendChild(&clazz, {}, {}, true));
    if (!window)
      return nullptr;
    window->SetCaption(caption);
    window->Label->setText(caption);
    window->Display();
    return window;
  }

  ServiceScope<IModifierKeys> Keys{&SetModifierKeys, new TFakeModifierKeys};
  QWidget Screen;
  TFakeHost Host;
  std::unique_ptr<TMDIManager> Manager;
};

} // namespace tt_test
