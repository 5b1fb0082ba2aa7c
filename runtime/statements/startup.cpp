// Start-up, close-down and ENDRUN.
#include <strings.h>

#include <cstring>
#include <string>

#include "runtime/runtime.h"

namespace course {

namespace {

// The date and time packed as DOS packs a file time: year - 1980, month, day, hour, minute and
// seconds / 2, from the top bits down.
uint32_t packed_date_time(const pc::DateTime& t) {
  return static_cast<uint32_t>(t.year - 1980) << 25 | static_cast<uint32_t>(t.month & 15) << 21 |
         static_cast<uint32_t>(t.day & 31) << 16 | static_cast<uint32_t>(t.hour & 31) << 11 |
         static_cast<uint32_t>(t.minute & 63) << 5 | static_cast<uint32_t>((t.second / 2) & 31);
}

// Whether BASE.EXTENSION names one of the program's own files, as DOS reads the name: any case,
// trailing blanks and dots dropped (so "TUTOR." is the course program file TUTOR itself).
bool is_own_file(std::string extension) {
  while (!extension.empty() && (extension.back() == ' ' || extension.back() == '.'))
    extension.pop_back();
  for (const char* own : {"", "CFG", "FRM", "IND", "EXE", "COM"})
    if (strcasecmp(extension.c_str(), own) == 0) return true;
  return false;
}

// The printer file is opened for writing and emptied: a damaged configuration must never make it
// one of the files the program runs from.
FILE* open_printer(Runtime& rt, const pc::Drives& drives, const CourseConfig& config) {
  if (std::strcmp(config.printer_name, "LPT") == 0) return drives.fopen("PRN", "w");
  std::string name = config.base_name + "." + config.printer_name;
  if (is_own_file(config.printer_name)) {
    message(rt, "\nERROR, PRINTER FILE %s IS A PROGRAM FILE", name.c_str());
    return drives.fopen("NUL", "w");
  }
  return drives.fopen(name, "w");
}

}  // namespace

void start_up(Runtime& rt, const char* base_name) {
  rt.config.base_name = base_name ? base_name : "";
  std::string config_name = rt.config.base_name + ".CFG";
  FILE* config_file = open_program_file_to_read(rt, config_name);
  if (!config_file) {
    message(rt, "\nUnable to open %s", config_name.c_str());
    exit_program(rt, kStartUpFailureStatus);
  }
  if (!open_frames(rt)) {
    std::fclose(config_file);
    exit_program(rt, kStartUpFailureStatus);
  }
  rt.cursor_end = 7;
  rt.video.cursor_lines(32, 13);
  rt.video.clear_screen();
  rt.random_state = packed_date_time(rt.machine.clock().now());

  uint8_t record[51];
  std::size_t size = std::fread(record, 1, sizeof record, config_file);
  std::fclose(config_file);
  rt.config = parse_config(rt.config.base_name, record, size);
  rt.printer_stream = open_printer(rt, rt.machine.drives(), rt.config);
  rt.traps.slot[10] = static_cast<int16_t>(rt.config.trap_key_11);  // the two configured keys
  rt.traps.slot[11] = static_cast<int16_t>(rt.config.trap_key_12);

  rt.display.kind = 'T';
  rt.symbols.pool_used = 0;
  rt.symbols.count = 0;
  rt.symbols.changed();
}

void close_down(Runtime& rt) {
  rt.video.set_mode(3);
  rt.video.cursor_lines(7, 7);
  close_frames(rt);
  if (rt.printer_stream) {
    std::fclose(rt.printer_stream);
    rt.printer_stream = nullptr;
  }
}

void inline_ENDRUN(Runtime& rt) {
  close_down(rt);
  exit_program(rt, getnum(rt, fields::ENDRUN::status));
}

}  // namespace course
