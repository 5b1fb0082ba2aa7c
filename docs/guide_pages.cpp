// The author's guide, docs/guide/, written from its page sources and the statement table, with
// the screen of every example made by building the example and running it headless.
//   guide_pages SOURCES OUT TOOLS WORK
//     SOURCES  the page sources (*.md) and examples/ (NAME.crs, NAME.frames, NAME.keys)
//     OUT      where the pages go, and their screens in OUT/screens (NAME.png, NAME.txt)
//     TOOLS    the folder of coursec, framec and cfgwrite
//     WORK     a scratch folder for the examples' builds
//
// A page source is Markdown with lines of its own:
//   @statement NAME   the statement's heading, its line, how it is written and its fields table
//   @example NAME     the example's sources, its screen as a picture and as text
//   @roles            the table of field roles
//   @keys             the table of key codes for key scripts
//   @diagnostics      coursec's errors and warnings by category, from its table
// Every statement of the table must have its @statement line on exactly one page.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "compiler/diagnostics.h"
#include "docs/statement_reference.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using statement_reference::allowed;
using statement_reference::role_name;
using statement_reference::role_values;

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool write(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

// Runs argv in `folder` with its output in `log`; the exit status, or -1.
int run(const std::vector<std::string>& argv, const fs::path& folder, const fs::path& log) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t child = 0;
  int status = 0;
  int failed = posix_spawn(&child, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The screen of a pchost dump as text: in the text modes its 25 rows; in the graphics modes one
// character for each cell of 8 dot rows by 320 / 80 dots, the colour most of its lit dots have
// (blank when none is lit). Blanks at the rows' ends and empty rows at the end are left out.
std::string screen_text(const std::string& dump) {
  std::istringstream in(dump);
  std::string line;
  std::vector<std::string> rows;
  std::getline(in, line);
  const bool graphics =
      line.starts_with("mode 4") || line.starts_with("mode 5") || line.starts_with("mode 6");
  if (!graphics) {
    while (rows.size() < 25 && std::getline(in, line)) rows.push_back(line);
  } else {
    std::vector<std::string> dots;
    while (dots.size() < 200 && std::getline(in, line)) dots.push_back(line);
    const std::size_t width = dots.empty() ? 0 : dots[0].size();
    const std::size_t across = width / 80;
    for (std::size_t top = 0; across && top + 8 <= dots.size(); top += 8) {
      std::string row;
      for (std::size_t left = 0; left + across <= width; left += across) {
        int count[10] = {};
        for (std::size_t r = top; r < top + 8; ++r)
          for (std::size_t c = left; c < left + across && c < dots[r].size(); ++c)
            if (dots[r][c] > '0' && dots[r][c] <= '9') ++count[dots[r][c] - '0'];
        int best = 0;
        for (int colour = 1; colour < 10; ++colour)
          if (count[colour] > count[best]) best = colour;
        row += best ? static_cast<char>('0' + best) : ' ';
      }
      rows.push_back(row);
    }
  }
  for (auto& row : rows)
    while (!row.empty() && row.back() == ' ') row.pop_back();
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  std::string text;
  for (const auto& row : rows) text += row + "\n";
  return text;
}

struct Example {
  std::string name;
  fs::path source;  // NAME.crs
};

// Builds one example with the tools and runs it until its keys run out; its screen goes to
// OUT/screens. Returns an error message, or nothing.
std::string make_screen(const Example& example, const fs::path& tools, const fs::path& work,
                        const fs::path& screens) {
  const fs::path folder = work / example.name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path log = folder / "log";
  const fs::path examples = example.source.parent_path();
  // The program's base name, as its DOS files carry it (an example's name is at most 8 letters).
  std::string base = example.name;
  for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  fs::path frames = examples / (example.name + ".frames");
  if (!fs::exists(frames)) frames = examples / "guide.frames";
  fs::path config = examples / (example.name + ".config");
  if (!fs::exists(config)) config = examples / "guide.config";
  const fs::path keys = examples / (example.name + ".keys");
  std::vector<std::vector<std::string>> steps = {
      {(tools / "coursec").string(), "-o", (folder / base).string(), "--frames=" + frames.string(),
       example.source.string()},
      {(tools / "framec").string(), "-o", (folder / base).string(), frames.string()},
      {(tools / "cfgwrite").string(), "-o", (folder / (base + ".CFG")).string(), config.string()}};
  for (const auto& step : steps)
    if (run(step, folder, log) != 0) return "building " + base + " failed:\n" + read(log);
  const fs::path dump = folder / "screen.dump";
  const fs::path no_keys = folder / "no.keys";
  write(no_keys, "");
  const fs::path png = screens / (example.name + ".png");
  int status =
      run({(folder / base).string(), "--frontend=none", "--clock=virtual:1987-09-01T08:00:00",
           "--keys=" + (fs::exists(keys) ? keys.string() : no_keys.string()),
           "--dump=" + dump.string(), "--png=" + png.string(), "--", base},
          folder, log);
  // 124: the keys ran out at a wait, which is where an example shows its screen.
  if (status != 124 && status != 0)
    return "running " + base + " ended with " + std::to_string(status) + ":\n" + read(log);
  if (!write(screens / (example.name + ".txt"), screen_text(read(dump))))
    return "cannot write the screen of " + example.name;
  return {};
}

std::string cell(const std::string& text) {
  std::string s;
  for (char c : text) s += c == '|' ? std::string("\\|") : std::string(1, c);
  return s;
}

std::string capitalised(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 32);
  return text;
}

std::string statement_section(const course::StatementInfo& info) {
  std::ostringstream out;
  out << "### " << info.name << "\n\n"
      << capitalised(info.summary) << ".\n\n    " << info.name << " \"" << info.example << "\"\n";
  for (const auto& form : info.forms) {
    if (form.selector)
      out << "\nWhen field 0 " << (form.whole_selector ? "is `" : "begins with `") << form.selector
          << "`:\n";
    else if (info.forms.size() > 1)
      out << "\nWith any other field 0:\n";
    out << "\n| field | meaning | holds |\n|---|---|---|\n";
    for (std::size_t k = 0; k < form.fields.size(); ++k) {
      const auto& field = form.fields[k];
      out << "| " << k << (field.optional ? " (may be left out)" : "") << " | "
          << cell(field.meaning) << " | " << role_name(field.role) << ": " << cell(allowed(field))
          << " |\n";
    }
    if (form.repeat_from >= 0) {
      const std::size_t group = form.fields.size() - static_cast<std::size_t>(form.repeat_from);
      out << "\n"
          << (group > 1 ? "Fields " + std::to_string(form.repeat_from) + " to " +
                              std::to_string(form.fields.size() - 1) + " repeat as a group"
                        : "Field " + std::to_string(form.repeat_from) + " repeats")
          << (form.min_repeats ? " (at least once)" : " (any number of times, none included)")
          << ", up to the " << course::kMaxFields << " fields of an argument text.\n";
    }
  }
  return out.str();
}

std::string fenced(const std::string& text, const std::string& language = "") {
  std::string body = text;
  if (!body.empty() && body.back() != '\n') body += '\n';
  return "```" + language + "\n" + body + "```\n";
}

std::string example_section(const std::string& name, const fs::path& examples,
                            const fs::path& screens) {
  std::ostringstream out;
  out << "Example, `examples/" << name << ".crs`:\n\n"
      << fenced(read(examples / (name + ".crs")), "crs");
  if (fs::exists(examples / (name + ".frames")))
    out << "\nIts frames, `examples/" << name << ".frames`:\n\n"
        << fenced(read(examples / (name + ".frames")));
  if (fs::exists(examples / (name + ".keys"))) {
    std::string keys;
    for (unsigned char c : read(examples / (name + ".keys"))) {
      static constexpr char kHex[] = "0123456789abcdef";
      if (c >= 32 && c < 127 && c != '\\') {
        keys += static_cast<char>(c);
      } else {
        keys += "\\x";
        keys += kHex[c >> 4];
        keys += kHex[c & 15];
      }
    }
    out << "\nIts keys, `examples/" << name << ".keys`: `" << keys << "`\n";
  }
  out << "\nThe screen it shows (`pchost --frontend=none`, the keys run out at its last wait):\n\n"
      << "![" << name << "](screens/" << name << ".png)\n\n"
      << fenced(read(screens / (name + ".txt")), "text");
  return out.str();
}

std::string roles_table() {
  std::ostringstream out;
  out << "| holds | what the field may be |\n|---|---|\n";
  for (int role = 0; role <= static_cast<int>(course::FieldRole::Keyword); ++role)
    out << "| " << role_name(static_cast<course::FieldRole>(role)) << " | "
        << cell(role_values(static_cast<course::FieldRole>(role))) << " |\n";
  return out.str();
}

std::string hex_bytes(const std::string& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned char c : bytes) {
    text += "\\x";
    text += kHex[c >> 4];
    text += kHex[c & 15];
  }
  return text;
}

std::string keys_table() {
  struct Key {
    std::string name;
    std::string bytes;
    std::string statements;  // what WAITKY mode 6 and the traps see
  };
  std::vector<Key> keys;
  for (int n = 1; n <= 10; ++n)
    keys.push_back({"F" + std::to_string(n), std::string{'\0', static_cast<char>(58 + n)},
                    "scan code " + std::to_string(58 + n) + "; trapped: -" + std::to_string(n)});
  const std::pair<const char*, int> extended[] = {
      {"Up arrow", 72}, {"Down arrow", 80}, {"Left arrow", 75}, {"Right arrow", 77},
      {"Home", 71},     {"End", 79},        {"Page Up", 73},    {"Page Down", 81},
      {"Insert", 82},   {"Delete", 83}};
  for (const auto& [name, scan] : extended)
    keys.push_back({name, std::string{'\0', static_cast<char>(scan)},
                    "scan code " + std::to_string(scan) + " (the same as the character `" +
                        std::string(1, static_cast<char>(scan)) + "`)"});
  keys.push_back({"ENTER", "\r", "13"});
  keys.push_back({"Escape", "\x1b", "27"});
  keys.push_back({"Backspace", "\b", "8"});
  keys.push_back({"Tab", "\t", "9"});
  keys.push_back({"Space", " ", "32"});
  std::ostringstream out;
  out << "| key | bytes in a key script | `printf` writes it as | what WAITKY \"6,X\" stores |\n"
         "|---|---|---|---|\n";
  for (const auto& key : keys) {
    std::string decimal;
    for (unsigned char c : key.bytes)
      decimal += (decimal.empty() ? "" : " ") + std::to_string(static_cast<int>(c));
    out << "| " << key.name << " | " << decimal << " | `" << hex_bytes(key.bytes) << "` | "
        << key.statements << " |\n";
  }
  return out.str();
}

// Every kind of diagnostic of coursec's table: its category and what it is about.
std::string diagnostics_table() {
  std::ostringstream out;
  for (auto severity : {coursec::Severity::Error, coursec::Severity::Warning}) {
    const bool error = severity == coursec::Severity::Error;
    out << (error ? "\nErrors (no program is made):\n\n| category | what it is about |\n"
                  : "\nWarnings (the program is built; the runtime does what they say):\n\n"
                    "| category | what it is about |\n")
        << "|---|---|\n";
    for (const auto& kind : coursec::diagnostic_kinds())
      if (kind.severity == severity)
        out << "| " << (error ? "" : "-W") << kind.category << " | " << cell(kind.text) << " |\n";
  }
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: guide_pages SOURCES OUT TOOLS WORK\n";
    return 2;
  }
  const fs::path sources = argv[1], out = argv[2], tools = argv[3], work = argv[4];
  const fs::path examples = sources / "examples", screens = out / "screens";
  fs::remove_all(out);
  fs::create_directories(screens);
  fs::create_directories(work);

  std::vector<Example> list;
  for (const auto& entry : fs::directory_iterator(examples))
    if (entry.path().extension() == ".crs") list.push_back({entry.path().stem(), entry.path()});
  std::sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.name < b.name; });

  std::vector<std::string> errors;
  std::mutex guard;
  std::size_t next = 0;
  auto worker = [&] {
    while (true) {
      std::size_t k;
      {
        std::lock_guard lock(guard);
        if (next == list.size()) return;
        k = next++;
      }
      std::string error = make_screen(list[k], tools, work, screens);
      std::lock_guard lock(guard);
      if (!error.empty()) errors.push_back(error);
    }
  };
  std::vector<std::thread> workers;
  for (int k = 0; k < 4; ++k) workers.emplace_back(worker);
  for (auto& thread : workers) thread.join();

  std::map<std::string, std::string> placed;  // statement -> page
  std::vector<fs::path> pages;
  for (const auto& entry : fs::directory_iterator(sources))
    if (entry.path().extension() == ".md") pages.push_back(entry.path());
  std::sort(pages.begin(), pages.end());
  for (const auto& page : pages) {
    std::istringstream in(read(page));
    std::ostringstream text;
    std::string line;
    while (std::getline(in, line)) {
      if (line.starts_with("@statement ")) {
        std::string name = line.substr(11);
        const course::StatementInfo* info = course::find_statement(name);
        if (!info) {
          errors.push_back(page.filename().string() + ": no statement " + name);
          continue;
        }
        if (placed.count(name))
          errors.push_back(name + " is on " + placed[name] + " and " + page.filename().string());
        placed[name] = page.filename().string();
        text << statement_section(*info);
      } else if (line.starts_with("@example ")) {
        std::string name = line.substr(9);
        if (!fs::exists(screens / (name + ".txt"))) {
          errors.push_back(page.filename().string() + ": no screen of example " + name);
          continue;
        }
        text << example_section(name, examples, screens);
      } else if (line == "@roles") {
        text << roles_table();
      } else if (line == "@keys") {
        text << keys_table();
      } else if (line == "@diagnostics") {
        text << diagnostics_table();
      } else {
        text << line << "\n";
      }
    }
    if (!write(out / page.filename(), text.str()))
      errors.push_back("cannot write " + (out / page.filename()).string());
  }
  for (const auto& info : course::kStatements)
    if (!placed.count(info.name)) errors.push_back(std::string(info.name) + " is on no page");
  for (const auto& error : errors) std::cerr << "guide_pages: " << error << "\n";
  return errors.empty() ? 0 : 1;
}
