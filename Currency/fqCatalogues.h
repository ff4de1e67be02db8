#pragma once
// The currency edition's interface catalogues "KQConfiguration05" and "KQConfiguration10",
// built into the program. Program entry registers them once, after the core has registered
// "KQConfiguration00", so that they merge over it in this order.

void RegisterCurrencyCatalogues();
