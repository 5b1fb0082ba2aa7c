// The texts the language server reads: the editor's open documents over the files on disk, and
// the program a document belongs to (the course sources and frame sources of its folder).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "coursels/source_index.h"

namespace coursels {

// file:// URIs and paths, percent-encoding undone and redone.
std::string path_of_uri(const std::string& uri);
std::string uri_of_path(const std::string& path);

bool is_frame_source(const std::string& path);

// The sources of one program: the course sources with the program line first, then the others
// by name; its frame sources by name.
struct ProgramSources {
  std::vector<SourceText> programs;
  std::vector<SourceText> frames;
  std::vector<std::string> paths() const;
  int file_of(const std::string& path) const;  // its index in paths(), or -1
};

class Workspace {
 public:
  void open(const std::string& path, std::string text) { open_[path] = std::move(text); }
  void close(const std::string& path) { open_.erase(path); }
  bool is_open(const std::string& path) const { return open_.count(path) != 0; }
  // The program `path` belongs to: every .crs and .frames file of its folder.
  ProgramSources program_of(const std::string& path) const;
  std::string text_of(const std::string& path) const;

 private:
  std::map<std::string, std::string> open_;
};

}  // namespace coursels
