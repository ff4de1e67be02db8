#pragma once
// What the graphics of this platform can do, for the defaults of the settings.

// Whether layer previews can be drawn: the default of the settings' layer-preview option.
bool LayerPreviewsAvailable();
