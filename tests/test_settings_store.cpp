// The settings store: typed values, presence, conversions, the JSON file's
// round trip, damaged files, files that are no settings file (a device, a
// pipe, a folder, an oversized file) and failed writes.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/SettingsStore.h"

namespace {

// A file that can't be opened reads as "", just like an empty one, so whether a name exists has to
// be asked with access or lstat.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces what the file held and makes no folders, so tests that plant a file under lumivex/ must
// mkdir that folder first. The stream closes on return, which puts the whole text on disk before
// the store opens it.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Gives each test a new folder of its own. path lies in a lumivex subfolder that isn't made here:
// tests that start from a bare store leave making it to the first save, the others make it
// themselves.
class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/lumivex-settings-XXXXXX";
    // mkdtemp fills in the X's in place, so the template has to be a writable array; the name is
    // copied into folder before the array goes out of scope.
    folder = mkdtemp(tmpl);
    path = folder + "/lumivex/settings.json";
  }
  void TearDown() override {
    // Runs for every test, also for one that saves only through SaveAsAUser and never opens this
    // store, so closing has to accept a store that was never opened.
    platform::CloseSettingsStore(&store);
    std::string cmd = "rm -rf '" + folder + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string folder;
  std::string path;
  platform::SettingsStore store;
};

TEST_F(SettingsStoreTest, MissingKeysReadAsEmptyValues) {
  // No file yet is the normal first start: opening succeeds, unlike the damaged files below, where
  // it returns false.
  ASSERT_TRUE(platform::OpenSettingsStore(&store, path));
  EXPECT_FALSE(platform::HasSetting(&store, "wantedFPS"));
  // A missing key gives the zero value of the type asked for, so only HasSetting can tell it from
  // a stored 0, false or "".
  EXPECT_EQ(platform::GetSettingInteger(&store, "wantedFPS"), 0);
  EXPECT_FALSE(platform::GetSettingBool(&store, "wantedFPS"));
  EXPECT_EQ(platform::GetSettingFloat(&store, "wantedFPS"), 0.0f);
  EXPECT_EQ(platform::GetSettingString(&store, "wantedFPS"), "");
}

TEST_F(SettingsStoreTest, EveryValueTypeSurvivesARoundTrip) {
  // Mixes characters JSON must escape (newline, quote, backslash, tab) with UTF-8 characters of
  // two, three and four bytes.
  const std::string awkward = "line one\nline two = \"quoted\" \\ back\tslash, caf\xc3\xa9 \xe2\x99\xab \xf0\x9f\x8e\xb5";
  ASSERT_TRUE(platform::OpenSettingsStore(&store, path));
  platform::SetSettingInteger(&store, "wantedFPS", 60);
  // Below the 32-bit minimum of -2147483648, so a value cut to 32 bits on the way would come back
  // different.
  platform::SetSettingInteger(&store, "big", -9000000000LL);
  platform::SetSettingBool(&store, "useSBS", true);
  platform::SetSettingBool(&store, "first_time", false);
  platform::SetSettingFloat(&store, "audioSensitivity", 0.75f);
  // Unlike 0.75, a third has no exact binary form, so the file must carry enough digits to give
  // the same double back.
  platform::SetSettingDouble(&store, "number", 1.0 / 3.0);
  platform::SetSettingString(&store, "userPicture0", awkward);
  // Keys go through the same escaping as values; this one holds an equals sign, a newline and
  // quotes.
  platform::SetSettingString(&store, "a=b\n\"key\"", "value");
  platform::SetSettingString(&store, "empty", "");
  ASSERT_TRUE(platform::SynchronizeSettings(&store));

  // A second store has only the file to read from, so the values can't come from what the first
  // one still holds in memory.
  platform::SettingsStore again;
  ASSERT_TRUE(platform::OpenSettingsStore(&again, path));
  EXPECT_EQ(platform::GetSettingInteger(&again, "wantedFPS"), 60);
  EXPECT_EQ(platform::GetSettingInteger(&again, "big"), -9000000000LL);
  EXPECT_TRUE(platform::GetSettingBool(&again, "useSBS"));
  // A stored false must stay distinct from a key never set: both read as false, but only the
  // stored one is present.
  EXPECT_TRUE(platform::HasSetting(&again, "first_time"));
  EXPECT_FALSE(platform::GetSettingBool(&again, "first_time"));
  EXPECT_FLOAT_EQ(platform::GetSettingFloat(&again, "audioSensitivity"), 0.75f);
  EXPECT_DOUBLE_EQ(platform::GetSettingDouble(&again, "number"), 1.0 / 3.0);
  EXPECT_EQ(platform::GetSettingString(&again, "userPicture0"), awkward);
  EXPECT_EQ(platform::GetSettingString(&again, "a=b\n\"key\""), "value");
  EXPECT_TRUE(platform::HasSetting(&again, "empty"));
  EXPECT_EQ(platform::GetSettingString(&again, "empty"), "");
  platform::CloseSettingsStore(&again);
}

TEST_F(SettingsStoreTest, ValuesConvertBetweenTypesAsDefaultsDid) {
  ASSERT_EQ(mkdir((folder + "/lumivex").c_str(), 0700), 0);
  WriteFile(path, R"({"s12":"12","sFloat":" 2.75xyz","yes":"YES","no":"NO","t":"true","zero":"0",
                     "float":3.9,"negFloat":-3.9,"huge":1e300,"bool":true,"word":"abc","list":[1,2],
                     "int":7})");
  ASSERT_TRUE(platform::OpenSettingsStore(&store, path));
  // What each key must give as integer, float and bool. Strings give their leading number, so "
  // 2.75xyz" reads as 2 and 2.75, while "YES" and "true" are true yet 0 as numbers. Fractions are
  // cut toward zero: -3.9 gives -3, where rounding down would give -4. Out of range values stop at
  // a limit: 1e300 gives INT64_MAX and a float of about 3.4e38, not infinity. A list gives zero
  // and false.
  struct Case {
    const char* key;
    int64_t integer;
    float real;
    bool flag;
  } cases[] = {
      {"s12", 12, 12.0f, true},     {"sFloat", 2, 2.75f, true}, {"yes", 0, 0.0f, true},
      {"no", 0, 0.0f, false},       {"t", 0, 0.0f, true},       {"zero", 0, 0.0f, false},
      {"float", 3, 3.9f, true},     {"negFloat", -3, -3.9f, true},
      {"huge", INT64_MAX, 3.4e38f, true}, {"bool", 1, 1.0f, true}, {"word", 0, 0.0f, false},
      {"list", 0, 0.0f, false},     {"int", 7, 7.0f, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::GetSettingInteger(&store, c.key), c.integer) << c.key;
    EXPECT_FLOAT_EQ(platform::GetSettingFloat(&store, c.key), c.real) << c.key;
    EXPECT_EQ(platform::GetSettingBool(&store, c.key), c.flag) << c.key;
  }
  // Numbers turn into text when asked for as a string, but a list has no string form and reads as
  // "".
  EXPECT_EQ(platform::GetSettingString(&store, "int"), "7");
  EXPECT_EQ(platform::GetSettingString(&store, "list"), "");
}

TEST_F(SettingsStoreTest, UnknownKeysAreKeptWhenWritingBack) {
  ASSERT_EQ(mkdir((folder + "/lumivex").c_str(), 0700), 0);
  WriteFile(path, R"({"somethingElse":{"nested":[1,"two"]},"wantedFPS":30})");
  ASSERT_TRUE(platform::OpenSettingsStore(&store, path));
  platform::SetSettingInteger(&store, "wantedFPS", 60);
  ASSERT_TRUE(platform::SynchronizeSettings(&store));
  std::string text = ReadFile(path);
  // The nested value is looked for in the raw text, and by its innermost string, so keeping the
  // outer key with an emptied value would not pass.
  EXPECT_NE(text.find("somethingElse"), std::string::npos);
  EXPECT_NE(text.find("\"two\""), std::string::npos);
  platform::SettingsStore again;
  ASSERT_TRUE(platform::OpenSettingsStore(&again, path));
  EXPECT_EQ(platform::GetSettingInteger(&again, "wantedFPS"), 60);
  platform::CloseSettingsStore(&again);
}

TEST_F(SettingsStoreTest, DamagedFilesAreKeptAsideAndTheStoreStartsEmpty) {
  // "[1,2,3]" and "null" are well-formed JSON, so parsing alone isn't enough: the top level must
  // be an object. The last text is a complete object with one brace too many, so what follows the
  // object counts too.
  const char* damaged[] = {"{\"wantedFPS\": 60", "", "[1,2,3]", "\xff\xfe garbage", "null", "{\"a\":1}}"};
  ASSERT_EQ(mkdir((folder + "/lumivex").c_str(), 0700), 0);
  for (const char* text : damaged) {
    WriteFile(path, text);
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(platform::OpenSettingsStore(&store, path)) << text;
    std::string said = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("could not be read"), std::string::npos) << said;
    // The first text holds wantedFPS before it breaks off, and from the second round on the store
    // still has the 30 set in the round before. Neither may show: a failed open takes nothing from
    // the file and drops what the store held.
    EXPECT_FALSE(platform::HasSetting(&store, "wantedFPS"));
    EXPECT_EQ(ReadFile(path + ".damaged"), text);
    EXPECT_EQ(access(path.c_str(), F_OK), -1) << "the damaged file stays aside, not in place";
    platform::SetSettingInteger(&store, "wantedFPS", 30);
    EXPECT_TRUE(platform::SynchronizeSettings(&store));
    // Frees the name for the next round; with it taken, the next file would be kept as
    // ".damaged.1" instead.
    std::remove((path + ".damaged").c_str());
  }
}

// What the path names is the user's to choose; whatever it is, the program
// starts at once with an empty store, moves the thing itself aside (a link,
// never what it points at) and says why.
TEST_F(SettingsStoreTest, WhatIsNoSettingsFileIsKeptAsideAtOnce) {
  // make puts the thing at the path it is given and returns whether that worked; why is a piece of
  // the printed reason, not the whole line.
  const struct {
    const char* what;
    std::function<bool(const std::string&)> make;
    mode_t type;  // of what is kept aside
    const char* why;
  } cases[] = {
      {"a link to /dev/zero", [](const std::string& p) { return symlink("/dev/zero", p.c_str()) == 0; }, S_IFLNK,
       "not a regular file"},
      {"a named pipe", [](const std::string& p) { return mkfifo(p.c_str(), 0600) == 0; }, S_IFIFO,
       "not a regular file"},
      {"a folder", [](const std::string& p) { return mkdir(p.c_str(), 0700) == 0; }, S_IFDIR, "not a regular file"},
      {"a file over the bound",
       [](const std::string& p) {
         // Sparse: its size alone refuses it, nothing is read.
         return truncate((WriteFile(p, "{}"), p).c_str(), platform::kMaxSettingsFileSize + 1) == 0;
       },
       S_IFREG, "larger than"},
  };
  ASSERT_EQ(mkdir((folder + "/lumivex").c_str(), 0700), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.make(path));
    ::testing::internal::CaptureStdout();
    // Opening a pipe for reading normally waits for a writer, and /dev/zero never ends, so the
    // kind of file must be known before anything is read. If that check went missing, this call
    // could hang rather than fail.
    EXPECT_FALSE(platform::OpenSettingsStore(&store, path));
    std::string said = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("could not be read"), std::string::npos) << said;
    EXPECT_NE(said.find(c.why), std::string::npos) << said;
    EXPECT_FALSE(platform::HasSetting(&store, "first_time"));
    struct stat st;
    EXPECT_NE(lstat(path.c_str(), &st), 0) << "moved aside";
    ASSERT_EQ(lstat((path + ".damaged").c_str(), &st), 0);
    // lstat describes the link itself, so the first case shows S_IFLNK; stat would follow it and
    // show the device.
    EXPECT_EQ(st.st_mode & S_IFMT, c.type);
    // Had the move followed the link, the device would be gone from its own place.
    ASSERT_EQ(stat("/dev/zero", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    // The save that follows writes a settings file in its place.
    platform::SetSettingBool(&store, "first_time", true);
    ASSERT_TRUE(platform::SynchronizeSettings(&store));
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(std::system(("rm -rf '" + path + ".damaged'").c_str()), 0);
    std::remove(path.c_str());
  }
}

// A link to a real settings file is followed, and a store as large as other
// programs' keys can make one still loads.
TEST_F(SettingsStoreTest, ALinkedFileAndALargeFileStillLoad) {
  ASSERT_EQ(mkdir((folder + "/lumivex").c_str(), 0700), 0);
  std::string large = "{\"wantedFPS\": 30";
  const std::string filler(5300, 'x');
  // Each entry takes 5,312 bytes plus the digits of its number, so the 10,000 of them make about
  // 53.2 million bytes, just over the 52,428,800 checked below.
  for (int i = 0; i < 10000; i++) large += ",\"other" + std::to_string(i) + "\": \"" + filler + "\"";
  large += "}";
  ASSERT_GT(large.size(), 50u << 20);
  WriteFile(folder + "/real.json", large);
  ASSERT_EQ(symlink((folder + "/real.json").c_str(), path.c_str()), 0);
  ASSERT_TRUE(platform::OpenSettingsStore(&store, path));
  EXPECT_EQ(platform::GetSettingInteger(&store, "wantedFPS"), 30);
  // The last key in the file, so a load that stopped early would miss it.
  EXPECT_EQ(platform::GetSettingString(&store, "other9999"), filler);
}

TEST_F(SettingsStoreTest, ASecondDamagedFileDoesNotOverwriteTheFirst) {
  ASSERT_EQ(mkdir((folder + "/lumivex").c_str(), 0700), 0);
  WriteFile(path, "first");
  ::testing::internal::CaptureStdout();
  platform::OpenSettingsStore(&store, path);
  // The first open moved the damaged file away, so path is free again and this makes a new file
  // there.
  WriteFile(path, "second");
  platform::OpenSettingsStore(&store, path);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(ReadFile(path + ".damaged"), "first");
  EXPECT_EQ(ReadFile(path + ".damaged.1"), "second");
}

// Every name to keep a damaged file aside is taken: none of them is
// replaced, the damaged file stays where it is, and no save writes over it.
TEST_F(SettingsStoreTest, ADamagedFileWithNoNameLeftIsNeitherMovedOverAnotherNorWrittenOver) {
  ASSERT_EQ(mkdir((folder + "/lumivex").c_str(), 0700), 0);
  // i = 0 gives ".damaged" holding "old 0", and 1 to 999 give ".damaged.1" to ".damaged.999", each
  // with its own number as text, so an overwritten file can be told.
  for (int i = 0; i < 1000; i++) WriteFile(path + ".damaged" + (i ? "." + std::to_string(i) : ""), "old " + std::to_string(i));
  WriteFile(path, "newest");
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(platform::OpenSettingsStore(&store, path));
  // The store still takes values after the failed open; it is the save that must refuse, as
  // writing would destroy the only copy of the damaged file.
  platform::SetSettingInteger(&store, "wantedFPS", 60);
  std::string why;
  EXPECT_FALSE(platform::SynchronizeSettings(&store, &why));
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("not written over"), std::string::npos) << out;
  EXPECT_NE(why.find("could not be kept aside"), std::string::npos) << why;
  EXPECT_EQ(ReadFile(path), "newest");
  // The last and the first name stand for the whole row.
  EXPECT_EQ(ReadFile(path + ".damaged.999"), "old 999");
  EXPECT_EQ(ReadFile(path + ".damaged"), "old 0");
}

// A value nested deeper than the store keeps is dropped with a line; what is
// written back is of a size the next launch reads, and that launch keeps
// every setting. Indented, 6,000 levels were once 72 MB, refused as too
// large the launch after.
TEST_F(SettingsStoreTest, DeepValuesUnderUnknownKeysAreDroppedSoTheNextLaunchKeepsEverySetting) {
  ASSERT_EQ(mkdir((folder + "/lumivex").c_str(), 0700), 0);
  // Written without spaces or newlines, so it can be compared with the saved text once that is
  // stripped of both.
  const std::string shallow = "{\"a\":[1,{\"b\":[2,[3]]}]}";
  // The input itself is small, 12,000 and 200,000 bytes of brackets. It is indenting that makes it
  // grow with the square of the depth: at two spaces a level, 6,000 levels down and up again come
  // to about 2 x 6,000 x 6,000 = 72 million bytes.
  for (int depth : {6000, 100000}) {
    SCOPED_TRACE(depth);
    std::string text = "{\"wantedFPS\": 30, \"shallow\": " + shallow + ", \"deep\": ";
    text += std::string(depth, '[') + std::string(depth, ']') + "}";
    WriteFile(path, text);
    ::testing::internal::CaptureStdout();
    bool opened = platform::OpenSettingsStore(&store, path);
    std::string out = ::testing::internal::GetCapturedStdout();
    // Dropping a value that is too deep doesn't make the file damaged: the open succeeds and the
    // other settings load.
    ASSERT_TRUE(opened) << out;
    EXPECT_NE(out.find("under \"deep\" deeper than"), std::string::npos) << out;
    platform::SetSettingInteger(&store, "transition", 2);
    ASSERT_TRUE(platform::SynchronizeSettings(&store));
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // 64 << 10 is 65,536 bytes, ample for a few short settings but far too little for the deep
    // value.
    EXPECT_LT(st.st_size, 64 << 10);
    platform::CloseSettingsStore(&store);
    ::testing::internal::CaptureStdout();
    opened = platform::OpenSettingsStore(&store, path);
    out = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(opened) << out;
    EXPECT_EQ(out.find("could not be read"), std::string::npos) << out;
    EXPECT_EQ(platform::GetSettingInteger(&store, "wantedFPS"), 30);
    EXPECT_EQ(platform::GetSettingInteger(&store, "transition"), 2);
    std::string written = ReadFile(path);
    // Takes out the indentation the save adds, so that only the structure is compared.
    written.erase(std::remove_if(written.begin(), written.end(), [](char c) { return c == ' ' || c == '\n'; }),
                  written.end());
    EXPECT_NE(written.find("\"shallow\":" + shallow), std::string::npos) << "a value within the depth was changed";
  }
}

// Settings kept in another folder and linked into place (a dotfiles folder)
// stay linked: the save replaces the link's target, by a relative or an
// absolute link.
TEST_F(SettingsStoreTest, ASaveWritesThroughALinkAndKeepsIt) {
  ASSERT_EQ(mkdir((folder + "/lumivex").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((folder + "/dotfiles").c_str(), 0700), 0);
  // The relative target counts from the folder the link is in, so from lumivex/ it leads to the
  // same dotfiles file. A save that resolved it from the working directory would write elsewhere.
  for (std::string link : {folder + "/dotfiles/settings.json", std::string("../dotfiles/settings.json")}) {
    SCOPED_TRACE(link);
    // Removes the link of the round before, as symlink fails on a name that exists; in the first
    // round there is nothing to remove, so the result isn't checked.
    unlink(path.c_str());
    WriteFile(folder + "/dotfiles/settings.json", "{\"wantedFPS\": 30}");
    ASSERT_EQ(symlink(link.c_str(), path.c_str()), 0);
    ASSERT_TRUE(platform::OpenSettingsStore(&store, path));
    platform::SetSettingInteger(&store, "wantedFPS", 45);
    ASSERT_TRUE(platform::SynchronizeSettings(&store));
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    // Renaming a new file onto path itself would put a plain file where the link was; lstat shows
    // which of the two stands there.
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
    EXPECT_NE(ReadFile(folder + "/dotfiles/settings.json").find("\"wantedFPS\": 45"), std::string::npos);
  }
}

TEST_F(SettingsStoreTest, AFailedWriteLeavesThePreviousFileIntact) {
  ASSERT_TRUE(platform::OpenSettingsStore(&store, path));
  platform::SetSettingInteger(&store, "wantedFPS", 30);
  ASSERT_TRUE(platform::SynchronizeSettings(&store));
  std::string before = ReadFile(path);

  if (geteuid() == 0) {
    // root writes through permissions: block the temporary file's name instead.
    std::string temp = path + ".tmp." + std::to_string((long)getpid());
    // A folder can't be opened for writing, not even by root, so taking the name path.tmp.<pid>
    // makes the save fail before it touches the real file.
    ASSERT_EQ(mkdir(temp.c_str(), 0700), 0);
    platform::SetSettingInteger(&store, "wantedFPS", 60);
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(platform::SynchronizeSettings(&store));
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("cannot write"), std::string::npos);
    rmdir(temp.c_str());
  } else {
    // Without write permission on the folder no new file can be made in it, so the save can't
    // create its temporary file.
    ASSERT_EQ(chmod((folder + "/lumivex").c_str(), 0500), 0);
    platform::SetSettingInteger(&store, "wantedFPS", 60);
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(platform::SynchronizeSettings(&store));
    ::testing::internal::GetCapturedStdout();
    // Gives the permission back, or rm -rf in TearDown couldn't empty the folder.
    chmod((folder + "/lumivex").c_str(), 0700);
  }
  // Compares the whole text, so a half-written file would show as well as the new value 60.
  EXPECT_EQ(ReadFile(path), before);
}

// A save into store path, as a user for whom permissions count: root ignores
// them, so as root the save runs in a child with the unprivileged "nobody"
// ids. Its result, its reason and what it printed.
struct SaveOutcome {
  // Starts as false, so a pipe that can't be made or a child that dies without an answer counts as
  // a failed save with no reason.
  bool saved = false;
  std::string why;
  std::string printed;
};

// Runs the save directly for an ordinary user. As root it forks, lets the child give up its rights
// and save, and gets the outcome back through a pipe as one text, since the child's memory is not
// shared with the parent.
SaveOutcome SaveAsAUser(const std::string& path) {
  SaveOutcome outcome;
  // Uses a store of its own rather than the fixture's. Capturing starts after the open, so printed
  // holds only what the save itself says.
  auto save = [&path](SaveOutcome* out) {
    platform::SettingsStore store;
    platform::OpenSettingsStore(&store, path);
    platform::SetSettingInteger(&store, "wantedFPS", 45);
    ::testing::internal::CaptureStdout();
    out->saved = platform::SynchronizeSettings(&store, &out->why);
    out->printed = ::testing::internal::GetCapturedStdout();
    platform::CloseSettingsStore(&store);
  };
  if (geteuid() != 0) {
    save(&outcome);
    return outcome;
  }
  int channel[2];
  if (pipe(channel) != 0) return outcome;
  // Text still waiting in the buffer would be copied into the child and could come out there a
  // second time, within what the child captures.
  std::fflush(stdout);
  pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    SaveOutcome out;
    // The order matters: once setuid has given up root, the process may no longer change its
    // groups or group id.
    if (setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0) save(&out);
    else out.why = "the ids of nobody could not be taken";
    // The message is one digit for the result, the reason up to the first newline, then the
    // printed text. A save without reason or output is "1\n". The reason must hold no newline of
    // its own; the printed text may.
    std::string text = std::string(out.saved ? "1" : "0") + out.why + '\n' + out.printed;
    ssize_t n = write(channel[1], text.data(), text.size());
    // Ends the child at once, so it neither returns into the test nor runs the remaining tests a
    // second time.
    _exit(n == (ssize_t)text.size() ? 0 : 1);
  }
  // The read loop ends only when no process holds the write end open, so the parent must close its
  // own copy or it would wait forever.
  close(channel[1]);
  std::string text;
  char buffer[512];
  // Reads to the end before waitpid: a child blocked on a full pipe would never exit if the parent
  // waited for it first.
  for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) text.append(buffer, (size_t)n);
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  size_t line = text.find('\n');
  if (text.empty() || line == std::string::npos) return outcome;
  outcome.saved = text[0] == '1';
  // For "1\n" the newline is at index 1, so this takes 0 characters and the reason is "".
  outcome.why = text.substr(1, line - 1);
  outcome.printed = text.substr(line + 1);
  return outcome;
}

// What stands where the settings folder should be is named with its path,
// on screen (the reason) and on stdout alike; nothing is made through a
// link that points nowhere.
TEST_F(SettingsStoreTest, AFolderThatCannotBeMadeSaysWhatStandsInTheWay) {
  // Every user may reach the cases' folders; only "locked" takes no entry.
  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
  for (const char* name : {"link", "file", "locked", "ok"}) ASSERT_EQ(mkdir((folder + "/" + name).c_str(), 0777), 0);
  // mkdir's 0777 is cut by the umask, commonly to 0755, which would keep "nobody" from writing
  // here; chmod isn't cut.
  ASSERT_EQ(chmod((folder + "/ok").c_str(), 0777), 0);
  // The target, gone/lumivex, is never made, so the link leads nowhere.
  ASSERT_EQ(symlink((folder + "/gone/lumivex").c_str(), (folder + "/link/lumivex").c_str()), 0);
  WriteFile(folder + "/file/lumivex", "x");
  // Can be listed and entered, but nothing can be created in it.
  ASSERT_EQ(chmod((folder + "/locked").c_str(), 0555), 0);
  const struct {
    const char* what;
    std::string config;  // the configuration folder the settings go under
    std::string reason;  // "" when the save succeeds
  } cases[] = {
      {"a link to nothing", folder + "/link",
       folder + "/link/lumivex is a link to " + folder + "/gone/lumivex, which does not exist"},
      {"a plain file", folder + "/file", folder + "/file/lumivex is a file, not a folder"},
      {"a folder without permission", folder + "/locked",
       folder + "/locked/lumivex cannot be created (Permission denied)"},
      {"a folder it may write", folder + "/ok", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string settings = c.config + "/lumivex/settings.json";
    SaveOutcome saved = SaveAsAUser(settings);
    if (c.reason.empty()) {
      EXPECT_TRUE(saved.saved) << saved.why;
      EXPECT_NE(ReadFile(settings).find("\"wantedFPS\": 45"), std::string::npos);
      continue;
    }
    EXPECT_FALSE(saved.saved);
    // The caller's reason and the printed line differ in their opening words but must end in the
    // same explanation, compared here to the last character.
    EXPECT_EQ(saved.why, "cannot write " + settings + ": " + c.reason);
    EXPECT_EQ(saved.printed, "Lumivex: cannot write the settings file " + settings + ": " + c.reason + "\n");
  }
  struct stat st;
  EXPECT_NE(lstat((folder + "/gone").c_str(), &st), 0) << "a folder was made where the link points";
}

// File names are bytes: every string reads back as it was set, and one that
// is valid UTF-8 stands in the file as it is.
TEST_F(SettingsStoreTest, StringsThatAreNotUtf8ReadBackByteForByte) {
  const struct {
    const char* what;
    std::string bytes;
    const char* inFile;  // how the value stands in the file
  } cases[] = {
      {"two bytes no character starts", "/p/h\xff\xfe.jpg", "/p/h\\u0000FF\\u0000FE.jpg"},
      {"a character cut short", "bad \xc3 byte", "bad \\u0000C3 byte"},
      {"a lone continuation byte", "a\x80z", "a\\u000080z"},
      {"an overlong slash", "\xc0\xaf", "\\u0000C0\\u0000AF"},
      {"a surrogate", "\xed\xa0\x80", "\\u0000ED\\u0000A0\\u000080"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\\u0000F4\\u000090\\u000080\\u000080"},
      {"a NUL", std::string("a\0b", 3), "a\\u000000b"},
      {"valid UTF-8", "caf\xc3\xa9 \xe2\x99\xab \xf0\x9f\x8e\xb5 %FF \\x00", "caf\xc3\xa9 \xe2\x99\xab \xf0\x9f\x8e\xb5 %FF \\\\x00"},
      {"valid before and after a bad byte", "\xc3\xa9\xff\xc3\xa9", "\xc3\xa9\\u0000FF\xc3\xa9"},
  };
  ASSERT_TRUE(platform::OpenSettingsStore(&store, path));
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++)
    platform::SetSettingString(&store, ("s" + std::to_string(i)).c_str(), cases[i].bytes);
  ASSERT_TRUE(platform::SynchronizeSettings(&store));
  std::string text = ReadFile(path);
  platform::SettingsStore again;
  ASSERT_TRUE(platform::OpenSettingsStore(&again, path));
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
    SCOPED_TRACE(cases[i].what);
    std::string key = "s" + std::to_string(i);
    EXPECT_EQ(platform::GetSettingString(&again, key.c_str()), cases[i].bytes);
    // Searches for key and value together, so a value that landed under another key would not
    // match.
    EXPECT_NE(text.find("\"" + key + "\": \"" + cases[i].inFile + "\""), std::string::npos) << text;
  }
  platform::CloseSettingsStore(&again);
}

TEST(SettingsStorePath, FollowsXdgConfigHome) {
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  // Copied at once, as setenv may invalidate the text getenv pointed to; from here on oldXdg only
  // tells whether the variable was set.
  std::string saved = oldXdg ? oldXdg : "";
  setenv("XDG_CONFIG_HOME", "/tmp/xdg-test", 1);
  EXPECT_EQ(platform::DefaultSettingsPath(), "/tmp/xdg-test/lumivex/settings.json");
  // A relative value is ignored and the path falls back to .config under HOME, the same as with
  // the variable unset.
  setenv("XDG_CONFIG_HOME", "relative/path", 1);
  std::string home = std::getenv("HOME") ? std::getenv("HOME") : ".";
  EXPECT_EQ(platform::DefaultSettingsPath(), home + "/.config/lumivex/settings.json");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(platform::DefaultSettingsPath(), home + "/.config/lumivex/settings.json");
  // If the variable wasn't set before, the unsetenv above has already restored that state.
  if (oldXdg) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

}  // namespace
