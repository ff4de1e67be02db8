#pragma once
// The records and result codes that cross the library's C boundary. They are declared once,
// in the public C header, whose static assertions pin every size and offset; the library's
// units take them from here.

#include "jxtsrl/jxtsrl.h"
