// coursels spoken to as an editor does: framed JSON-RPC messages on its standard input and
// output, a small program of two course sources and a frame source in a scratch folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {

using nlohmann::json;

// tests/coursels/program: hello.crs (MAIN, with the program line), leave.crs (LEAVE) and
// hello.frames (frames 10 and 11). Lines and characters below count from 0, as the protocol does.
std::string program_file(const std::string& name) {
  // A file that cannot be opened gives an empty string here, not an error; the tests that edit the
  // text then fail, since replace() throws when find() returned npos.
  return e2e::read(std::string(PROGRAM_DIR) + "/" + name);
}

// The server as a child process with pipes on both ends.
class Client {
 public:
  // Starts the server with `folder` as its working directory. If the pipes cannot be made, pid_,
  // in_ and out_ stay at -1, and the first write_raw fails the test.
  explicit Client(const std::string& folder) {
    int to_server[2], from_server[2];
    // Close-on-exec keeps these four descriptors out of the server once it is executed; the dup2
    // copies on 0 and 1 do not carry the flag and stay open. A second Client's server therefore
    // does not hold the first one's pipes open.
    if (::pipe2(to_server, O_CLOEXEC) != 0 || ::pipe2(from_server, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(to_server[0], 0);
      ::dup2(from_server[1], 1);
      // _exit ends the forked copy of the test program without running its exit handlers or
      // flushing its buffers twice. exit_status() would show 126 for a folder that cannot be
      // entered and 127 for a program that cannot be started.
      if (::chdir(folder.c_str()) != 0) ::_exit(126);
      ::execl(COURSELS_PATH, COURSELS_PATH, "--stdio", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(to_server[0]);
    ::close(from_server[1]);
    // With the parent's copy of from_server[1] closed, the server's end shows up as end of file in
    // read_byte instead of as silence.
    in_ = to_server[1];
    out_ = from_server[0];
  }
  // A server still running when a test ends, or fails half-way, is killed and waited for, so that
  // no process or zombie is left.
  ~Client() {
    if (in_ >= 0) ::close(in_);
    if (out_ >= 0) ::close(out_);
    // Once exit_status() has reaped the child, its number may belong to another process, so it
    // must not be signalled.
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  // Sends bytes without framing them, which lets a test send a malformed message. ASSERT_EQ needs
  // a void function and leaves only this one, so the caller goes on after a failed or short write.
  void write_raw(const std::string& bytes) {
    ASSERT_EQ(::write(in_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Content-Length counts the bytes of the UTF-8 body, not its characters: an empty object goes
  // out as "Content-Length: 2", a blank line and "{}".
  void send(const json& message) {
    std::string body = message.dump();
    write_raw("Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  }
  // Ids count up from 1 in each Client; the one returned is what answer() waits for.
  int request(const std::string& method, const json& params) {
    send({{"jsonrpc", "2.0"}, {"id", ++id_}, {"method", method}, {"params", params}});
    return id_;
  }
  void notify(const std::string& method, const json& params) {
    send({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
  }

  // The next message, or null after 10 s or at the end of the output.
  json receive() {
    // The header is read a byte at a time up to the blank line, so that nothing of the body or of
    // the next message is taken with it.
    std::string header;
    while (header.find("\r\n\r\n") == std::string::npos) {
      char c;
      if (!read_byte(c)) return nullptr;
      header += c;
    }
    std::size_t at = header.find("Content-Length: ");
    if (at == std::string::npos) return nullptr;
    // 16 is the length of "Content-Length: "; stoul stops at the carriage return after the digits.
    std::size_t length = std::stoul(header.substr(at + 16));
    std::string body;
    while (body.size() < length) {
      char c;
      if (!read_byte(c)) return nullptr;
      body += c;
    }
    // A body that is not JSON makes parse throw, which fails the test.
    return json::parse(body);
  }
  // The answer to request `id`; notifications on the way are kept.
  json answer(int id) {
    // Whatever is not the answer goes to notifications_ in order of arrival, for diagnostics() to
    // find later. A null from receive() ends the wait.
    while (true) {
      json message = receive();
      if (message.is_null()) return message;
      if (message.contains("id") && message["id"] == id) return message;
      notifications_.push_back(message);
    }
  }
  // The next diagnostics published for `uri`.
  json diagnostics(const std::string& uri) {
    while (true) {
      // Messages set aside earlier are searched before new ones are read, because a list may have
      // arrived while answer() was waiting for something else. The one found is removed, so the
      // next call gives the list published after it.
      for (auto it = notifications_.begin(); it != notifications_.end(); ++it) {
        if ((*it)["method"] == "textDocument/publishDiagnostics" && (*it)["params"]["uri"] == uri) {
          // Copied before the erase, which destroys the message it comes from.
          json list = (*it)["params"]["diagnostics"];
          notifications_.erase(it);
          return list;
        }
      }
      json message = receive();
      // Null means that no list came; a published list without entries is an empty array, so
      // comparing with json::array() tells the two apart.
      if (message.is_null()) return message;
      notifications_.push_back(message);
    }
  }
  int exit_status() {
    int status = 0;
    // 200 tries 50 ms apart give the server about 10 s to end. The result is its exit status, -1
    // if a signal ended it, or -2 if it is still running, in which case the destructor kills it.
    for (int k = 0; k < 200; ++k) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      ::usleep(50000);
    }
    return -2;
  }
  void close_input() {
    ::close(in_);
    in_ = -1;
  }

 private:
  bool read_byte(char& c) {
    pollfd fd{out_, POLLIN, 0};
    // The 10 s limit is for each byte, so a long message may take longer in all as long as it
    // keeps coming. At the end of the output poll reports the pipe ready and read returns 0, which
    // counts as failure.
    if (::poll(&fd, 1, 10000) <= 0) return false;
    return ::read(out_, &c, 1) == 1;
  }

  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  int id_ = 0;
  bool reaped_ = false;
  // Messages received but not yet asked for, oldest first; answer() and diagnostics() add to it,
  // and only diagnostics() removes.
  std::vector<json> notifications_;
};

json at(const std::string& uri, int line, int character) {
  return {{"textDocument", {{"uri", uri}}},
          {"position", {{"line", line}, {"character", character}}}};
}

// A null result is iterated as an empty list, so it yields no labels.
std::vector<std::string> labels_of(const json& items) {
  std::vector<std::string> labels;
  for (const auto& item : items) labels.push_back(item["label"]);
  return labels;
}

bool has(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

class Coursels : public ::testing::Test {
 protected:
  // Declared before client_ and so destroyed after it: the server is gone before its folder is
  // removed.
  e2e::Scratch dir_;
  std::string main_uri_, other_uri_, frames_uri_;
  std::unique_ptr<Client> client_;

  // Gives each test its own copy of the program and a server past the initialize handshake. A
  // fatal failure here keeps the test body from running.
  void SetUp() override {
    for (const char* name : {"hello.crs", "leave.crs", "hello.frames"})
      e2e::write(dir_ / name, program_file(name));
    main_ = program_file("hello.crs");
    main_uri_ = "file://" + (dir_ / "hello.crs").string();
    other_uri_ = "file://" + (dir_ / "leave.crs").string();
    frames_uri_ = "file://" + (dir_ / "hello.frames").string();
    client_ = std::make_unique<Client>(dir_.path().string());
    int id =
        client_->request("initialize", {{"processId", nullptr}, {"capabilities", json::object()}});
    json reply = client_->answer(id);
    ASSERT_FALSE(reply.is_null());
    capabilities_ = reply["result"]["capabilities"];
    client_->notify("initialized", json::object());
  }

  // Sends the text the editor holds, which may differ from the file in the folder. It is a
  // notification without an answer; tests wait for its effect with diagnostics().
  void open(const std::string& uri, const std::string& text) {
    client_->notify("textDocument/didOpen",
                    {{"textDocument",
                      {{"uri", uri}, {"languageId", "course"}, {"version", 1}, {"text", text}}}});
  }
  // Sends a request and waits for its answer; diagnostics that arrive in between stay available to
  // diagnostics().
  json call(const std::string& method, const json& params) {
    return client_->answer(client_->request(method, params));
  }

  json capabilities_;
  std::string main_;
};

TEST_F(Coursels, AnnouncesWhatItServesAndLeavesFormattingOff) {
  for (const char* provider :
       {"hoverProvider", "definitionProvider", "referencesProvider", "documentSymbolProvider"})
    EXPECT_EQ(capabilities_[provider], true) << provider;
  EXPECT_TRUE(capabilities_.contains("completionProvider"));
  EXPECT_EQ(capabilities_["documentFormattingProvider"], false);
  // In the protocol 1 means full synchronisation: each change carries the whole text, as the
  // didChange below does.
  EXPECT_EQ(capabilities_["textDocumentSync"]["change"], 1);
}

// The program's diagnostics as coursec gives them, on the file each names, with the frame
// sources of the folder; a change that mends the error clears them.
TEST_F(Coursels, PublishesTheProgramsDiagnosticsAndClearsThemWhenMended) {
  std::string broken = main_;
  // Both replacements keep the length of the text, so the positions checked below are those of the
  // unbroken program.
  broken.replace(broken.find("1,10\""), 5, "1,12\"");  // no frame 12
  broken.replace(broken.find("INCNUM"), 6, "INCNUN");  // a slip of the keyboard
  open(main_uri_, broken);
  json list = client_->diagnostics(main_uri_);
  ASSERT_EQ(list.size(), 2u) << list.dump(1);
  std::vector<std::string> messages;
  for (const auto& diagnostic : list) {
    messages.push_back(diagnostic["message"]);
    EXPECT_EQ(diagnostic["source"], "coursec");
  }
  // A frame that no frame source defines is a warning (the run reports it); a statement that
  // does not exist is an error.
  EXPECT_EQ(list[0]["severity"], 2);
  EXPECT_EQ(list[0]["code"], "frame");
  EXPECT_EQ(list[1]["severity"], 1);
  EXPECT_EQ(list[1]["code"], "syntax");
  EXPECT_NE(messages[0].find("12"), std::string::npos) << messages[0];
  EXPECT_EQ(list[0]["range"]["start"], json({{"line", 6}, {"character", 22}}));
  EXPECT_NE(messages[1].find("INCNUN"), std::string::npos);
  EXPECT_NE(messages[1].find("INCNUM"), std::string::npos) << "the hint is in the message";
  EXPECT_EQ(list[1]["range"]["start"], json({{"line", 8}, {"character", 2}}));
  // The end of a range is exclusive: INCNUN starts at character 2 and has 6 letters, so it ends at
  // 8.
  EXPECT_EQ(list[1]["range"]["end"], json({{"line", 8}, {"character", 8}}));

  client_->notify("textDocument/didChange", {{"textDocument", {{"uri", main_uri_}, {"version", 2}}},
                                             {"contentChanges", {{{"text", main_}}}}});
  EXPECT_EQ(client_->diagnostics(main_uri_), json::array());
}

// coursec's fix-its come as quick fixes of the diagnostics on the lines asked about.
TEST_F(Coursels, OffersTheFixItsAsQuickFixes) {
  EXPECT_TRUE(capabilities_.contains("codeActionProvider"));
  std::string broken = main_;
  broken.replace(broken.find("INCNUM"), 6, "INCNUN");
  open(main_uri_, broken);
  client_->diagnostics(main_uri_);
  // The range is empty and lies at character 0, before the misspelt word at 2 to 8, so the fix
  // must be chosen by line. The empty diagnostics list means the server has to rely on its own
  // results.
  json reply = call(
      "textDocument/codeAction",
      {{"textDocument", {{"uri", main_uri_}}},
       {"range",
        {{"start", {{"line", 8}, {"character", 0}}}, {"end", {{"line", 8}, {"character", 0}}}}},
       {"context", {{"diagnostics", json::array()}}}});
  ASSERT_EQ(reply["result"].size(), 1u) << reply.dump(1);
  // `action` and `edits` refer into `reply`, so their checks must come before the second call
  // assigns it anew.
  const json& action = reply["result"][0];
  EXPECT_EQ(action["kind"], "quickfix");
  EXPECT_EQ(action["title"], "Write INCNUM");
  const json& edits = action["edit"]["changes"][main_uri_];
  ASSERT_EQ(edits.size(), 1u);
  EXPECT_EQ(edits[0]["newText"], "INCNUM");
  EXPECT_EQ(edits[0]["range"]["start"], json({{"line", 8}, {"character", 2}}));
  EXPECT_EQ(edits[0]["range"]["end"], json({{"line", 8}, {"character", 8}}));
  // Lines without a fix-it have none.
  reply = call(
      "textDocument/codeAction",
      {{"textDocument", {{"uri", main_uri_}}},
       {"range",
        {{"start", {{"line", 2}, {"character", 0}}}, {"end", {{"line", 4}, {"character", 0}}}}},
       {"context", {{"diagnostics", json::array()}}}});
  EXPECT_EQ(reply["result"], json::array());
}

TEST_F(Coursels, ReportsAnErrorInAnotherSourceOfTheProgramOnThatSource) {
  // Changed on disk only and not opened, so the server has to read this source from the folder.
  e2e::write(dir_ / "leave.crs", "routine LEAVE\n  ENDRUN \"NOSUCH\"\nend\n");
  open(main_uri_, main_);
  json list = client_->diagnostics(other_uri_);
  ASSERT_EQ(list.size(), 1u) << list.dump(1);
  EXPECT_NE(list[0]["message"].get<std::string>().find("NOSUCH"), std::string::npos);
  // The order in which the two lists arrive does not matter: one for the main source that came
  // first was kept while the other was awaited.
  EXPECT_EQ(client_->diagnostics(main_uri_), json::array());
}

TEST_F(Coursels, HoverNamesTheStatementAndTheFieldUnderTheCursor) {
  open(main_uri_, main_);
  json statement = call("textDocument/hover", at(main_uri_, 7, 4));  // CHOOSE
  std::string text = statement["result"]["contents"]["value"];
  EXPECT_NE(text.find("CHOOSE"), std::string::npos);
  EXPECT_NE(text.find("reads a menu choice"), std::string::npos) << text;

  json field = call("textDocument/hover", at(main_uri_, 7, 17));  // CHOICE
  text = field["result"]["contents"]["value"];
  EXPECT_NE(text.find("field 3: variable"), std::string::npos) << text;
  EXPECT_NE(text.find("numeric variable (set)"), std::string::npos) << text;
  EXPECT_NE(text.find("numeric variable `CHOICE`"), std::string::npos) << text;

  json flag = call("textDocument/hover", at(main_uri_, 7, 24));  // echo Y
  text = flag["result"]["contents"]["value"];
  EXPECT_NE(text.find("echo"), std::string::npos) << text;
  EXPECT_NE(text.find("`Y`, `N`"), std::string::npos) << text;

  json frame = call("textDocument/hover", at(main_uri_, 6, 23));  // frame 10
  text = frame["result"]["contents"]["value"];
  EXPECT_NE(text.find("frame 10: Choose 1, 2 or 3."), std::string::npos) << text;

  // A place with nothing to describe is answered with a null result.
  EXPECT_TRUE(call("textDocument/hover", at(main_uri_, 0, 30))["result"].is_null());
}

// Each field is offered what it takes: numeric variables where a number goes, labels of the
// routine where a label goes, routines, frames with their first line, a flag's letters.
TEST_F(Coursels, CompletesWhatTheFieldTakes) {
  // `line` is what has been typed so far, with the cursor at its end; the labels listed must, or
  // must not, be among the completions.
  struct Case {
    std::string line;
    std::vector<std::string> offered, not_offered;
  } cases[] = {
      {"  CHOOSE \"1,1,3,", {"CHOICE", "COUNT"}, {"NAME", "AGAIN"}},
      {"  SETSTR \"", {"NAME"}, {"CHOICE"}},
      {"  IFGOTO \"", {"AGAIN"}, {"CHOICE", "LEAVE"}},
      {"  KEYTRAP \"F4,", {"LEAVE", "MAIN"}, {"AGAIN"}},
      {"  KEYTRAP \"", {"F1", "F10"}, {}},
      {"  GETTXT \"NAME,", {"10", "11", "CHOICE"}, {"NAME"}},
      {"  INPSTR \"NAME,Y,7,0,", {"U", "L", "N"}, {"CHOICE"}},
      {"  goto ", {"AGAIN"}, {"LEAVE"}},
      {"  call ", {"LEAVE", "MAIN"}, {"AGAIN"}},
      {"  SH", {"SHOWTX", "CHOOSE", "describe", "repeat"}, {"CHOICE"}},
      {"  if \"CHOICE,", {"=", "!=", ">="}, {}},
  };
  std::string text = main_;
  text.insert(text.find("  call LEAVE"), "@\n");
  for (const auto& c : cases) {
    std::string edited = text;
    edited.replace(edited.find("@"), 1, c.line);
    open(main_uri_, edited);
    client_->diagnostics(main_uri_);
    // The cursor stands just past the last character: "  goto " has 7 characters, so it is at
    // character 7.
    json reply =
        call("textDocument/completion", at(main_uri_, 10, static_cast<int>(c.line.size())));
    auto labels = labels_of(reply["result"]);
    for (const auto& want : c.offered) EXPECT_TRUE(has(labels, want)) << c.line << ": " << want;
    for (const auto& unwanted : c.not_offered)
      EXPECT_FALSE(has(labels, unwanted)) << c.line << ": " << unwanted;
  }
  json frames = call("textDocument/completion", at(main_uri_, 10, 16));
  for (const auto& item : frames["result"]) {
    if (item["label"] == "11") {
      EXPECT_EQ(item["detail"], "Goodbye.");
    }
  }
}

TEST_F(Coursels, FindsDefinitionsAndReferencesAcrossTheProgramsSources) {
  open(main_uri_, main_);
  // Returns a copy, since the reply is a temporary; at(0) throws on an empty result and so fails
  // the test.
  auto first = [](const json& reply) { return reply["result"].at(0); };
  // A label used by IFGOTO, defined in the routine.
  json label = first(call("textDocument/definition", at(main_uri_, 9, 11)));
  EXPECT_EQ(label["uri"], main_uri_);
  EXPECT_EQ(label["range"]["start"], json({{"line", 5}, {"character", 0}}));
  // A routine named by call, defined in the other source.
  json routine = first(call("textDocument/definition", at(main_uri_, 10, 8)));
  EXPECT_EQ(routine["uri"], other_uri_);
  // The range is that of the name, not of the statement: "routine " takes characters 0 to 7, so
  // LEAVE starts at 8.
  EXPECT_EQ(routine["range"]["start"], json({{"line", 1}, {"character", 8}}));
  // A variable, declared by DCLNUM.
  json variable = first(call("textDocument/definition", at(main_uri_, 8, 12)));
  EXPECT_EQ(variable["range"]["start"], json({{"line", 2}, {"character", 22}}));
  // A frame number, defined in the frame source.
  json frame = first(call("textDocument/definition", at(main_uri_, 6, 23)));
  EXPECT_EQ(frame["uri"], frames_uri_);
  // "%frame " takes characters 0 to 6, so the number starts at 7.
  EXPECT_EQ(frame["range"]["start"], json({{"line", 1}, {"character", 7}}));

  // LEAVE: its definition, KEYTRAP's field and the call.
  json uses = call("textDocument/references", {{"textDocument", {{"uri", other_uri_}}},
                                               {"position", {{"line", 1}, {"character", 9}}},
                                               {"context", {{"includeDeclaration", true}}}});
  EXPECT_EQ(uses["result"].size(), 3u) << uses.dump(1);
  // COUNT in two sources: declared, INCNUM, ENDRUN.
  uses = call("textDocument/references", {{"textDocument", {{"uri", main_uri_}}},
                                          {"position", {{"line", 2}, {"character", 23}}},
                                          {"context", {{"includeDeclaration", false}}}});
  // Asked from the declaration itself, which includeDeclaration false leaves out: of the three
  // places two remain.
  EXPECT_EQ(uses["result"].size(), 2u) << uses.dump(1);
  // From the frame source's %frame line to the statements that show it.
  uses = call("textDocument/references", {{"textDocument", {{"uri", frames_uri_}}},
                                          {"position", {{"line", 1}, {"character", 8}}},
                                          {"context", {{"includeDeclaration", false}}}});
  ASSERT_EQ(uses["result"].size(), 1u) << uses.dump(1);
  EXPECT_EQ(uses["result"][0]["uri"], main_uri_);
}

TEST_F(Coursels, ListsRoutinesWithTheirLabelsAndFrames) {
  open(main_uri_, main_);
  json symbols = call("textDocument/documentSymbol", {{"textDocument", {{"uri", main_uri_}}}});
  ASSERT_EQ(symbols["result"].size(), 1u);
  EXPECT_EQ(symbols["result"][0]["name"], "MAIN");
  ASSERT_EQ(symbols["result"][0]["children"].size(), 1u);
  EXPECT_EQ(symbols["result"][0]["children"][0]["name"], "AGAIN");
  // The frame source has not been opened by the client, so its symbols must come from the file in
  // the folder.
  json frames = call("textDocument/documentSymbol", {{"textDocument", {{"uri", frames_uri_}}}});
  ASSERT_EQ(frames["result"].size(), 2u);
  EXPECT_EQ(frames["result"][0]["name"], "frame 10");
  EXPECT_EQ(frames["result"][1]["name"], "frame 11");
  EXPECT_EQ(frames["result"][1]["detail"], "Goodbye.");
}

TEST_F(Coursels, AnswersBadMessagesWithErrorsAndEndsAsTold) {
  // The length matches the 5 bytes of "{nope", so only the JSON is bad and the next message still
  // starts where the server expects it.
  client_->write_raw("Content-Length: 5\r\n\r\n{nope");
  // Read with receive(), because an answer to a message that cannot be parsed has no request id to
  // match; answer() would set it aside and wait on.
  json reply = client_->receive();
  // The three codes are JSON-RPC's own: -32700 for a parse error, -32601 for an unknown method and
  // -32602 for invalid parameters.
  EXPECT_EQ(reply["error"]["code"], -32700);
  EXPECT_EQ(call("no/such", json::object())["error"]["code"], -32601);
  EXPECT_EQ(call("textDocument/hover", {{"textDocument", 7}})["error"]["code"], -32602);
  EXPECT_TRUE(call("shutdown", nullptr)["result"].is_null());
  // Exit gives status 0 only because the shutdown request came before it; the next test leaves
  // that out and expects 1.
  client_->notify("exit", json::object());
  EXPECT_EQ(client_->exit_status(), 0);
}

TEST_F(Coursels, EndsWithStatusOneOnExitWithoutShutdownAndOnAnOversizedMessage) {
  client_->notify("exit", json::object());
  EXPECT_EQ(client_->exit_status(), 1);
  Client other(dir_.path().string());
  // Only two bytes follow the announced 99999999999, so the server must refuse on the header
  // alone; if it waited for the rest, exit_status() would return -2.
  other.write_raw("Content-Length: 99999999999\r\n\r\n{}");
  EXPECT_EQ(other.exit_status(), 1);
}

}  // namespace
