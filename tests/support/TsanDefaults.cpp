// ThreadSanitizer's defaults for the test programs of the TT_TSAN build: stop at the first
// report, so that the test fails where the race is.

extern "C" const char* __tsan_default_options() {
  return "halt_on_error=1:second_deadlock_stack=1";
}

extern "C" const char* __tsan_default_suppressions() {
  // mktime and localtime_r update glibc's time-zone state under a lock inside the C
  // library, which ThreadSanitizer cannot see.
  return "race:tzset_internal\n";
}
