// The commands about the environment and the machine: SET, PATH, PROMPT, VER, DATE, TIME,
// BREAK, VERIFY, CHCP, CTTY and CLS.
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "pc/shell.h"

namespace pc::shell {

namespace {

// Shows and changes the settings a DOS session keeps: environment variables, prompt, clock and a
// few switches. SET, PATH and PROMPT work directly on the machine's environment map, and
// prompt_text() reads PROMPT from there whenever a prompt is shown. DATE and TIME share one
// pattern: take the text from the tail or ask for it, parse it into a copy of the current clock
// value, then set the clock from that copy. The parsers change their target only after the checks
// have passed, so a rejected entry leaves no trace.
constexpr char kVersion[] = "DOS Version 3.30";
const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

int day_of_week(int year, int month, int day) {
  std::tm parts{};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  // timegm reads the fields as UTC and gmtime_r turns them back the same way, so the local time
  // zone cannot shift the weekday.
  time_t seconds = timegm(&parts);
  std::tm out{};
  gmtime_r(&seconds, &out);
  return out.tm_wday;
}

// Up to `count` numbers separated by any of `separators`; false when anything else is there.
bool numbers(const std::string& text, const char* separators, std::size_t count,
             std::vector<int>& out) {
  out.clear();
  std::string digits;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    // One separator is imagined after the end so that the last number is stored by the same branch
    // as the others. A separator with no digits before it fails, which rejects empty text, "1--2"
    // and "1-2-".
    char c = i < text.size() ? text[i] : separators[0];
    if (c >= '0' && c <= '9') {
      // At most four digits are taken, which also keeps stoi within the range of int.
      if (digits.size() >= 4) return false;
      digits += c;
    } else if (std::string(separators).find(c) != std::string::npos && !digits.empty()) {
      out.push_back(std::stoi(digits));
      digits.clear();
    } else {
      return false;
    }
  }
  return !out.empty() && out.size() <= count;
}

// The order is month, day, year, and "3-1-88" means March 1, 1988. Two-digit years from 80 to 99
// fall in the 1900s and 00 to 79 in the 2000s. The time fields of `when` are left alone.
bool parse_date(const std::string& text, DateTime& when) {
  std::vector<int> parts;
  if (!numbers(text, "-/.", 3, parts) || parts.size() != 3) return false;
  int year = parts[2];
  if (year < 100) year += year >= 80 ? 1900 : 2000;
  if (year < 1980 || year > 2099 || parts[0] < 1 || parts[0] > 12 || parts[1] < 1) return false;
  static const int kDaysIn[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  // February gets its 29th day from the leap test: 2-29-2000 passes and 2-29-2001 does not.
  if (parts[1] > kDaysIn[parts[0] - 1] + (parts[0] == 2 && leap ? 1 : 0)) return false;
  when.year = year;
  when.month = parts[0];
  when.day = parts[1];
  return true;
}

bool parse_time(const std::string& text, DateTime& when) {
  std::vector<int> parts;
  if (!numbers(text, ":.", 4, parts)) return false;
  // Parts left out count as zero, so "9:30" means 9:30:00.00 and "9" alone is nine o'clock.
  parts.resize(4, 0);
  if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59 || parts[3] > 99) return false;
  when.hour = parts[0];
  when.minute = parts[1];
  when.second = parts[2];
  when.hundredths = parts[3];
  return true;
}

std::string date_text(const DateTime& now) {
  char text[32];
  std::snprintf(text, sizeof text, "%s %2d-%02d-%04d",
                kDays[day_of_week(now.year, now.month, now.day)], now.month, now.day, now.year);
  return text;
}

std::string time_text(const DateTime& now) {
  char text[32];
  std::snprintf(text, sizeof text, "%2d:%02d:%02d.%02d", now.hour, now.minute, now.second,
                now.hundredths);
  return text;
}

// BREAK and VERIFY both come here, with `flag` referring to the Shell's own setting. No word shows
// the state; anything but ON or OFF leaves it unchanged.
void on_off(Shell& shell, const std::string& tail, const char* name, bool& flag) {
  std::string word = upper(trimmed(tail));
  if (word.empty()) return shell.say(std::string(name) + (flag ? " is on\r\n" : " is off\r\n"));
  if (word == "ON" || word == "OFF") {
    flag = word == "ON";
    return;
  }
  shell.say("Must specify ON or OFF\r\n");
}

}  // namespace

void Shell::set(const std::string& tail) {
  std::map<std::string, std::string>& environment = machine.environment();
  std::size_t at = skip(tail, 0, is_blank);
  if (at >= tail.size()) {
    for (const auto& [name, value] : environment) say(name + "=" + value + "\r\n");
    return;
  }
  std::string assignment = tail.substr(at);
  // The name ends at the first =, so the value may contain more of them. Blanks in the value are
  // kept.
  std::size_t equals = assignment.find('=');
  if (equals == std::string::npos || equals == 0) return say("Syntax error\r\n");
  // Names are stored in capitals, so "set a=1" and "SET A=2" set the same variable.
  std::string name = upper(assignment.substr(0, equals));
  std::string value = assignment.substr(equals + 1);
  // "SET A=" removes A instead of storing an empty value.
  if (value.empty())
    environment.erase(name);
  else
    environment[name] = value;
}

void Shell::path(const std::string& tail) {
  std::map<std::string, std::string>& environment = machine.environment();
  std::string value = trimmed(tail);
  // The tail still begins with the separator after the command word, so "PATH=C:\DOS" arrives as
  // "=C:\DOS" and loses its = here.
  if (!value.empty() && value[0] == '=') value = trimmed(value.substr(1));
  if (value.empty()) {
    auto found = environment.find("PATH");
    return say(found == environment.end() ? std::string("No Path\r\n")
                                          : "PATH=" + found->second + "\r\n");
  }
  // A lone semicolon clears the path. An empty tail cannot do that, since it asks for the current
  // path.
  if (value == ";")
    environment.erase("PATH");
  else
    environment["PATH"] = upper(value);
}

void Shell::prompt(const std::string& tail) {
  std::string value = trimmed(tail);
  if (value.empty())
    machine.environment().erase("PROMPT");
  else
    machine.environment()["PROMPT"] = value;
}

std::string Shell::prompt_text() {
  auto found = machine.environment().find("PROMPT");
  // Without a PROMPT variable the codes are $N$G, which on drive C show as "C>".
  std::string codes = found == machine.environment().end() ? "$N$G" : found->second;
  Drives& drives = machine.drives();
  std::string out;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    // A $ with nothing after it is shown as it is; looking for its code would read past the end.
    if (codes[i] != '$' || i + 1 >= codes.size()) {
      out += codes[i];
      continue;
    }
    // Moving the index here consumes the code letter along with its $. Capitals and small letters
    // mean the same.
    char code = static_cast<char>(std::toupper(static_cast<unsigned char>(codes[++i])));
    switch (code) {
      case 'P':
        out += drives.current_folder(drives.current());
        break;
      case 'N':
        out += drives.current();
        break;
      case 'G':
        out += '>';
        break;
      case 'L':
        out += '<';
        break;
      case 'B':
        out += '|';
        break;
      case 'Q':
        out += '=';
        break;
      case '$':
        out += '$';
        break;
      case 'T':
        out += time_text(machine.clock().now());
        break;
      case 'D':
        out += date_text(machine.clock().now());
        break;
      case 'V':
        out += kVersion;
        break;
      case 'H':
        out += '\b';
        break;
      case 'E':
        out += '\x1b';
        break;
      case '_':
        out += "\r\n";
        break;
      default:
        break;  // DOS shows nothing for an unknown code
    }
  }
  return out;
}

void Shell::ver(const std::string&) { say(std::string("\r\n") + kVersion + "\r\n\r\n"); }

void Shell::date(const std::string& tail) {
  std::string text = trimmed(tail);
  Clock& clock = machine.clock();
  if (text.empty()) say("Current date is " + date_text(clock.now()) + "\r\n");
  // Text from the command line is tried first. If it is wrong it is cleared, and the loop then
  // asks until a date is valid, the line is blank, or input is broken off or runs out.
  for (;;) {
    if (text.empty()) {
      say("Enter new date (mm-dd-yy): ");
      if (read_edited_line(machine, text) != LineEnd::Enter) return;
      text = trimmed(text);
      if (text.empty()) return;
    }
    // Starting from the present value keeps the time of day, since parse_date fills in only the
    // date.
    DateTime when = clock.now();
    if (parse_date(text, when)) return clock.set_date_time(when);
    say("Invalid date\r\n");
    text.clear();
  }
}

void Shell::time(const std::string& tail) {
  std::string text = trimmed(tail);
  Clock& clock = machine.clock();
  if (text.empty()) say("Current time is " + time_text(clock.now()) + "\r\n");
  for (;;) {
    if (text.empty()) {
      say("Enter new time: ");
      if (read_edited_line(machine, text) != LineEnd::Enter) return;
      text = trimmed(text);
      if (text.empty()) return;
    }
    // The clock is read again after the answer, so the date kept is the one at that moment and not
    // from before the wait.
    DateTime when = clock.now();
    if (parse_time(text, when)) return clock.set_date_time(when);
    say("Invalid time\r\n");
    text.clear();
  }
}

void Shell::break_command(const std::string& tail) { on_off(*this, tail, "BREAK", break_on); }

void Shell::verify(const std::string& tail) { on_off(*this, tail, "VERIFY", verify_on); }

// One code page, the adapter's own: it can be shown, never changed.
void Shell::chcp(const std::string& tail) {
  std::string value = trimmed(tail);
  if (value.empty()) return say("Active code page: 437\r\n");
  say("NLSFUNC not installed\r\n");
}

// The console stays the keyboard and the screen: CTTY moves it nowhere else.
void Shell::ctty(const std::string& tail) {
  std::string value = upper(trimmed(tail));
  if (value == "CON" || value == "CON:") return;
  say(value.empty() ? "Required parameter missing\r\n" : "Invalid device\r\n");
}

void Shell::cls(const std::string&) { machine.video().clear_screen(); }

}  // namespace pc::shell
