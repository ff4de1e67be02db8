#pragma once
// Whether the keyboard focus lies inside a container, and whether the container's window is
// the active one: the rule the activator of an active control keeps, without widgets.

#include <cstdint>

enum TActivity : uint8_t {
  acInactive, // the focus is elsewhere (or there is no container or window)
  acSelected, // the focus of an inactive window is inside the container
  acComplete, // the focus of the active window is inside the container
};

// `focusInside`: the window's focused control is the container or one of its descendants.
constexpr TActivity ActivityOf(bool hasTarget, bool hasForm, bool focusInside, bool formActive) {
  if (!hasTarget || !hasForm || !focusInside)
    return acInactive;
  return formActive ? acComplete : acSelected;
}
