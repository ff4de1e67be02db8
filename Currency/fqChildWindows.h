#pragma once
// The table windows of the currency edition's book actions: the order book and the
// aggregated negotiated-deal book open as the edition's order books, the negotiated-deal book as
// the edition's deal book. Needs the table windows' kinds registered first.

// Once per process, before a desktop is loaded; a code already mapped keeps its class.
void RegisterCurrencyChildWindows();
