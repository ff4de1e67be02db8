/*
 * Reports layer previews as available unconditionally, with no run-time check.
 */
#include "libraries/TarvoDraw/Source/zoGraphics.h"

bool LayerPreviewsAvailable() {
  return true;
}
