#pragma once
// The desktop's busy look: while the desktop manager loads or closes windows, a curtain in
// the board's colour covers the desktop area and the hour-glass is shown. The main window's
// host calls SetBusy from the manager's busy state.

#include "Platform/Rtl/Cursors.h"

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>

class TMDIBusyCurtain {
 public:
  explicit TMDIBusyCurtain(QWidget* desktop);
  ~TMDIBusyCurtain();
  TMDIBusyCurtain(const TMDIBusyCurtain&) = delete;
  TMDIBusyCurtain& operator=(const TMDIBusyCurtain&) = delete;

  // `color` is 32-bit ARGB (0: the desktop's own background).
  void SetBusy(bool busy, uint32_t color = 0);
  QWidget* Curtain() const { return fCurtain.get(); }

 private:
  QPointer<QWidget> fDesktop;
  std::unique_ptr<QWidget> fCurtain;
  std::optional<TScreenCursorScope> fHourGlass;
};
