// Sanitiser settings for test programs that start a Java VM: the VM handles SIGSEGV
// itself (it uses faults for null checks and safepoints), and it allocates memory that it
// never frees at exit.
extern "C" const char* __asan_default_options() {
    return "handle_segv=0:allow_user_segv_handler=1:detect_leaks=0:use_sigaltstack=0";
}
extern "C" const char* __tsan_default_options() { return "handle_segv=0"; }
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }
