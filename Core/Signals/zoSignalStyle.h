#pragma once

#include <cstdint>

// How a signal's entry shows its counts: unseen and total, total only, the text alone.
enum TCaptionStyle : uint8_t { csBothActiveTotal, csTotalEventsOnly, csJustText };
