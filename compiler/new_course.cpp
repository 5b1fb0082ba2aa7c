/*
 * Creates the starting files of a course from four text templates with @NAME@, @BASE@ and @BIN@
 * fields. The course name comes from the last part of the given path and is checked first; then
 * the targets are tested for existence, the folder is made, and each template is filled in and
 * written. Nothing is touched on disk until the name and the existence tests have passed. Failures
 * come back as message texts, and an empty text means success.
 */
#include "compiler/new_course.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "libs/posix_files/posix_files.h"

namespace coursec {
namespace {

namespace fs = std::filesystem;

// The text must satisfy the parser: its first line other than comments is the program line with
// its six words. The frame numbers have to agree with kFrames: option 1 or 2 plus the 10 in the
// COMPUT line gives 11 or 12, the frames of the two pages.
constexpr const char* kProgram =
    "program @BASE@ symbols 20 strings 40\n"
    "# @BASE@: a menu of two pages. Type 1 or 2 and ENTER for a page, 3 to end; on a page,\n"
    "# ENTER goes back to the menu and F4 ends the course.\n"
    "\n"
    "routine MAIN\n"
    "  DCLNUM \"0,99,OPT,PAGE,X\"\n"
    "  KEYTRAP \"F4,LEAVE\"\n"
    "MENU:\n"
    "  SCREEN \"3\"\n"
    "  CLRSCR \"1\"\n"
    "  SHOWTX \"1,2,14,1,H,1,\"@BASE@\"\"\n"
    "  WINDOW \"5,20,12,60,1,15\"\n"
    "  SHOWTX \"7,23,15,1,H,14,1\"\n"
    "  CHOOSE \"1,1,3,OPT,Y,14,1,N\"\n"
    "  IFGOTO \"DONE,OPT,=,3\"\n"
    "  COMPUT \"PAGE,OPT,10,+\"\n"
    "  CLRSCR \"0\"\n"
    "  SHOWTX \"2,2,7,0,H,15,PAGE\"\n"
    "  SHOWTX \"22,2,7,0,H,15,2\"\n"
    "  WAITKY \"0,X,Y\"\n"
    "  goto MENU\n"
    "DONE:\n"
    "  ENDRUN \"0\"\n"
    "end\n"
    "\n"
    "# F4 on a page.\n"
    "routine LEAVE\n"
    "  ENDRUN \"4\"\n"
    "end\n";

// The marker ~ and the end character ` appear again in kSettings as highlightMarker and frameEnd,
// so a change to either belongs in both templates.
constexpr const char* kFrames =
    "%# The frames of @BASE@: the menu, the line under each page, the two pages.\n"
    "%end `\n"
    "%marker ~\n"
    "%frame 1\n"
    "~1~  The first page\n"
    "~2~  The second page\n"
    "~3~  End\n"
    "\n"
    "Type a number and press ~ENTER~.\n"
    "%frame 2\n"
    "Press ~ENTER~ for the menu, ~F4~ to end.\n"
    "%frame 11\n"
    "~The first page~\n"
    "\n"
    "Frames hold the words a course shows: edit @NAME@.frames and save.\n"
    "%frame 12\n"
    "~The second page~\n"
    "\n"
    "The statements are in @NAME@.crs; the author's guide says what each does.\n";

constexpr const char* kSettings =
    "# The settings of @BASE@ (cfgwrite makes @BASE@.CFG of them).\n"
    "colourFlag C\n"
    "printerName LPT\n"
    "demoDelay 50\n"
    "enterKey 13\n"
    "secondKey 27\n"
    "highlightMarker ~\n"
    "runMode N\n"
    "trapKey12 0\n"
    "trapKey11 0\n"
    "boxChars ╔ ═ ╗ ║ ╚ ╝\n"
    "typeAhead Y\n"
    "frameEnd `\n";

// Recipe lines must begin with a tab. The &: rule is GNU make's grouped target: one run of framec
// accounts for both the FRM and the IND file. $(BIN) is quoted so that a tools folder with spaces
// still works.
constexpr const char* kMakefile =
    "# Builds the course program @BASE@: make, make run, make watch, make check.\n"
    "BIN = @BIN@\n"
    "\n"
    "all: @BASE@ @BASE@.FRM @BASE@.IND @BASE@.CFG\n"
    "\n"
    "@BASE@: @NAME@.crs @NAME@.frames\n"
    "\t\"$(BIN)/coursec\" -o @BASE@ --frames=@NAME@.frames @NAME@.crs\n"
    "\n"
    "@BASE@.FRM @BASE@.IND &: @NAME@.frames\n"
    "\t\"$(BIN)/framec\" -o @BASE@ @NAME@.frames\n"
    "\n"
    "@BASE@.CFG: @NAME@.config\n"
    "\t\"$(BIN)/cfgwrite\" -o @BASE@.CFG @NAME@.config\n"
    "\n"
    "run: all\n"
    "\t./@BASE@ -- @BASE@\n"
    "\n"
    "watch:\n"
    "\t\"$(BIN)/coursewatch\" -o @BASE@ @NAME@.crs @NAME@.frames @NAME@.config\n"
    "\n"
    "check:\n"
    "\t\"$(BIN)/coursec\" --check --frames=@NAME@.frames @NAME@.crs\n"
    "\n"
    ".PHONY: all run watch check\n";

std::string filled(std::string text, const std::string& name, const std::string& base,
                   const std::string& bin) {
  // BIN comes last, so a tools path that happens to contain @NAME@ or @BASE@ is put in as it is
  // and not filled in again.
  const std::pair<std::string, std::string> fields[] = {
      {"@NAME@", name}, {"@BASE@", base}, {"@BIN@", bin}};
  // Each search resumes behind the value just inserted, so a value that contains its own field
  // cannot make the loop run forever.
  for (const auto& [field, value] : fields)
    for (std::size_t at = text.find(field); at != std::string::npos;
         at = text.find(field, at + value.size()))
      text.replace(at, field.size(), value);
  return text;
}

// Writes a new file; an existing one is left alone.
bool write_new(const fs::path& path, const std::string& text, std::string& error) {
  // O_EXCL makes the open fail if the file has appeared since new_course looked, so the promise
  // not to overwrite does not rest on that earlier test.
  posix_files::Descriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  // The close is checked as well, because some file systems report a failed write only then.
  if (file.get() < 0 || !posix_files::write_all(file.get(), text) || !file.close()) {
    error = path.string() + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

bool is_course_name(const std::string& name) {
  // Eight is the length of a DOS base name. Letters and digits alone also keep spaces and @ out of
  // the templates: lesson01 passes, while lesson-1 and 1lesson do not.
  if (name.empty() || name.size() > 8 || !std::isalpha(static_cast<unsigned char>(name[0])))
    return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

std::string new_course(const std::string& path, const std::string& tools, std::string& done) {
  // Normalising works on the text alone, so x/../demo becomes demo without a look at the disk.
  const fs::path folder = fs::path(path).lexically_normal();
  std::string name = folder.filename().string();
  // A path with a trailing slash, such as demo/, has an empty filename; the name is then the last
  // part of its parent path, demo.
  if (name.empty()) name = folder.parent_path().filename().string();
  if (!is_course_name(name))
    return "a course's name is 1 to 8 letters and digits, the first a letter (it names its DOS "
           "files): " +
           name;
  std::string base = name;
  for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Both loops below run over this table, so a file added here is tested for existence and written
  // too.
  const std::vector<std::pair<std::string, const char*>> files = {{name + ".crs", kProgram},
                                                                  {name + ".frames", kFrames},
                                                                  {name + ".config", kSettings},
                                                                  {"Makefile", kMakefile}};
  // Passing an error_code makes the filesystem calls report through it instead of throwing.
  std::error_code code;
  // All targets are tested before the first write, so a lone existing Makefile stops the run with
  // nothing created.
  for (const auto& [file, text] : files)
    if (fs::exists(folder / file, code))
      return (folder / file).string() + " exists; --new writes over nothing";
  // Missing parent folders are made too, and a folder that already exists is no error.
  fs::create_directories(folder, code);
  if (code) return folder.string() + ": " + code.message();
  std::string error;
  for (const auto& [file, text] : files)
    if (!write_new(folder / file, filled(text, name, base, tools), error)) return error;
  const std::string shown = folder.string();
  // Set only after the last file is written. The text ends with its own newline, so main prints it
  // as it is.
  done = "wrote " + shown + "/" + name + ".crs, " + name + ".frames, " + name +
         ".config and Makefile\n  build: make -C " + shown + "\n  run:   make -C " + shown +
         " run\n  watch: make -C " + shown + " watch\n";
  return {};
}

}  // namespace coursec
