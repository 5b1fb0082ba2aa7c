/*
 * Gathers the sources that make up a document's program, preferring the editor's unsaved text to
 * the file on disk, and converts between URIs and paths. program_of collects the names in the
 * document's folder, reads each through text_of and sorts it into programs or frames. The
 * resulting order fixes the file numbers that SourceIndex spans use.
 */
#include "coursels/workspace.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace coursels {
namespace {

namespace fs = std::filesystem;

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The first line that is neither blank nor a # comment decides. The carriage return counts as
// blank, so CRLF files work too.
bool has_program_line(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::size_t at = line.find_first_not_of(" \t\r");
    if (at == std::string::npos || line[at] == '#') continue;
    return line.compare(at, 8, "program ") == 0;
  }
  return false;
}

bool ends_with(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

std::string path_of_uri(const std::string& uri) {
  std::string rest = uri.rfind("file://", 0) == 0 ? uri.substr(7) : uri;
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    // A % without two hex digits after it is copied as it stands. "%20" gives 2 * 16 + 0 = 32, a
    // space.
    if (rest[i] == '%' && i + 2 < rest.size() && hex_value(rest[i + 1]) >= 0 &&
        hex_value(rest[i + 2]) >= 0) {
      path += static_cast<char>(hex_value(rest[i + 1]) * 16 + hex_value(rest[i + 2]));
      i += 2;
    } else {
      path += rest[i];
    }
  }
  return path;
}

std::string uri_of_path(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  // Unsigned bytes keep std::isalnum within its allowed range and the shift below within kHex for
  // non-ASCII text.
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri;
}

bool is_frame_source(const std::string& path) { return ends_with(path, ".frames"); }

std::vector<std::string> ProgramSources::paths() const {
  std::vector<std::string> all;
  for (const auto& source : programs) all.push_back(source.path);
  for (const auto& source : frames) all.push_back(source.path);
  return all;
}

// The index counts programs first and then frames, matching the file numbers in spans.
int ProgramSources::file_of(const std::string& path) const {
  auto all = paths();
  auto it = std::find(all.begin(), all.end(), path);
  return it == all.end() ? -1 : static_cast<int>(it - all.begin());
}

// A file that cannot be read gives an empty text.
std::string Workspace::text_of(const std::string& path) const {
  if (auto it = open_.find(path); it != open_.end()) return it->second;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

ProgramSources Workspace::program_of(const std::string& path) const {
  std::set<std::string> names;
  const fs::path folder = fs::path(path).parent_path();
  std::error_code error;
  // With the error code, a folder that cannot be opened gives no entries instead of an exception.
  for (const auto& entry : fs::directory_iterator(folder.empty() ? "." : folder, error)) {
    if (!entry.is_regular_file(error)) continue;
    // Built from `folder` so that a file spelled the same in open_ falls together with it in the
    // set.
    std::string name = (folder / entry.path().filename()).string();
    if (ends_with(name, ".crs") || is_frame_source(name)) names.insert(name);
  }
  // Adds documents that are open but not yet saved to disk.
  for (const auto& [open_path, text] : open_)
    if (fs::path(open_path).parent_path() == folder &&
        (ends_with(open_path, ".crs") || is_frame_source(open_path)))
      names.insert(open_path);
  names.insert(path);

  ProgramSources sources;
  for (const auto& name : names) {
    SourceText source{name, text_of(name)};
    if (is_frame_source(name)) {
      sources.frames.push_back(std::move(source));
    } else if (has_program_line(source.text)) {
      // Goes to the front, ahead of sources already added; the others keep the set's name order.
      sources.programs.insert(sources.programs.begin(), std::move(source));
    } else {
      sources.programs.push_back(std::move(source));
    }
  }
  return sources;
}

}  // namespace coursels
