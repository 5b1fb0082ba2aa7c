// A course runtime on a private machine, for statement tests: run statements, then read the
// display memory, the console output and the variables.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "runtime/runtime.h"

// A program's way out, as its task boundary catches it.
using ProgramExit = pc::TaskExit;

class RuntimeTest : public ::testing::Test {
 protected:
  // Virtual clock from 1987-03-03 14:15:09 (seconds since 1970, local time of the machine).
  static constexpr int64_t kStart = 541779309;

  std::unique_ptr<pc::Machine> machine = pc::Machine::create(true, kStart);
  std::unique_ptr<course::Runtime> runtime = std::make_unique<course::Runtime>(*machine);
  course::Runtime& rt = *runtime;  // what the statements under test are handed
  FILE* out_ = std::tmpfile();

  RuntimeTest() { machine->console().redirect_output(fileno(out_)); }
  ~RuntimeTest() override {
    runtime.reset();
    std::fclose(out_);
  }

  // Everything written to standard output so far.
  std::string output() {
    machine->console().flush();
    std::string text;
    std::rewind(out_);
    for (int c; (c = std::fgetc(out_)) != EOF;) text += static_cast<char>(c);
    std::fseek(out_, 0, SEEK_END);
    return text;
  }

  // The same with the redirected file's CR LF line ends read as LF.
  std::string output_lf() {
    std::string text = output(), result;
    for (std::size_t i = 0; i < text.size(); ++i)
      if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) result += text[i];
    return result;
  }

  // Keys typed on the keyboard, as the PC's bytes (0 then a scan code for extended keys). With
  // no host on the machine, a statement that reads past them ends the program with 255.
  void type(const std::string& bytes) { machine->keyboard().type(bytes); }

  // Declares variables as the content does.
  void declare_numbers(const char* args, int maxsyms = 80) {
    course::setargs(rt, args);
    course::DCLNUM(rt, maxsyms);
  }
  void declare_strings(const char* args, int maxsyms = 80, int strsize = 400) {
    course::setargs(rt, args);
    course::DCLSTR(rt, maxsyms, strsize);
  }

  int32_t number(const char* name) {
    int e = course::lookup(rt, name);
    return e == course::kNotFound ? INT32_MIN : rt.symbols.entries[e].value;
  }
  std::string text(const char* name) {
    int e = course::lookup(rt, name);
    return e == course::kNotFound
               ? "<not found>"
               : std::string(rt.symbols.pool.get() + rt.symbols.entries[e].value);
  }

  // Display memory of text mode: the character and attribute of a cell, a row as text.
  uint8_t cell_char(int row, int col) { return machine->block().display[(row * 80 + col) * 2]; }
  uint8_t cell_attr(int row, int col) { return machine->block().display[(row * 80 + col) * 2 + 1]; }
  std::string row_text(int row, int from = 0, int to = 79) {
    std::string s;
    for (int c = from; c <= to; ++c) s += static_cast<char>(cell_char(row, c));
    return s;
  }
};
