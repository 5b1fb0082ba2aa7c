// Compressed screen pictures (.CMP files): 2-byte records, a value and a signed count, that
// expand in file order to a copy of the 16 KB display memory. PIXSHOW shows them; LOADPC and the
// picture tool read and write the same format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/pc.h"

namespace pixshow {

constexpr std::size_t kPictureBytes = pc::kDisplayBytes;
// Appends the records of `data` to `image` (kPictureBytes long) from offset `filled` on and
// returns the new fill. A count of 0 or a negative count adds nothing; a run that would pass the
// end of the image is cut there; an odd last byte has no count and is ignored.
std::size_t expand_picture(const uint8_t* data, std::size_t size, uint8_t* image,
                           std::size_t filled);
// The records that expand to the `size` bytes of `image` (runs of at most 127).
std::vector<uint8_t> compress_picture(const uint8_t* image, std::size_t size);
// Shows a 16 KB picture image: with `replace` all of it is copied into display memory; otherwise
// its displayed bytes (both scan-line banks: 0-7999 and 8192-16191) are ORed into the screen.
void show_picture(pc::Video& video, const uint8_t* image, bool replace);
// Tells a listening host what the picture `picture_name` shows: the text file of the same name
// with the extension .TXT, when there is one (at most kMaxPictureDescription bytes are read).
// Touches no file while nobody listens.
constexpr std::size_t kMaxPictureDescription = 4096;
void tell_picture_description(pc::Machine& machine, const std::string& picture_name);

}  // namespace pixshow
