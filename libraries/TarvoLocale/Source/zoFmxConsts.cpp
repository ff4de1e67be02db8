#include "zoFmxConsts.h"

#include "Platform/Rtl/Exception.h"

int32_t GetSystemMetrics(int index) {
  switch (index) {
  case 2:  // vertical scroll-bar width
  case 3:  // horizontal scroll-bar height
  case 20: // vertical scroll-bar arrow height
  case 21: // horizontal scroll-bar arrow width
    return 17;
  case 32: // sizing frame width
  case 33: // sizing frame height
    return 4;
  case 71: // menu check mark
    return 15;
  default:
    check(false, "Metric not implemented");
    return 0;
  }
}
