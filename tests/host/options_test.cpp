// pchost's command line, the virtual clock's date and the key script.
#include "host/options.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/key_script.h"

namespace {

using host::FrontendKind;
using host::Options;
using host::Speed;

TEST(Options, ParsesTheHostsOptionsUpToTheProgram) {
  Options o;
  // An empty string from parse_options means success; otherwise it is the message.
  ASSERT_EQ(host::parse_options(
                {"--frontend=none", "--keys=k", "--snapshots=s", "--dump=d.txt", "--png=p.png",
                 "--clock=virtual:1987-03-03T14:15:09", "--drive=b:/floppy", "--drive=A:.",
                 "--speed=classic", "--resume=yes", "--", "tutor", "TUTOR", "--dump=x"},
                o),
            "");
  EXPECT_EQ(o.frontend, FrontendKind::None);
  EXPECT_EQ(o.keys_file, "k");
  EXPECT_EQ(o.snapshots_dir, "s");
  EXPECT_EQ(o.dump_file, "d.txt");
  EXPECT_EQ(o.png_file, "p.png");
  EXPECT_TRUE(o.virtual_clock);
  // The date is read as it stands, with no time zone: 6270 days of 86400 seconds, plus 51309
  // seconds for 14:15:09.
  EXPECT_EQ(o.clock_start, 541779309);
  ASSERT_EQ(o.drives.size(), 2u);
  // The drive letter comes back in upper case though it was given as b, and the drives keep the
  // order of the command line.
  EXPECT_EQ(o.drives[0], std::make_pair('B', std::string("/floppy")));
  EXPECT_EQ(o.drives[1], std::make_pair('A', std::string(".")));
  EXPECT_EQ(o.speed, Speed::Classic);
  EXPECT_EQ(o.resume, host::Resume::Yes);
  // After "--" everything is the program's: its own --dump=x is passed on and does not replace
  // d.txt above.
  EXPECT_EQ(o.program, (std::vector<std::string>{"tutor", "TUTOR", "--dump=x"}));

  Options plain;
  // Without "--" the first word that is no option starts the program, so -c belongs to sh and is
  // not refused as unknown.
  ASSERT_EQ(host::parse_options({"sh", "-c", "exit 7"}, plain), "");
  EXPECT_EQ(plain.frontend, FrontendKind::Auto);
  EXPECT_FALSE(plain.virtual_clock);
  EXPECT_EQ(plain.speed, Speed::Default);
  EXPECT_EQ(plain.resume, host::Resume::Default);
  EXPECT_EQ(plain.program.size(), 3u);

  Options lines;
  ASSERT_EQ(host::parse_options({"--frontend=lines", "tutor"}, lines), "");
  EXPECT_EQ(lines.frontend, FrontendKind::Lines);

  Options later;
  // The last --clock wins, and a bare "virtual" starts at the default date.
  ASSERT_EQ(host::parse_options({"--clock=virtual", "--clock=real", "--clock=virtual", "x"}, later),
            "");
  EXPECT_TRUE(later.virtual_clock);
  EXPECT_EQ(later.clock_start, host::kDefaultVirtualStart);
}

// Each case has one thing wrong, among them a value left out, a day its month does not have (April
// 31), hour 24, and a blank where the T belongs. Only the presence of a message is checked, not
// its wording.
TEST(Options, RefusesWhatItDoesNotKnow) {
  const std::vector<std::vector<std::string>> bad = {
      {"--frontend=tv", "x"},
      {"--frontend", "x"},
      {"--speed=slow", "x"},
      {"--resume=maybe", "x"},
      {"--resume", "x"},
      {"--clock=virtual:1987-03-03", "x"},
      {"--clock=virtual:1987-13-01T00:00:00", "x"},
      {"--clock=virtual:1987-04-31T00:00:00", "x"},
      {"--clock=virtual:1987-03-03T24:00:00", "x"},
      {"--clock=virtual:1987-03-03 14:15:09", "x"},
      {"--clock=sundial", "x"},
      {"--drive=B", "x"},
      {"--drive=1:/x", "x"},
      {"--drive=B:", "x"},
      {"--loud", "x"},
  };
  for (const auto& args : bad) {
    // Fresh for each case, so nothing an earlier refusal left behind can affect the next.
    Options o;
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    EXPECT_NE(host::parse_options(args, o), "") << shown;
  }
}

// No program is the PC's prompt: the host runs COMMAND.
TEST(Options, NoProgramIsNoError) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{}, {"--"}, {"--frontend=none"}}) {
    Options o;
    EXPECT_EQ(host::parse_options(args, o), "");
    EXPECT_TRUE(o.program.empty());
  }
}

TEST(Options, DateTimeIsTheWallClockReadingAsSecondsSince1970) {
  int64_t seconds = 0;
  ASSERT_TRUE(host::parse_date_time("1970-01-01T00:00:00", seconds));
  EXPECT_EQ(seconds, 0);
  ASSERT_TRUE(host::parse_date_time("2000-02-29T23:59:59", seconds));
  // One second before 2000-03-01; 2000 is a leap year because it divides by 400, while 1999 below
  // has no February 29.
  EXPECT_EQ(seconds, 951868799);
  EXPECT_FALSE(host::parse_date_time("1999-02-29T00:00:00", seconds));
  // "+987" fills the four places of the year and would pass a number parser that takes a sign;
  // only digits will do.
  EXPECT_FALSE(host::parse_date_time("+987-03-03T14:15:09", seconds));
}

TEST(KeyScript, OneByteOrZeroAndTheNextIsOneKey) {
  // The length is given because the script holds zero bytes, at the first of which a plain C
  // string would end.
  host::KeyScript keys(std::string("a\0;\r\0\0\0", 7));
  std::vector<std::string> got;
  while (!keys.empty()) got.push_back(keys.next());
  // Seven bytes make five keys: a zero takes the byte after it, even another zero, and the last
  // zero, with nothing after it, comes alone.
  EXPECT_EQ(got, (std::vector<std::string>{"a", std::string("\0;", 2), "\r", std::string("\0\0", 2),
                                           std::string("\0", 1)}));
  // An exhausted script gives an empty string, which no real key is.
  EXPECT_EQ(keys.next(), "");
  host::KeyScript missing;
  std::string error;
  EXPECT_FALSE(missing.load("/no/such/keys", error));
  EXPECT_EQ(error, "/no/such/keys: No such file or directory");
}

// Gives each test a new folder of its own under /tmp, made in the constructor and removed with all
// its contents in the destructor, so tests neither see nor leave each other's files.
class HostFiles : public ::testing::Test {
 protected:
  std::string dir;
  HostFiles() {
    // An array and not a pointer to a literal, since mkdtemp writes the chosen name over the X's.
    char pattern[] = "/tmp/host-files-XXXXXX";
    dir = mkdtemp(pattern);
  }
  ~HostFiles() override { std::filesystem::remove_all(dir); }
  std::string read(const std::string& name) {
    std::ifstream file(dir + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }
  std::vector<std::string> entries() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(HostFiles, ReadsRegularFilesOfBoundedSizeOnly) {
  // The temporary stream closes at the end of the statement, so the ten bytes are in the file
  // before it is read.
  std::ofstream(dir + "/ten") << "0123456789";
  // Nobody opens the other end, so a plain blocking open for reading would hang the test here.
  mkfifo((dir + "/fifo").c_str(), 0600);
  // The limit is inclusive: ten bytes pass at 10 and are refused at 9. The folder, the device and
  // the fifo are refused for their kind, whatever the limit.
  struct Case {
    std::string path;
    std::size_t limit;
    std::string error;  // "" when it reads
  } cases[] = {
      {dir + "/ten", 10, ""},
      {dir + "/ten", 9, dir + "/ten: larger than 9 bytes"},
      {dir, 100, dir + ": not a regular file"},
      {"/dev/zero", 100, "/dev/zero: not a regular file"},
      {dir + "/fifo", 100, dir + "/fifo: not a regular file"},  // and it does not block
      {dir + "/none", 100, dir + "/none: No such file or directory"},
  };
  for (const Case& c : cases) {
    // Starts with other content, so a successful read must replace the bytes and not append to
    // them.
    std::string bytes = "old", error;
    EXPECT_EQ(host::read_regular_file(c.path, c.limit, bytes, error), c.error.empty()) << c.path;
    EXPECT_EQ(error, c.error);
    if (c.error.empty()) {
      EXPECT_EQ(bytes, "0123456789");
    }
  }
}

}  // namespace
