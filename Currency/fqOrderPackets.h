#pragma once
// The currency edition's packet kinds in the packet windows: orders, swap orders,
// negotiated deals, swap negotiated deals and transfers, each with its packet table made
// from the session's transaction, and the order types a record's security allows.

#include "Core/Packets/zoOrderPacketDialogs.h"

TEditionPackets CurrencyEditionPackets();
