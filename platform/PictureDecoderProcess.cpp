#include "platform/PictureDecoderProcess.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
// This C library's header declares its functions without C linkage.
extern "C" {
#include <sys/pidfd.h>
}

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/PictureFile.h"

extern char** environ;

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// The one decoder process of the program, and whose it is.
struct Turn {
  bool taken = false;
  const std::atomic<bool>* stop = nullptr;
  int pidfd = -1;  // -1 until the process runs
};
struct DecoderState {
  std::mutex turnMutex;
  std::condition_variable turnFreed;
  Turn turn;  // guarded by turnMutex
  std::mutex programMutex;
  std::string programOverride;  // guarded by programMutex
  std::atomic<int> secondsOverride{0};
};
// Never destroyed: the picture threads' own static destructors stop their
// decodes through it at exit, in an order no file controls.
DecoderState& state = *new DecoderState;
std::mutex& turnMutex = state.turnMutex;
std::condition_variable& turnFreed = state.turnFreed;
Turn& turn = state.turn;
std::mutex& programMutex = state.programMutex;
std::string& programOverride = state.programOverride;
std::atomic<int>& secondsOverride = state.secondsOverride;

bool IsStopped(const std::atomic<bool>* stop) { return stop && stop->load(); }

std::string FindDecoderProgram() {
  {
    std::lock_guard<std::mutex> lock(programMutex);
    if (!programOverride.empty()) return programOverride;
  }
  char self[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return "lumivex-picture-decoder";
  self[length] = '\0';
  std::string folder(self);
  folder.erase(folder.rfind('/') + 1);
  return folder + "lumivex-picture-decoder";
}

int DecoderSeconds() {
  int seconds = secondsOverride.load();
  return seconds > 0 ? seconds : kDecoderSeconds;
}

bool TakeTurn(const std::atomic<bool>* stop) {
  std::unique_lock<std::mutex> lock(turnMutex);
  turnFreed.wait(lock, [&] { return !turn.taken || IsStopped(stop); });
  if (IsStopped(stop)) return false;
  turn = Turn();
  turn.taken = true;
  turn.stop = stop;
  return true;
}

// Records the running process; false (the process killed) when the stop was
// raised before it could be.
bool RecordProcess(int pidfd, const std::atomic<bool>* stop) {
  std::lock_guard<std::mutex> lock(turnMutex);
  turn.pidfd = pidfd;
  if (!IsStopped(stop)) return true;
  pidfd_send_signal(pidfd, SIGKILL, nullptr, 0);
  return false;
}

void GiveBackTurn() {
  {
    std::lock_guard<std::mutex> lock(turnMutex);
    if (turn.pidfd >= 0) close(turn.pidfd);
    turn = Turn();
  }
  turnFreed.notify_all();
}

struct Child {
  pid_t pid = -1;
  int pidfd = -1;
  int answer = -1;  // the read end of the answer pipe
};

// Starts the decoder with nothing of this program's open but the answer
// pipe, and the default signal dispositions and mask whatever this
// thread's are. The error number when it cannot be started.
int SpawnDecoder(const std::vector<std::string>& arguments, Child* child) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return errno;
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  // The readers' own complaints (libtiff's unknown tags, a dozen a file)
  // are not the user's: the refusal comes back on the answer pipe.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], kDecoderAnswerFd);
  posix_spawn_file_actions_addclosefrom_np(&actions, kDecoderAnswerFd + 1);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  int error = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(pipeFds[1]);
  if (error != 0) {
    close(pipeFds[0]);
    return error;
  }
  child->pid = pid;
  child->answer = pipeFds[0];
  // Signals go through the process's own descriptor, which can never name
  // another process once this one is reaped.
  child->pidfd = pidfd_open(pid, 0);
  if (child->pidfd < 0) {
    error = errno;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(child->answer);
    return error;
  }
  return 0;
}

enum WaitEnd { kWaitReady, kWaitStopped, kWaitTimedOut };

// Waits until fd is readable, the stop is raised or the deadline passes.
// The stop also kills the process, which makes the pipe readable at once;
// the short poll only bounds a stop that comes before the kill can.
WaitEnd WaitReadable(int fd, Clock::time_point deadline, const std::atomic<bool>* stop) {
  for (;;) {
    if (IsStopped(stop)) return kWaitStopped;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return kWaitTimedOut;
    pollfd p = {fd, POLLIN, 0};
    int ready = poll(&p, 1, (int)(left < 100 ? left : 100));
    if (ready > 0) return kWaitReady;
    if (ready < 0 && errno != EINTR) return kWaitReady;  // the read that follows tells
  }
}

enum ReadEnd { kReadWhole, kReadShort, kReadStopped, kReadTimedOut };

ReadEnd ReadAnswer(int fd, void* into, size_t size, Clock::time_point deadline, const std::atomic<bool>* stop) {
  uint8_t* bytes = (uint8_t*)into;
  size_t got = 0;
  while (got < size) {
    WaitEnd end = WaitReadable(fd, deadline, stop);
    if (end == kWaitStopped) return kReadStopped;
    if (end == kWaitTimedOut) return kReadTimedOut;
    ssize_t n = read(fd, bytes + got, size - got);
    if (n == 0) return kReadShort;
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return kReadShort;
    }
    got += (size_t)n;
  }
  return kReadWhole;
}

// What the picture's caller takes back.
struct AnswerBounds {
  int maxWidth, maxHeight;
  bool anyLayout;  // 1, 3 or 4 bytes a pixel; else 4 only
};

bool IsAnswerSound(const DecoderAnswerHeader& h, const AnswerBounds& bounds) {
  if (h.magic != kDecoderAnswerMagic || h.version != kDecoderAnswerVersion) return false;
  if (h.kind == kAnswerRefused) return h.byteCount <= kLongestRefusalText;
  if (h.kind != kAnswerPixels) return false;
  if (h.width < 1 || h.height < 1 || h.width > (uint32_t)bounds.maxWidth || h.height > (uint32_t)bounds.maxHeight)
    return false;
  bool layout = h.bytesPerPixel == 4 || (bounds.anyLayout && (h.bytesPerPixel == 1 || h.bytesPerPixel == 3));
  return layout && h.byteCount == (uint64_t)h.width * h.height * h.bytesPerPixel;
}

// A refusal's text as a line may hold it: printable, one line.
std::string CleanRefusal(const std::vector<uint8_t>& text) {
  std::string why;
  for (uint8_t c : text) why += (c >= 0x20 && c != 0x7f) ? (char)c : ' ';
  return why;
}

struct Answer {
  DecoderAnswerHeader header{};
  std::vector<uint8_t> bytes;
};

// Runs the decoder with arguments (the path last) for one answer.
PictureDecodeOutcome RunDecoder(const char* path, std::vector<std::string> arguments, const AnswerBounds& bounds,
                                const std::atomic<bool>* stop, Answer* answer) {
  if (!TakeTurn(stop)) return kPictureAbandoned;
  int seconds = DecoderSeconds();
  Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
  std::string program = FindDecoderProgram();
  arguments.insert(arguments.begin(), program);
  Child child;
  int error = SpawnDecoder(arguments, &child);
  if (error != 0) {
    GiveBackTurn();
    std::string why = "cannot be decoded: its decoder " + program + " does not start (" + std::strerror(error) + ")";
    ReportRefusedPicture(path, why.c_str());
    return kPictureNotDecoded;
  }
  bool stopped = !RecordProcess(child.pidfd, stop);
  bool timedOut = false, sound = false, damaged = false;
  if (!stopped) {
    ReadEnd end = ReadAnswer(child.answer, &answer->header, sizeof answer->header, deadline, stop);
    if (end == kReadWhole && IsAnswerSound(answer->header, bounds)) {
      answer->bytes.resize(answer->header.byteCount);
      end = ReadAnswer(child.answer, answer->bytes.data(), answer->bytes.size(), deadline, stop);
      sound = end == kReadWhole;
    } else if (end == kReadWhole) {
      // Nothing it says after such a header is read.
      damaged = true;
    }
    // The decoder ends once it has answered; one that goes on is ended at
    // its deadline like one that never answers.
    if (!damaged && end != kReadStopped && end != kReadTimedOut) {
      WaitEnd exited = WaitReadable(child.pidfd, deadline, stop);
      if (exited == kWaitStopped) end = kReadStopped;
      if (exited == kWaitTimedOut) end = kReadTimedOut;
    }
    stopped = end == kReadStopped;
    timedOut = end == kReadTimedOut;
  }
  if (stopped || timedOut || damaged) pidfd_send_signal(child.pidfd, SIGKILL, nullptr, 0);
  int status = 0;
  while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
  }
  close(child.answer);
  GiveBackTurn();
  if (stopped) return kPictureAbandoned;
  char why[160];
  if (timedOut || (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)) {
    std::snprintf(why, sizeof why, "took longer than %d s", seconds);
  } else if (WIFEXITED(status) && WEXITSTATUS(status) == kDecoderExitNeedsMemory) {
    std::snprintf(why, sizeof why, "needs more than %llu GB", kDecoderMemoryBytes >> 30);
  } else if (damaged || (WIFEXITED(status) && WEXITSTATUS(status) == 0 && !sound)) {
    std::snprintf(why, sizeof why, ": its decoder gave back a damaged answer");
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::snprintf(why, sizeof why, ": its reader crashed");
  } else if (answer->header.kind == kAnswerRefused) {
    // An empty refusal is a file that is gone: said by no line.
    if (!answer->bytes.empty()) ReportRefusedPicture(path, CleanRefusal(answer->bytes).c_str());
    return kPictureNotDecoded;
  } else {
    return kPictureDecoded;
  }
  ReportRefusedPicture(path, why);
  return kPictureNotDecoded;
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
#define LUMIVEX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMIVEX_ADDRESS_SANITIZER 1
#endif
#endif

void LimitPictureDecoder() {
  rlimit none = {0, 0};
  setrlimit(RLIMIT_CORE, &none);
#ifndef LUMIVEX_ADDRESS_SANITIZER
  rlimit memory = {kDecoderMemoryBytes, kDecoderMemoryBytes};
  setrlimit(RLIMIT_AS, &memory);
#endif
  // Processor time past the wall limit never helps: the program has ended
  // the decoder by then.
  rlimit processor = {(rlim_t)kDecoderSeconds, (rlim_t)kDecoderSeconds + 1};
  setrlimit(RLIMIT_CPU, &processor);
}

PictureDecodeOutcome DecodeMediaPictureApart(const char* path, int maxSide, const std::atomic<bool>* stop,
                                             MediaPixels* pixels) {
  *pixels = MediaPixels();
  if (!path || maxSide < 1) return kPictureNotDecoded;
  Answer answer;
  PictureDecodeOutcome outcome =
      RunDecoder(path, {"media", std::to_string(maxSide), path}, {maxSide, maxSide, true}, stop, &answer);
  if (outcome != kPictureDecoded) return outcome;
  pixels->bytes = std::move(answer.bytes);
  pixels->width = (int)answer.header.width;
  pixels->height = (int)answer.header.height;
  pixels->bytesPerPixel = (int)answer.header.bytesPerPixel;
  return kPictureDecoded;
}

PictureDecodeOutcome DecodePanelPictureApart(const char* path, int boxWidth, int boxHeight, ImageFit fit,
                                             const std::atomic<bool>* stop, PanelPixels* pixels) {
  *pixels = PanelPixels();
  if (!path || boxWidth < 1 || boxHeight < 1) return kPictureNotDecoded;
  Answer answer;
  PictureDecodeOutcome outcome = RunDecoder(
      path, {"panel", std::to_string(boxWidth), std::to_string(boxHeight), fit == kImageFill ? "fill" : "fit", path},
      {boxWidth, boxHeight, false}, stop, &answer);
  if (outcome != kPictureDecoded) return outcome;
  pixels->rows = std::move(answer.bytes);
  pixels->width = (int)answer.header.width;
  pixels->height = (int)answer.header.height;
  return kPictureDecoded;
}

void InterruptPictureDecodes() {
  {
    std::lock_guard<std::mutex> lock(turnMutex);
    if (turn.taken && turn.pidfd >= 0 && IsStopped(turn.stop)) pidfd_send_signal(turn.pidfd, SIGKILL, nullptr, 0);
  }
  turnFreed.notify_all();
}

void SetPictureDecoderProgram(const char* path) {
  std::lock_guard<std::mutex> lock(programMutex);
  programOverride = path ? path : "";
}

void SetPictureDecoderSeconds(int seconds) { secondsOverride.store(seconds); }

}  // namespace platform
