// Laying out the 51-byte configuration record.
#include <cstdio>

#include "tools/authoring/config_source.h"

namespace authoring {

namespace {
// Right-aligns the value in three columns, so 5 becomes two blanks and "5". Exactly three
// characters are copied, so a value must lie between -99 and 999 to stay whole.
void put_number(std::string& record, std::size_t offset, int value) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%3d", value);
  record.replace(offset, 3, digits, 3);
}
}  // namespace

std::string config_record(const course::CourseConfig& config) {
  // Starts all blank, so offsets 1 to 6, 21 and 25 to 27, which nothing below fills, stay blank,
  // as does the tail of a short printer name.
  std::string record(kConfigSize, ' ');
  record[0] = config.colour_flag;
  for (std::size_t k = 0; k < 3 && config.printer_name[k]; ++k)
    record[7 + k] = config.printer_name[k];
  put_number(record, 10, config.demo_delay);
  put_number(record, 13, config.enter_key);
  put_number(record, 16, config.second_key);
  record[19] = config.highlight_marker;
  record[20] = config.run_mode;
  put_number(record, 22, config.trap_key_12);
  put_number(record, 28, config.trap_key_11);
  // Offsets 31, 34 and so on to 46: the last field ends at 48, just before type_ahead.
  for (std::size_t k = 0; k < 6; ++k) put_number(record, 31 + 3 * k, config.box_chars[k]);
  record[49] = config.type_ahead;
  record[50] = config.frame_end;
  return record;
}

}  // namespace authoring
