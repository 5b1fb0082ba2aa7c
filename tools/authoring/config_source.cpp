// Reading the configuration source.
#include "tools/authoring/config_source.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <vector>

#include "libs/frame_source/cp437_text.h"

namespace authoring {

namespace {

// Takes the whole text as one decimal number and leaves `out` alone on failure. The range is what
// fits the three-column fields that config_record writes. Base 10 makes "07" the number 7, not an
// octal one.
bool number_value(const std::string& text, int& out, std::string& error) {
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  // The empty text needs its own test, because strtol would stop at once on the terminator and
  // give 0. "12x" fails as strtol stops at the x; a number too big for a long is clamped by strtol
  // and so fails the range test.
  if (text.empty() || *end != '\0' || value < -99 || value > 999) {
    error = "\"" + text + "\" is not a number from -99 to 999";
    return false;
  }
  out = static_cast<int>(value);
  return true;
}

// A box character: a decimal code, or one character that is not a digit.
bool box_value(const std::string& text, int& out, std::string& error) {
  // The first character decides: "7" means code 7, not the character "7", whose code is 55.
  if (!text.empty() && text[0] >= '0' && text[0] <= '9') return number_value(text, out, error);
  char character = 0;
  if (!character_value(text, character, error)) return false;
  // Through unsigned char, so that ╔, byte 0xC9, becomes 201 and not -55 where char is signed.
  out = static_cast<unsigned char>(character);
  return true;
}

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> list;
  for (std::string word; in >> word;) list.push_back(word);
  return list;
}

// Pairs a setting's name with a pointer to the member it fills, so one loop in `setting` serves
// them all.
struct CharacterSetting {
  const char* name;
  char course::CourseConfig::*field;
};
constexpr CharacterSetting kCharacters[] = {
    {"colourFlag", &course::CourseConfig::colour_flag},
    {"highlightMarker", &course::CourseConfig::highlight_marker},
    {"runMode", &course::CourseConfig::run_mode},
    {"typeAhead", &course::CourseConfig::type_ahead},
    {"frameEnd", &course::CourseConfig::frame_end}};
struct NumberSetting {
  const char* name;
  int course::CourseConfig::*field;
};
constexpr NumberSetting kNumbers[] = {{"demoDelay", &course::CourseConfig::demo_delay},
                                      {"enterKey", &course::CourseConfig::enter_key},
                                      {"secondKey", &course::CourseConfig::second_key},
                                      {"trapKey12", &course::CourseConfig::trap_key_12},
                                      {"trapKey11", &course::CourseConfig::trap_key_11}};
constexpr const char* kTextSettings[] = {"printerName", "boxChars"};

// Finds the setting by its exact name and stores its value, or returns false with `error` set.
bool setting(course::CourseConfig& config, const std::string& name, const std::string& value,
             std::string& error) {
  for (const auto& s : kCharacters) {
    if (name == s.name) return character_value(value, config.*s.field, error);
  }
  for (const auto& s : kNumbers) {
    if (name == s.name) return number_value(value, config.*s.field, error);
  }
  if (name == "printerName") {
    std::string bytes;
    // Converted before it is measured: a character that takes several bytes in UTF-8 is one byte
    // in CP437, and the limit of 3 counts those bytes.
    if (!utf8_to_cp437(value, bytes, error)) return false;
    if (bytes.size() > 3) {
      error = "printerName has more than 3 characters";
      return false;
    }
    // Cleared first so that a shorter name leaves nothing of an earlier one: "LPT" and then "A"
    // gives "A". config_record stops at the first zero.
    std::memset(config.printer_name, 0, sizeof config.printer_name);
    std::memcpy(config.printer_name, bytes.data(), bytes.size());
    return true;
  }
  if (name == "boxChars") {
    std::vector<std::string> list = words(value);
    if (list.size() != 6) {
      error = "boxChars needs six characters";
      return false;
    }
    for (std::size_t k = 0; k < 6; ++k) {
      if (!box_value(list[k], config.box_chars[k], error)) return false;
    }
    return true;
  }
  // parse_config_source compares against this exact text to tell a bad name from a bad value, so
  // change both together.
  error = "unknown setting " + name;
  return false;
}

// The setting names, for a hint at a misspelt one.
std::vector<std::string_view> setting_names() {
  std::vector<std::string_view> names;
  for (const auto& s : kCharacters) names.push_back(s.name);
  for (const auto& s : kNumbers) names.push_back(s.name);
  names.insert(names.end(), std::begin(kTextSettings), std::end(kTextSettings));
  return names;
}

}  // namespace

// Sets only the character settings; the others keep the initial values CourseConfig gives itself.
course::CourseConfig default_config() {
  course::CourseConfig config;
  config.colour_flag = config.highlight_marker = config.run_mode = ' ';
  config.type_ahead = config.frame_end = ' ';
  return config;
}

// Goes on after a bad line, so one pass reports the errors of the whole source. A setting given
// twice keeps its later value.
void parse_config_source(const std::string& file_name, std::istream& in,
                         course::CourseConfig& config, SourceErrors& errors) {
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // getline leaves the CR of a CR LF line end in place.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t from = line.find_first_not_of(" \t");
    // "#" starts a comment only as the first character after blanks; later in the line it belongs
    // to the value.
    if (from == std::string::npos || line[from] == '#') continue;
    std::size_t space = line.find_first_of(" \t", from);
    std::string name =
        line.substr(from, space == std::string::npos ? std::string::npos : space - from);
    std::string value;
    // With no value given, the error is placed just past the end of the line.
    std::size_t value_at = line.size();
    if (space != std::string::npos) {
      // Stays npos when only blanks follow the name; the value is then empty, as if nothing
      // followed.
      std::size_t start = line.find_first_not_of(" \t", space);
      std::size_t end = line.find_last_not_of(" \t");
      if (start != std::string::npos) {
        value = line.substr(start, end - start + 1);
        value_at = start;
      }
    }
    std::string error;
    if (setting(config, name, value, error)) continue;
    // An unknown name is marked at the name, any other error at the value.
    if (error == "unknown setting " + name) {
      const std::string near = closest_name(name, setting_names());
      errors.push_back({file_name, number, error, static_cast<int>(from) + 1,
                        static_cast<int>(name.size()),
                        near.empty() ? "" : "did you mean " + near + "?", false});
    } else {
      // Columns count from 1: in "demoDelay 5x" the value starts at index 10, so the error is at
      // column 11 with length 2. The length is at least 1 so that a missing value still has a
      // place to mark.
      errors.push_back({file_name, number, error, static_cast<int>(value_at) + 1,
                        std::max<int>(static_cast<int>(value.size()), 1), "", false});
    }
  }
}

}  // namespace authoring
