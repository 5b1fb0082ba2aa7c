// LOADPC: every layout over the machine's display memory.
#include "graphics_fixture.h"
#include "listening_host.h"
#include "pixshow/picture.h"

namespace {

// Writes small files into the scratch folder, loads them with LOADPC under different layout
// letters and compares display memory with the bytes each layout should put there. Loads pass
// through a picture buffer that keeps its contents between calls, so some tests first load a
// full-size file with M to give it known bytes. The mode is set before the first load, which also
// blanks the display. The helpers flood the display with one value or put a header in front of an
// image.
class LoadpcTest : public GraphicsTest {
 protected:
  void loadpc(const char* args) { run(course::LOADPC, args); }
  // Covers the undisplayed tail of each bank too, so that a test can tell bytes that were written
  // from bytes left alone.
  void fill_screen(uint8_t value) {
    for (std::size_t offset = 0; offset < pc::kDisplayBytes; ++offset)
      machine->video().put_display_byte(static_cast<uint16_t>(offset), value, true);
  }
  static Bytes header_image(std::size_t header, const Bytes& image) {
    Bytes file(header, 0xEE);
    file.insert(file.end(), image.begin(), image.end());
    return file;
  }
};

TEST_F(LoadpcTest, CompressedWithFReplacesTheWholeScreen) {
  mode(4);
  fill_screen(0x0F);
  Bytes image(pixshow::kPictureBytes, 0);
  // Two of every three bytes stay 0. Over a screen of 0x0F these zeros show that the picture
  // replaces what was there, since a merge would leave 0x0F.
  for (std::size_t i = 0; i < image.size(); i += 3) image[i] = static_cast<uint8_t>(i / 3);
  write_file("VEK.CMP", pixshow::compress_picture(image.data(), image.size()));
  loadpc("\"VEK.CMP\",C,F");
  EXPECT_EQ(screen(), image);
}

TEST_F(LoadpcTest, CompressedWithoutFIsMergedIntoTheScreen) {
  mode(4);
  fill_screen(0x0F);
  Bytes image(pixshow::kPictureBytes, 0xF0);
  write_file("VEK.CMP", pixshow::compress_picture(image.data(), image.size()));
  loadpc("\"VEK.CMP\",C,N");
  for (std::size_t i = 0; i < pc::kDisplayBytes; ++i) {
    // Each 8192-byte bank shows 100 lines of 80 bytes, so the merge ends after 8000 bytes in each.
    // There 0x0F | 0xF0 gives 0xFF; the tails keep 0x0F.
    const bool shown = i < 8000 || (i >= 8192 && i < 16192);
    ASSERT_EQ(display()[i], shown ? 0xFF : 0x0F) << i;
  }
}

TEST_F(LoadpcTest, FileNameFromAStringVariable) {
  mode(4);
  declare_strings("12,PIC");
  course::setargs(rt, "PIC,\"TOP.CMP\"");
  course::SETSTR(rt);
  // A record is a value and a count: 80 bytes of 0xFF are one scan line, 320 dots in mode 4.
  write_file("TOP.CMP", {0xFF, 80});
  write_file("ZERO.BIN", Bytes(pixshow::kPictureBytes, 0));
  loadpc("\"ZERO.BIN\",M,0");  // the buffer keeps bytes from earlier loads
  loadpc("PIC,C");
  EXPECT_EQ(lit(), row_run(0, 0, 319));
}

TEST_F(LoadpcTest, ShortPictureShowsStaleBufferBytesWithF) {
  mode(4);
  write_file("RAW.BIN", Bytes(pixshow::kPictureBytes, 0x55));
  loadpc("\"RAW.BIN\",M,0");
  EXPECT_TRUE(lit().empty());  // M only loads
  // This expands to 80 bytes only. F then shows the whole buffer, so from byte 80 on the 0x55 of
  // the earlier load appears.
  write_file("TOP.CMP", {0xFF, 80});
  loadpc("\"TOP.CMP\",C,F");
  EXPECT_EQ(display()[0], 0xFF);
  EXPECT_EQ(display()[79], 0xFF);
  EXPECT_EQ(display()[80], 0x55);
  EXPECT_EQ(display()[16383], 0x55);
}

TEST_F(LoadpcTest, RawLoadsStayInsideThePictureBuffer) {
  mode(4);
  write_file("ZERO.BIN", Bytes(pixshow::kPictureBytes, 0));
  write_file("ONES.BIN", Bytes(1000, 0xFF));
  loadpc("\"ZERO.BIN\",M,0");
  loadpc("\"ONES.BIN\",M,16000");  // 384 bytes fit
  loadpc("\"ONES.BIN\",M,20000");  // nothing fits
  loadpc("\"ONES.BIN\",M,-5");
  // An empty file changes nothing in the buffer, but F still shows it. That makes the result of
  // the M loads visible, which draw nothing themselves.
  write_file("EMPTY.CMP", {});
  loadpc("\"EMPTY.CMP\",C,F");
  for (std::size_t i = 0; i < pc::kDisplayBytes; ++i)
    ASSERT_EQ(display()[i], i >= 16000 ? 0xFF : 0) << i;
}

TEST_F(LoadpcTest, LowerCaseCIsTheHeaderLayout) {
  mode(4);
  const Bytes image = noise(pixshow::kPictureBytes, 11);
  write_file("PIC.BIN", header_image(7, image));
  loadpc("\"PIC.BIN\",c,F");
  EXPECT_EQ(screen(), image);
  // Blanks the display, so that the B load cannot pass on the picture left by the c load.
  mode(4);
  loadpc("\"PIC.BIN\",B,F");
  EXPECT_EQ(screen(), image);
}

TEST_F(LoadpcTest, DisplayOrderLinesGoToAlternateBanks) {
  mode(4);
  const Bytes data = noise(pixshow::kPictureBytes, 5);
  write_file("LINES.BIN", header_image(256, data));
  loadpc("\"LINES.BIN\",V");
  const uint8_t* d = display();
  // The file holds lines of 80 bytes from top to bottom, even ones for the first bank and odd ones
  // for the second. Pair 1 takes file bytes 160 to 239 to offset 80 and 240 to 319 to offset 8272.
  // 101 pairs fill 8080 bytes of each bank, and the next byte stays 0.
  for (int pair = 0; pair < 101; ++pair) {
    for (int j = 0; j < 80; ++j) {
      ASSERT_EQ(d[pair * 80 + j], data[pair * 160 + j]) << pair;
      ASSERT_EQ(d[8192 + pair * 80 + j], data[pair * 160 + 80 + j]) << pair;
    }
  }
  EXPECT_EQ(d[8080], 0);
  EXPECT_EQ(d[8192 + 8080], 0);
}

TEST_F(LoadpcTest, RegionInTextMode) {
  mode(3);
  write_file("REGION.BIN", {'a', 0x1E, 'b', 0x1E, 'c', 0x2F, 'd', 0x2F});
  // The numbers after W are top row, left column, bottom row and right column, both ends included.
  // In text mode the file gives a character and an attribute for each cell.
  loadpc("\"REGION.BIN\",W,1,3,2,4");
  EXPECT_EQ(row_text(1, 3, 4), "ab");
  EXPECT_EQ(row_text(2, 3, 4), "cd");
  EXPECT_EQ(cell_attr(1, 3), 0x1E);
  EXPECT_EQ(cell_attr(2, 4), 0x2F);
  EXPECT_EQ(row_text(1, 2, 2), " ");
}

TEST_F(LoadpcTest, RegionInGraphicsModes) {
  mode(4);
  Bytes data;
  for (int i = 0; i < 16; ++i) data.push_back(static_cast<uint8_t>(i + 1));
  write_file("REGION.BIN", data);
  loadpc("\"REGION.BIN\",W,2,5,2,6");  // one text row, two byte columns, 8 dot rows
  for (int k = 0; k < 8; ++k) {
    // One text row is 8 dot rows, four in each bank, so it takes 4 * 80 = 320 bytes per bank. For
    // k = 3 the offset is 640 + 80 + 5 + 8192 = 8917, which holds file bytes 7 and 8.
    const int offset = 320 * 2 + 80 * (k / 2) + 5 + (k % 2 ? 8192 : 0);
    EXPECT_EQ(display()[offset], 2 * k + 1) << k;
    EXPECT_EQ(display()[offset + 1], 2 * k + 2) << k;
  }
}

TEST_F(LoadpcTest, RegionsBeyondTheBufferOrTheScreenAreCut) {
  mode(6);
  write_file("BIG.BIN", Bytes(pixshow::kPictureBytes + 100, 0xFF));
  loadpc("\"BIG.BIN\",W,0,0,40,79");  // 41 rows of 640 bytes: more than the buffer holds
  EXPECT_EQ(lit().size(), 640u * 200u);
  mode(3);
  loadpc("\"BIG.BIN\",W,20,70,60,200");
  EXPECT_EQ(cell_char(24, 79), 0xFF);
}

TEST_F(LoadpcTest, EgaLayoutsAreRefusedWithAMessage) {
  mode(4);
  write_file("EGA.BIN", Bytes(30000, 0xFF));
  loadpc("\"EGA.BIN\",E");
  loadpc("\"EGA.BIN\",e");
  EXPECT_TRUE(lit().empty());
  const std::string out = output();
  EXPECT_NE(out.find("LOADPC ERROR, option E needs an EGA display"), std::string::npos);
  EXPECT_NE(out.find("LOADPC ERROR, option e needs an EGA display"), std::string::npos);
}

TEST_F(LoadpcTest, AListeningHostHearsTheDescriptionOfAShownPictureOnly) {
  write_file("VEK.CMP", {0xFF, 80});
  write_file("VEK.TXT", {'T', 'i', 't', 'l', 'e', '\r', '\n', 'V', 'E', 'K'});
  write_file("RAW.BIN", Bytes(100, 0x55));
  write_file("RAW.TXT", {'r', 'a', 'w'});
  Bytes quiet;
  {
    ListeningHost host(*machine, false);
    mode(4);
    loadpc("\"VEK.CMP\",C,F");
    EXPECT_TRUE(host.figures.empty()) << "nobody listens";
    quiet = screen();
  }
  ListeningHost host(*machine, true);
  mode(4);
  loadpc("\"VEK.CMP\",C,F");
  EXPECT_EQ(screen(), quiet);
  loadpc("\"RAW.BIN\",M,0");  // loaded, not shown
  loadpc("\"RAW.BIN\",E");    // refused
  loadpc("\"RAW.BIN\",X,F");  // a 7-byte-header image, shown
  loadpc("\"NOPE.CMP\",C,F");
  // Five loads give two descriptions: M shows nothing, E is refused and NOPE.CMP does not exist.
  // The line break inside VEK.TXT is heard as one space.
  EXPECT_EQ(host.figures, (std::vector<std::string>{"Title VEK", "raw"}));
}

TEST_F(LoadpcTest, MissingFileIsReported) {
  mode(4);
  loadpc("\"NOPE.CMP\",C,F");
  EXPECT_EQ(output(), "Unable to open NOPE.CMP\r\n");
  EXPECT_TRUE(lit().empty());
}

}  // namespace
