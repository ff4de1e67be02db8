#pragma once
// The day's traded value of each board: as a security's "VALTODAY" grows, the growth times
// the security's rate is added to its board's "VALTODAY". The sums are exact decimals: the
// growth keeps the scale of the security's value, and only the rate (a binary number in the
// currency table) is taken to 15 significant digits.

class TRvsRecord;

// The step for one record of "SECURITIES" (of a table in a store with "BOARDS"): nothing
// unless the table has "VALTODAY" and the record holds one. With `update` the record's
// change is the one being posted, and the growth is the value less the one before the edit
// (the whole value when that was null); a growth of 0 or less adds nothing. The rate is
// "CROSSRATE" when it holds one; else 1 without "CURRENCYID"; else the currency's rate in
// the store's "CURRENCY" (through "CURRENCYID" as a lookup key, or by its value), written
// into "CROSSRATE" when the table has it. The board is found through "SECBOARD" as a lookup
// key, or in "BOARDS" by its value; a board not found gets nothing.
void AddBoardTurnover(TRvsRecord* record, bool update);
