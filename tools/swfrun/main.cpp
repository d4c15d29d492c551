// swfrun [--frames N] [--timeout SECONDS] [--png PICTURE] FILE: plays the movie headless
// for exactly N movie frames (1 by default), as the host layer drives it but without a
// render back end. With --png the frames are drawn by the GLES2 back end into a GL view
// of the stage's size, and after the last frame PICTURE gets that frame as an opaque PNG.
// Standard output carries exactly the movie's trace lines, one per line; all other
// logging goes to standard error.
//
// Exit status: 0 after N frames; 1 when the movie cannot be read (a missing file, a bad
// header, an LZMA-compressed "ZWS" movie); 2 when the guard (60 s of processor time by
// default) ends the run, with a line on standard error; 3 when the picture could not be
// made (no GL context, a stage too small or too large, the file not written), with a line
// on standard error; 64 on wrong usage.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/time.h>
#include <unistd.h>

#include "tools/swfrun/MovieRun.h"

namespace {

constexpr int kExitTimeout = 2;
constexpr int kExitNoPicture = 3;
constexpr int kExitUsage = 64;
constexpr int kDefaultTimeoutSeconds = 60;

int usage() {
    std::fprintf(stderr, "usage: swfrun [--frames N] [--timeout SECONDS] [--png PICTURE] FILE\n");
    return kExitUsage;
}

void onTimeout(int) {
    static const char kMessage[] = "swfrun: processor-time guard: the run took too long; stopped\n";
    ssize_t ignored = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    (void)ignored;
    _exit(kExitTimeout);
}

// Arms (or, with 0, disarms) the guard: SIGPROF after that many seconds of processor time.
void setGuard(int seconds) {
    itimerval guard = {};
    guard.it_value.tv_sec = seconds;
    setitimer(ITIMER_PROF, &guard, nullptr);
}

void printTrace(const char* line, void*) {
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
}

// A positive count, or 0 when the text is not one.
int positive(const char* text) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!end || *end || value <= 0 || value > 1000000) return 0;
    return static_cast<int>(value);
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 1;
    int timeout = kDefaultTimeoutSeconds;
    const char* file = nullptr;
    std::string picture;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            frames = positive(argv[++i]);
            if (!frames) return usage();
        } else if (std::strcmp(argv[i], "--timeout") == 0 && i + 1 < argc) {
            timeout = positive(argv[++i]);
            if (!timeout) return usage();
        } else if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc && argv[i + 1][0]) {
            picture = argv[++i];
        } else if (!file && argv[i][0] != '-') {
            file = argv[i];
        } else {
            return usage();
        }
    }
    if (!file) return usage();

    // Lines leave at once, so that a run the guard ends keeps what it traced.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The guard counts the processor time the run spends, so a busy machine never turns
    // a slow movie into a stopped one; a run that waits rather than works is the caller's
    // to end.
    std::signal(SIGPROF, &onTimeout);
    setGuard(timeout);
    const swfrun::RunStatus status = swfrun::runMovie(file, frames, &printTrace, nullptr, picture);
    setGuard(0);
    std::fflush(stdout);
    if (status == swfrun::RUN_NO_PICTURE) return kExitNoPicture;
    return status == swfrun::RUN_OK ? 0 : 1;
}
