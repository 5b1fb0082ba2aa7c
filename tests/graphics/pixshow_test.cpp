// .CMP pictures: expanding records, and PIXSHOW merging a picture into display memory.
#include "pixshow/pixshow.h"

#include <sys/stat.h>

#include "graphics_fixture.h"
#include "listening_host.h"
#include "pixshow/picture.h"

namespace {

// Tests the run-length records of .CMP pictures on plain byte arrays, then runs PIXSHOW as a task
// on the fixture's machine and looks at display memory, its return value and its output. Expansion
// here starts from an image of zeros, so a byte that no record reaches reads as 0. The PixshowTest
// cases write their files to the scratch folder and set a mode before starting the program; those
// with a ListeningHost also check the text that goes with a picture.
Bytes expand(const Bytes& records) {
  Bytes image(pixshow::kPictureBytes, 0);
  pixshow::expand_picture(records.data(), records.size(), image.data(), 0);
  return image;
}

Bytes repeat(const Bytes& record, int times) {
  Bytes out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), record.begin(), record.end());
  return out;
}

// Records are value and count, and the count is a signed byte: 0 adds nothing, nor do 200 (-56)
// and 0x80 (-128). After the 80 bytes of 255 come two of 0x33 and one of 0x55, and byte 83 is
// still 0.
TEST(Picture, RecordsExpandInOrder) {
  const Bytes image = expand({255, 80, 0x11, 0, 0x22, 200, 0x33, 2, 0x44, 0x80, 0x55, 1});
  EXPECT_EQ(Bytes(image.begin(), image.begin() + 80), Bytes(80, 255));
  EXPECT_EQ(Bytes(image.begin() + 80, image.begin() + 84), (Bytes{0x33, 0x33, 0x55, 0}));
}

TEST(Picture, ExpansionStopsAtTheImageEnd) {
  // 130 runs of 127 are 16510 bytes: the image holds the first 16384 of them.
  Bytes records = repeat({0xAA, 127}, 130);
  // The 16 extra bytes of 0x5A would change if a run wrote past the image. 129 runs give 16383
  // bytes, so just one byte of the last run fits.
  Bytes image(pixshow::kPictureBytes + 16, 0x5A);
  EXPECT_EQ(pixshow::expand_picture(records.data(), records.size(), image.data(), 0),
            pixshow::kPictureBytes);
  EXPECT_EQ(Bytes(image.begin(), image.begin() + pixshow::kPictureBytes),
            Bytes(pixshow::kPictureBytes, 0xAA));
  EXPECT_EQ(Bytes(image.begin() + pixshow::kPictureBytes, image.end()), Bytes(16, 0x5A));
}

TEST(Picture, OddLastByteIsIgnored) {
  Bytes image(pixshow::kPictureBytes, 0);
  const Bytes records = {7, 3, 9};
  EXPECT_EQ(pixshow::expand_picture(records.data(), records.size(), image.data(), 0), 3u);
  EXPECT_EQ(image[3], 0);
}

TEST(Picture, CompressedImagesExpandBackUnchanged) {
  Bytes image = noise(pixshow::kPictureBytes, 7);
  // Noise seldom repeats and costs up to two bytes per byte, so without these 11000 zeros the
  // records would not come out smaller than the image.
  for (std::size_t i = 1000; i < 12000; ++i) image[i] = 0;  // long runs
  const Bytes records = pixshow::compress_picture(image.data(), image.size());
  EXPECT_LT(records.size(), image.size());
  EXPECT_EQ(expand(records), image);
}

class PixshowTest : public GraphicsTest {
 protected:
  // Runs PIXSHOW as the machine runs a program: `args` follow the program's name.
  int pixshow(std::vector<std::string> args) {
    // The program's name comes first in its argument list; args is a copy, so the caller's list
    // stays as it was.
    args.insert(args.begin(), "PIXSHOW");
    return machine->run_task({"PIXSHOW", &pixshow_main}, args);
  }
};

TEST_F(PixshowTest, SingleRecordLightsTheTopScanLine) {
  mode(6);
  write_file("TOP.CMP", {255, 80});
  // The name is given in lower case though the file is TOP.CMP, so the lookup must not depend on
  // case.
  EXPECT_EQ(pixshow({"top.cmp"}), 0);
  EXPECT_EQ(lit(), row_run(0, 0, 639));
}

TEST_F(PixshowTest, ZeroAndNegativeCountsAddNothing) {
  mode(6);
  write_file("NONE.CMP", {255, 0, 255, 200, 1, 0x80});
  pixshow({"NONE.CMP"});
  EXPECT_TRUE(lit().empty());
}

TEST_F(PixshowTest, MergesIntoTheScreenAndTwiceIsOnce) {
  mode(6);
  machine->video().move_cursor(0, 0);
  machine->video().put_cell('A', 1, 20);
  machine->video().move_cursor(12, 30);
  machine->video().put_cell('#', 1, 10);
  // Text already on the screen gives the merge something to preserve.
  const Bytes text = screen();
  Bytes picture = noise(pixshow::kPictureBytes, 3);
  for (std::size_t i = 2000; i < 12000; ++i) picture[i] = 0;  // so that the file fits 16 KB
  write_file("NOISE.CMP", pixshow::compress_picture(picture.data(), picture.size()));
  pixshow({"NOISE.CMP"});
  const Bytes once = screen();
  for (std::size_t i = 0; i < pc::kDisplayBytes; ++i) {
    const bool shown = i < 8000 || (i >= 8192 && i < 16192);
    ASSERT_EQ(once[i], shown ? (text[i] | picture[i]) : text[i]) << i;
  }
  // Merging is a bitwise or, so a second run changes nothing; an exclusive or would take the
  // picture off again.
  pixshow({"NOISE.CMP"});
  EXPECT_EQ(screen(), once);
}

TEST_F(PixshowTest, LongFilesAndLongRunsStayInsideTheScreen) {
  mode(6);
  // Only the first 16384 bytes of a file are read: the record after them is not shown.
  Bytes records = repeat({0, 0}, 8192);
  records.insert(records.end(), {255, 80});
  write_file("LONG.CMP", records);
  pixshow({"LONG.CMP"});
  EXPECT_TRUE(lit().empty());
  // Runs beyond the image are dropped; the undisplayed bank tails stay as they were.
  write_file("FULL.CMP", repeat({0xFF, 127}, 200));
  pixshow({"FULL.CMP"});
  EXPECT_EQ(lit().size(), 640u * 200u);
  // Byte 8000 is the first after the 100 lines of the first bank, and 16383 is the last of the
  // second bank's tail.
  EXPECT_EQ(display()[8000], 0);
  EXPECT_EQ(display()[16383], 0);
  // A last byte without a count is ignored.
  mode(6);
  write_file("ODD.CMP", {255, 80, 255});
  pixshow({"ODD.CMP"});
  EXPECT_EQ(lit(), row_run(0, 0, 639));
}

TEST_F(PixshowTest, MissingFileIsReportedAndNothingDrawn) {
  mode(6);
  EXPECT_NE(pixshow({"NOPE.CMP"}), 0);
  EXPECT_EQ(output(), "Unable to open NOPE.CMP\r\n");  // a file gets CR LF
  EXPECT_TRUE(lit().empty());
}

// A FIFO in the picture's place (nothing writes to it: reading would wait for ever) is no
// picture: PIXSHOW answers at once as for a missing file.
TEST_F(PixshowTest, AFifoIsReportedAsAFileItCannotOpen) {
  mode(6);
  ASSERT_EQ(::mkfifo((dir_ / "PRACT.CMP").c_str(), 0600), 0);
  EXPECT_NE(pixshow({"PRACT.CMP"}), 0);
  EXPECT_EQ(output(), "Unable to open PRACT.CMP\r\n");
  EXPECT_TRUE(lit().empty());
}

TEST_F(PixshowTest, WithoutAnArgumentItPrintsItsUsage) {
  mode(6);
  EXPECT_NE(pixshow({}), 0);
  const std::string out = output();
  // Output that starts with the usage text and has a single line feed is one line with nothing
  // before it.
  EXPECT_EQ(out.find("Usage: PIXSHOW"), 0u);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
  EXPECT_TRUE(lit().empty());
}

Bytes bytes_of(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST_F(PixshowTest, AListeningHostHearsTheDescriptionBesideThePicture) {
  write_file("PICT.CMP", {255, 80});
  write_file("PICT.TXT", bytes_of("Four graphs.\r\n  Top left: bars.\r\n"));
  write_file("BARE.CMP", {255, 80});
  write_file("NOEXT", {255, 80});
  write_file("NOEXT.TXT", bytes_of("plain"));
  write_file("LONG.CMP", {255, 80});
  write_file("LONG.TXT", bytes_of(std::string(pixshow::kMaxPictureDescription + 100, 'w')));
  Bytes quiet;
  {
    ListeningHost host(*machine, false);
    mode(6);
    pixshow({"pict.cmp"});
    EXPECT_TRUE(host.figures.empty()) << "nobody listens";
    // Kept to show, once a host listens, that the description leaves the picture itself unchanged.
    quiet = screen();
  }
  ListeningHost host(*machine, true);
  mode(6);
  pixshow({"pict.cmp"});
  EXPECT_EQ(screen(), quiet);
  pixshow({"BARE.CMP"});
  pixshow({"NOEXT"});
  pixshow({"LONG.CMP"});
  pixshow({"NONE.CMP"});
  // Five runs give three descriptions: BARE.CMP has no text beside it and NONE.CMP does not exist.
  // A line break with the indentation after it becomes one space, the final break is dropped, a
  // name without extension gets .TXT added, and a long text is cut at kMaxPictureDescription.
  EXPECT_EQ(host.figures,
            (std::vector<std::string>{"Four graphs. Top left: bars.", "plain",
                                      std::string(pixshow::kMaxPictureDescription, 'w')}));
}

TEST_F(PixshowTest, TheDescriptionIsFoundWhereThePictureIs) {
  std::filesystem::create_directories(dir_ / "PICS.OLD");
  write_file("PICS.OLD/GRAPH.CMP", {255, 80});
  write_file("PICS.OLD/GRAPH.TXT", bytes_of("in the folder"));
  write_file("PICS.OLD/PLAIN", {255, 80});
  write_file("PICS.OLD/PLAIN.TXT", bytes_of("no extension"));
  // A decoy: the only dot in PICS.OLD/PLAIN belongs to the folder, and replacing what follows it
  // would lead to PICS.TXT.
  write_file("PICS.TXT", bytes_of("not the folder's"));
  ListeningHost host(*machine, true);
  mode(6);
  pixshow({"pics.old\\graph.cmp"});
  // A drive letter and backslashes must lead to the same folder as the path on disk.
  pixshow({"C:PICS.OLD\\PLAIN"});
  EXPECT_EQ(host.figures, (std::vector<std::string>{"in the folder", "no extension"}));
}

}  // namespace
