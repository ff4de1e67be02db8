#pragma once
// How far the session's start-up has come: shared by the main window and the enabling rules
// of its commands, which see the state through a snapshot.

#include <cstdint>

enum TInitializationState : uint8_t {
  isNone,
  isInitializing,
  isInitializingStep2,
  isInitialized,
};
