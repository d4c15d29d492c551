// Sanitiser settings for programs that draw with Mesa's GL: with this toolchain the
// sanitiser's tracking of dynamic TLS blocks (which Mesa's drivers use) misreads glibc's
// records and can crash the leak check at exit, so those blocks are not tracked.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
