#pragma once
// The fixing securities of the currency edition.

class TRvsRecord;

// The record's FIXINGDATE is not null; `wap` tells whether its SECCODE ends with "_WAPV".
bool IsFixingSecurity(TRvsRecord* record, bool& wap);
