/*
 * Runs each case as a swfrun child process and turns its exit, its trace and its pictures into a
 * Result. runCases shares the cases among worker threads, each calling judge. judge runs the movie
 * once for its trace, lets badEnd sort out crashes and timeouts, then calls judgePictures, which
 * may run the movie again to draw. Both runs go through runSwfrun, which collects standard output,
 * scans standard error and enforces a clock deadline. The trace has to be judged first, because
 * judgePictures reads the outcome and may replace it.
 */
#include "tools/conformance/SuiteRun.h"

#include "tools/conformance/PictureCheck.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace conformance {

namespace {

// A movie that traces more than this has gone wrong; the rest is not kept.
constexpr size_t kMaxOutput = 16u << 20;
// swfrun's own guard counts processor time; ours counts the clock, so it waits this many
// times as long (plus a grace) before it kills a run: room for a loaded machine, yet a run
// that blocks instead of working still ends.
constexpr int kWallClockFactor = 4;
constexpr int kGraceSeconds = 15;

const char* const kSanitizerMarks[] = {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                                       "ERROR: UndefinedBehaviorSanitizer", "runtime error:"};

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// What one swfrun process did.
struct Process {
    std::string out;
    // The sanitizer report seen on standard error, if any.
    std::string sanitizer;
    // Set only when our own deadline ended the run, not when swfrun's guard did.
    bool killed = false;
    // Stays false when the pipes or the spawn failed; status then says nothing about a run.
    bool started = false;
    int status = 0;
};

void closePipe(int fds[2]) {
    if (fds[0] >= 0) close(fds[0]);
    if (fds[1] >= 0) close(fds[1]);
}

// Standard error is only scanned: a chunk keeps the end of the one before, so that a
// mark cut in two is still found.
void scanErrors(std::string& window, const char* data, size_t size, Process& process) {
    window.append(data, size);
    // The first mark found is kept, and later reports don't replace it.
    if (process.sanitizer.empty()) {
        for (const char* mark : kSanitizerMarks) {
            if (window.find(mark) != std::string::npos) {
                process.sanitizer = mark;
                break;
            }
        }
    }
    // 256 bytes are more than the longest mark, so "runtime er" at the end of one chunk and "ror:"
    // at the start of the next still meet in the window.
    if (window.size() > 256) window.erase(0, window.size() - 256);
}

// With a picture path the run draws and writes its last frame there.
Process runSwfrun(const Case& testCase, const RunOptions& options, const std::string& picture = std::string()) {
    Process process;
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    // O_CLOEXEC matters because other workers spawn children at the same time. A child that
    // inherited these write ends would hold them open, and this run's end of output would not be
    // seen until that child exited. The dup2 actions below give the child copies without the flag.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        closePipe(out);
        closePipe(err);
        return process;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    // Named strings, because argv keeps bare pointers into them until the spawn.
    const std::string frames = std::to_string(testCase.frames);
    const std::string timeout = std::to_string(options.timeoutSeconds);
    std::vector<char*> argv = {const_cast<char*>(options.swfrun.c_str()), const_cast<char*>("--frames"),
                               const_cast<char*>(frames.c_str()), const_cast<char*>("--timeout"),
                               const_cast<char*>(timeout.c_str())};
    if (!picture.empty()) {
        argv.push_back(const_cast<char*>("--png"));
        argv.push_back(const_cast<char*>(picture.c_str()));
    }
    argv.push_back(const_cast<char*>(testCase.movie.c_str()));
    argv.push_back(nullptr);
    // The tool runs a movie per processor already: unless told otherwise, a picture run
    // rasterises on one thread of Mesa's software renderer instead of one per processor.
    std::vector<char*> environment;
    static char s_oneThread[] = "LP_NUM_THREADS=1";
    bool threadsGiven = false;
    for (char** variable = environ; *variable; ++variable) {
        threadsGiven = threadsGiven || std::strncmp(*variable, "LP_NUM_THREADS=", 15) == 0;
        environment.push_back(*variable);
    }
    if (!picture.empty() && !threadsGiven) environment.push_back(s_oneThread);
    environment.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, options.swfrun.c_str(), &actions, nullptr, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write ends, or read would never report the end of the output.
    close(out[1]);
    close(err[1]);
    if (spawned != 0) {
        close(out[0]);
        close(err[0]);
        return process;
    }
    process.started = true;

    // With the default timeout of 30 seconds this is 30 * 4 + 15 = 135 seconds after the start.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds * kWallClockFactor + kGraceSeconds);
    std::string window;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            kill(pid, SIGKILL);
            process.killed = true;
            break;
        }
        // Sleeps no longer than the time left. When nothing arrives, the next turn of the loop
        // finds the deadline passed and kills the child.
        const int ready = poll(fds, 2, static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR) break;
        for (pollfd& fd : fds) {
            if (fd.fd < 0 || !(fd.revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t got = read(fd.fd, buffer, sizeof buffer);
            // End of file or an error retires this pipe. poll ignores negative descriptors, so the
            // other pipe is still served until it ends too.
            if (got <= 0) {
                close(fd.fd);
                fd.fd = -1;
                --open;
                continue;
            }
            if (fd.fd == out[0]) {
                // Output past the limit is still read but dropped, since a child facing a full
                // pipe would block. The size is tested before appending, so the text can exceed
                // the limit by less than one buffer.
                if (process.out.size() < kMaxOutput) process.out.append(buffer, size_t(got));
            } else {
                scanErrors(window, buffer, size_t(got), process);
            }
        }
    }
    // Pipes are still open here only when the loop was left early.
    for (pollfd& fd : fds) {
        if (fd.fd >= 0) close(fd.fd);
    }
    // Reaps the child, so that no zombie stays behind, and fetches the status that badEnd decodes;
    // a signal caught meanwhile just repeats the wait.
    while (waitpid(pid, &process.status, 0) < 0 && errno == EINTR) {
    }
    return process;
}

// What ended a run badly, as an outcome: a crash or a timeout; PASS when it ran through.
Outcome badEnd(const Process& process, std::string* detail) {
    if (!process.started) {
        *detail = "swfrun did not start";
        return CRASH;
    }
    // Tested before the signal, because our SIGKILL would otherwise be reported as a crash.
    if (process.killed) {
        *detail = "killed";
        return TIMEOUT;
    }
    if (WIFSIGNALED(process.status)) {
        *detail = std::string("signal ") + strsignal(WTERMSIG(process.status));
        return CRASH;
    }
    // A report counts whatever the exit status is, even 0.
    if (!process.sanitizer.empty()) {
        *detail = process.sanitizer;
        return CRASH;
    }
    // Meaningful only now that death by a signal has been ruled out.
    const int status = WEXITSTATUS(process.status);
    if (status == 2) {
        *detail = "guard";
        return TIMEOUT;
    }
    // 1: the movie could not be read; 3: no picture could be made.
    if (status != 0 && status != 1 && status != 3) {
        *detail = "status " + std::to_string(status);
        return CRASH;
    }
    // PASS here means only that the run ended in an orderly way: statuses 1 and 3 get through too,
    // and the caller deals with them.
    return PASS;
}

// Slashes become '~' so that all pictures lie in one flat folder: "avm1/add" is drawn to
// "avm1~add.png".
std::string pictureFile(const Case& testCase, const RunOptions& options) {
    std::string name = testCase.name;
    for (char& c : name) {
        if (c == '/') c = '~';
    }
    return (std::filesystem::path(options.pictureDir) / (name + ".png")).string();
}

// The second run of a case with pictures after its last frame, and their verdicts.
void judgePictures(const Case& testCase, const RunOptions& options, Result& result) {
    bool taken = false;
    for (const ImageComparison& image : testCase.images) {
        PictureResult picture;
        picture.name = pictureName(testCase, image);
        if (image.isTakenAfter(testCase.frames)) {
            // A provisional mark: PICTURE_FAIL stands for "to be compared" until the verdict below
            // replaces it.
            picture.outcome = PICTURE_FAIL;
            taken = true;
        }
        // Pictures that aren't compared are added as well, so index i means the same comparison in
        // result.pictures and testCase.images.
        result.pictures.push_back(picture);
    }
    if (!taken) return;
    // A movie that ended badly or was never run is not run again. One whose trace merely differs
    // is still drawn.
    if (result.outcome == CRASH || result.outcome == TIMEOUT || result.outcome == OUTSIDE) {
        for (PictureResult& picture : result.pictures) {
            if (picture.outcome == PICTURE_FAIL) picture.detail = "not drawn";
        }
        return;
    }
    const std::string file = pictureFile(testCase, options);
    std::error_code error;
    // A kept picture folder may hold this file from an earlier run; without the removal, a run
    // that draws nothing would be judged by the old picture.
    std::filesystem::remove(file, error);
    const Process process = runSwfrun(testCase, options, file);
    std::string detail;
    const Outcome end = badEnd(process, &detail);
    if (end != PASS) {
        // Replaces the outcome of the trace run, even a PASS.
        result.outcome = end;
        result.detail = "picture run: " + detail;
    }
    for (size_t i = 0; i < testCase.images.size(); ++i) {
        PictureResult& picture = result.pictures[i];
        if (picture.outcome != PICTURE_FAIL) continue;
        if (end != PASS) {
            picture.detail = "not drawn";
            continue;
        }
        // One drawn file serves every comparison taken after the last frame.
        const PictureVerdict verdict =
            checkPictureFiles(file, testCase.images[i].expectedPicture, testCase.images[i].checks);
        picture.outcome = verdict.pass ? PICTURE_PASS : PICTURE_FAIL;
        picture.outliers = verdict.outliers;
        picture.detail = verdict.detail;
    }
}

Result judge(const Case& testCase, const RunOptions& options) {
    Result result;
    result.testCase = testCase;
    const std::string expected = testCase.expectedOutput.empty() ? std::string() : readWhole(testCase.expectedOutput);
    // An expected file holding nothing but line ends counts as no trace, just like a missing one.
    result.expectsNoTrace = expected.find_first_not_of("\r\n") == std::string::npos;
    if (testCase.outsideFormat) {
        result.outcome = OUTSIDE;
        // Nothing is drawn for this outcome, but the call still lists the pictures in the result.
        judgePictures(testCase, options, result);
        return result;
    }
    const Process process = runSwfrun(testCase, options);
    const Outcome end = badEnd(process, &result.detail);
    if (end != PASS) {
        result.outcome = end;
    } else if (WEXITSTATUS(process.status) == 1) {
        result.outcome = FAIL;
        result.detail = "unreadable";
    } else if (WEXITSTATUS(process.status) != 0) {
        // Status 3 passes badEnd but ends up here, because this run asked for no picture.
        result.outcome = CRASH;
        result.detail = "status " + std::to_string(WEXITSTATUS(process.status));
    } else {
        result.outcome = sameLines(process.out, expected) ? PASS : FAIL;
    }
    judgePictures(testCase, options, result);
    return result;
}

}  // namespace

const char* pictureOutcomeName(PictureOutcome outcome) {
    // The names follow the order of the enum, so a new outcome needs its name at the same
    // position.
    static const char* const kNames[PICTURE_OUTCOME_COUNT] = {"pass", "fail", "not compared"};
    return outcome >= 0 && outcome < PICTURE_OUTCOME_COUNT ? kNames[outcome] : "?";
}

const char* outcomeName(Outcome outcome) {
    static const char* const kNames[OUTCOME_COUNT] = {"pass", "fail", "crash", "timeout", "outside"};
    return outcome >= 0 && outcome < OUTCOME_COUNT ? kNames[outcome] : "?";
}

std::vector<Result> runCases(const std::vector<Case>& cases, const RunOptions& options) {
    // Sized before the threads start, so each worker writes to its own element without a lock and
    // no element moves.
    std::vector<Result> results(cases.size());
    std::atomic<size_t> next(0);
    auto work = [&]() {
        for (;;) {
            // Every index is handed out once. A worker that finishes early takes the next case, so
            // one slow movie doesn't hold up the others.
            const size_t index = next.fetch_add(1);
            if (index >= cases.size()) return;
            results[index] = judge(cases[index], options);
        }
    };
    const int jobs = options.jobs > 0 ? options.jobs : 1;
    std::vector<std::thread> workers;
    for (int i = 0; i < jobs; ++i) workers.emplace_back(work);
    // The results are complete only after every worker has been joined.
    for (std::thread& worker : workers) worker.join();
    return results;
}

}  // namespace conformance
