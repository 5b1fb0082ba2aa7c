// Laying out the 51-byte configuration record.
#include <cstdio>

#include "tools/authoring/config_source.h"

namespace authoring {

namespace {
void put_number(std::string& record, std::size_t offset, int value) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%3d", value);
  record.replace(offset, 3, digits, 3);
}
}  // namespace

std::string config_record(const course::CourseConfig& config) {
  std::string record(kConfigSize, ' ');
  record[0] = config.colourFlag;
  for (std::size_t k = 0; k < 3 && config.printerName[k]; ++k)
    record[7 + k] = config.printerName[k];
  put_number(record, 10, config.demoDelay);
  put_number(record, 13, config.enterKey);
  put_number(record, 16, config.secondKey);
  record[19] = config.highlightMarker;
  record[20] = config.runMode;
  put_number(record, 22, config.trapKey12);
  put_number(record, 28, config.trapKey11);
  for (std::size_t k = 0; k < 6; ++k) put_number(record, 31 + 3 * k, config.boxChars[k]);
  record[49] = config.typeAhead;
  record[50] = config.frameEnd;
  return record;
}

}  // namespace authoring
