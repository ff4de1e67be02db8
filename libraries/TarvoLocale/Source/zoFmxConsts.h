#pragma once
// Fixed desktop metrics for code written against a system-metrics interface.

#include <cstdint>

// 17 for the scroll-bar sizes (indexes 2, 3, 20, 21), 4 for the frame sizes (32, 33), 15
// for the menu check mark (71). Any other index raises EAssertionFailed "Metric not
// implemented".
int32_t GetSystemMetrics(int index);
