#pragma once

class QTextStream;

// Exercises the run-time layer end to end and prints one line per check; false when any
// check fails.
bool RunRtlSelfCheck(QTextStream& out);
