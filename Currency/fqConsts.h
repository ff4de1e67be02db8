#pragma once
// The currency edition's keyed message texts: their English defaults, which the edition's
// language pack (section "Consts") translates.

// Registers the defaults once; a key that has a default already keeps it.
void RegisterCurrencyConsts();
