#pragma once
// Which build of the client library a session loads. The session settings store it and the
// connection core loads by it; both include this header, which holds nothing else.

#include <cstdint>

// dllLocal: "libjxtsrl.so" beside the program; dllBridge: the one in "bridge/".
enum TJxtSrlDllType : uint8_t { dllLocal, dllBridge };
