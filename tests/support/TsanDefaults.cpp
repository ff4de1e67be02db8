// ThreadSanitizer's defaults for the test programs of the TT_TSAN build: stop at the first
// report, so that the test fails where the race is.

extern "C" const char* __tsan_default_options() {
  return "halt_on_error=1:second_deadlock_stack=1";
}

extern "C" const char* __tsan_default_suppressions() {
  // mktime and localtime_r update glibc's time-zone state under a lock inside the C
  // library, which ThreadSanitizer cannot see.
  // Qt's posted-event queue hands an event to the receiving thread under a lock inside
  // libQt6Core, which is not instrumented either. The posting layer orders its messages
  // itself (an atomic in each), but only after the receiver has read the event's type.
  return "race:tzset_internal\n"
         "race_top:QEvent::type\n";
}
