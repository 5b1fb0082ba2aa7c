// The 51-byte configuration file of a course program.
#include <cstring>

#include "runtime/runtime.h"

namespace course {

namespace {

constexpr std::size_t kConfigSize = 51;

// Three bytes read as a decimal: blanks and tabs, an optional sign, digits; no digits gives 0.
int three_digit(const uint8_t* bytes) {
  // The added zero keeps decimal_value from reading on into the next field of the record.
  char field[4] = {static_cast<char>(bytes[0]), static_cast<char>(bytes[1]),
                   static_cast<char>(bytes[2]), 0};
  return static_cast<int>(decimal_value(field));
}

}  // namespace

CourseConfig parse_config(const std::string& base_name, const uint8_t* bytes, std::size_t size) {
  uint8_t record[kConfigSize];
  // A short or missing file reads as blanks from its end on: with 13 bytes, enter_key and every
  // number after it become 0.
  std::memset(record, ' ', sizeof record);
  if (bytes) std::memcpy(record, bytes, size < kConfigSize ? size : kConfigSize);

  CourseConfig config;
  config.base_name = base_name;
  config.colour_flag = static_cast<char>(record[0]);
  // A zero byte ends the name early, but blanks are copied as part of it.
  for (int i = 0; i < 3 && record[7 + i] != 0; ++i)
    config.printer_name[i] = static_cast<char>(record[7 + i]);
  config.demo_delay = three_digit(record + 10);
  config.enter_key = three_digit(record + 13);
  config.second_key = three_digit(record + 16);
  config.highlight_marker = static_cast<char>(record[19]);
  config.run_mode = static_cast<char>(record[20]);
  // Key 12 is stored ahead of key 11; the bytes between the two, 25 to 27, are not read.
  config.trap_key_12 = three_digit(record + 22);
  config.trap_key_11 = three_digit(record + 28);
  // Six numbers at offsets 31, 34 and so on to 46; the last ends at byte 48, just before
  // type_ahead.
  for (int i = 0; i < 6; ++i) config.box_chars[i] = three_digit(record + 31 + 3 * i);
  config.type_ahead = static_cast<char>(record[49]);
  config.frame_end = static_cast<char>(record[50]);
  return config;
}

}  // namespace course
