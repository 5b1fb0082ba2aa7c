// The picture tool: a .CMP picture through PNG and back is the same picture.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "graphics_fixture.h"
#include "pixshow/picture.h"

// POSIX leaves this declaration to the program; the tool is started with the test's own
// environment.
extern char** environ;

namespace {

Bytes read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The image starts as zeros, so bytes that the records do not reach compare as blank.
Bytes expand_file(const std::string& name) {
  const Bytes records = read_file(name);
  Bytes image(pixshow::kPictureBytes, 0);
  pixshow::expand_picture(records.data(), records.size(), image.data(), 0);
  return image;
}

// Runs the tool with `args` (split at blanks, no shell) and returns its exit status; with `quiet`
// its complaints go nowhere.
int tool(const std::string& args, bool quiet = false) {
  std::vector<std::string> words = {CMPPIC};
  std::istringstream split(args);
  for (std::string word; split >> word;) words.push_back(word);
  std::vector<char*> argv;
  // The pointers are taken only once `words` is complete, since a growing vector would move its
  // strings and leave them dangling.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (quiet) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, CMPPIC, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number directly. Here -1 stands for a failed start, a failed
  // wait or an end by signal, and cannot be mistaken for an exit status of 0 to 255.
  if (failed != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class CmppicTest : public GraphicsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CmppicTest, PictureSurvivesTheRoundTrip) {
  Bytes image = noise(pixshow::kPictureBytes, 9);
  // Noise stays in bytes 0 to 2999 and 8192 to 11191, the start of each interlaced half of the
  // graphics memory; the long zero runs between keep the compressed file small.
  std::fill(image.begin() + 3000, image.begin() + 8192, 0);  // fits PIXSHOW's 16 KB buffer
  std::fill(image.begin() + 11192, image.end(), 0);
  write_file("IN.CMP", pixshow::compress_picture(image.data(), image.size()));
  ASSERT_EQ(tool(std::string("to-png ") + GetParam() + " IN.CMP out.png"), 0);
  ASSERT_EQ(tool("to-cmp out.png OUT.CMP"), 0);
  // Expanded images are compared, not the files, so the tool may pack the same picture into
  // different records.
  EXPECT_EQ(expand_file("OUT.CMP"), image);
}

INSTANTIATE_TEST_SUITE_P(Modes, CmppicTest,
                         ::testing::Values("--mode=6", "--mode=4 --palette=0",
                                           "--mode=4 --palette=1"));

TEST_F(GraphicsTest, PictureToolRefusesOtherSizesAndBadArguments) {
  write_file("IN.CMP", {0xFF, 80});
  // This success shows that IN.CMP is readable, so the later refusals of mode 5 and of the unknown
  // command come from the arguments.
  ASSERT_EQ(tool("to-png --mode=6 IN.CMP wide.png"), 0);
  EXPECT_NE(tool("to-cmp missing.png OUT.CMP", true), 0);
  EXPECT_NE(tool("to-png --mode=5 IN.CMP x.png", true), 0);
  EXPECT_NE(tool("sideways IN.CMP x.png", true), 0);
}

}  // namespace
