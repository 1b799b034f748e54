// The screenshot's shutter: two short clicks of band-passed noise, the
// second softer, as a mechanical shutter opens and closes. sox synthesises
// it (with a fixed seed, so every build writes the same sound) and lame
// encodes it as the MP3 the program loads.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/make_resources/Writers.h"

extern char** environ;

namespace resources {
namespace {

bool Run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "make_resources: %s could not be started\n", argv[0]);
    return false;
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "make_resources: %s failed\n", argv[0]);
    return false;
  }
  return true;
}

}  // namespace

bool WriteSounds(const std::string& folder) {
  std::string wave = folder + "/screenshot.wav";
  std::string mp3 = folder + "/screenshot.mp3";
  bool made = Run({"sox", "-R", "-n", "-r", "44100", "-c", "2", "-b", "16", wave,
                   "synth", "0.035", "whitenoise", "band", "2500", "1200", "fade", "q", "0.002", "0.035", "0.03",
                   "pad", "0", "0.05", ":",
                   "synth", "0.05", "whitenoise", "band", "1800", "1000", "fade", "q", "0.002", "0.05", "0.045",
                   "vol", "0.6", "pad", "0", "0.1"}) &&
              Run({"lame", "--quiet", "-b", "128", wave, mp3});
  unlink(wave.c_str());
  return made;
}

}  // namespace resources
