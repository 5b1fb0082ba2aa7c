// Names bound to their symbol-table entries: a prepared field finds what the name search finds,
// reports what it reports, and is searched again whenever the table has changed.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime_fixture.h"

namespace {

class BindingsTest : public RuntimeTest {
 protected:
  // The entries field 0 of `text` gives, prepared (bound, then bound again) and through setargs,
  // with what each way reported.
  struct Found {
    int entry;
    std::string said;
    bool operator==(const Found&) const = default;
  };
  Found prepared(const course::SplitText& split) {
    course::use_args(rt, split.args());
    int entry = course::lookup_field(rt, 0);
    return {entry, output_since()};
  }
  Found searched(const char* text) {
    course::setargs(rt, text);
    int entry = course::lookup_field(rt, 0);
    return {entry, output_since()};
  }
  std::string output_since() {
    std::string all = output_lf();
    std::string fresh = all.substr(seen_);
    seen_ = all.size();
    return fresh;
  }
  std::size_t seen_ = 0;
};

TEST_F(BindingsTest, APreparedFieldFindsAndReportsWhatTheSearchDoes) {
  declare_numbers("0,9,A[3],I,LONGNAME,DUP");
  declare_strings("5,DUP,S");
  declare_numbers("0,9,,Z");
  course::setargs(rt, "2,I");
  course::SETNUM(rt);
  const char* names[] = {"A",      "A[2]",      "A[I]", "A[3]",  "A[-1]", "A[ZZ]", "I",
                         "LONGNA", "LONGNAMEX", "DUP",  "S",     "Z",     "ZZ",    "",
                         "a",      "B[I]",      "A[I",  "A[I]]", "5",     "\"Q\""};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    course::SplitText split(name);
    const Found expected = searched(name);
    EXPECT_EQ(prepared(split), expected);
    EXPECT_EQ(prepared(split), expected) << "bound";
  }
  EXPECT_EQ(searched("DUP").entry, 5) << "the first declaration";
}

TEST_F(BindingsTest, ABindingIsDroppedWhenTheTableChanges) {
  course::SplitText b("B");
  EXPECT_EQ(prepared(b), (Found{course::kNotFound, " ERROR, B VARIABLE NOT FOUND\n"}));
  declare_numbers("0,9,A,B");
  EXPECT_EQ(prepared(b), (Found{1, ""}));
  declare_strings("5,B");
  EXPECT_EQ(prepared(b), (Found{1, ""}));

  // A fresh start empties the table.
  char pattern[] = "/tmp/bindings_test.XXXXXX";
  const std::filesystem::path dir = ::mkdtemp(pattern);
  for (const char* file : {"T.CFG", "T.FRM", "T.IND"}) std::ofstream(dir / file) << "";
  machine->drives().map('C', dir.string());
  course::start_up(rt, "T");
  std::filesystem::remove_all(dir);
  output_since();
  EXPECT_EQ(prepared(b).entry, course::kNotFound);
}

// Compiled content shared by two runtimes (two machines) never takes one table's entry for the
// other's.
TEST_F(BindingsTest, ABindingBelongsToTheTableItWasMadeIn) {
  declare_numbers("0,9,X,Y");
  course::SplitText y("Y");
  EXPECT_EQ(prepared(y).entry, 1);
  {
    auto other_machine = pc::Machine::create(true, kStart);
    course::Runtime other(*other_machine);
    course::setargs(other, "0,9,Y");
    course::DCLNUM(other, 80);
    course::use_args(other, y.args());
    EXPECT_EQ(course::lookup_field(other, 0), 0);
  }
  EXPECT_EQ(prepared(y).entry, 1);
}

// Statements that take a field's name through lookup (as SHOWTX and the input statements do)
// bind it as getnum does.
TEST_F(BindingsTest, LookupOfAPreparedFieldIsBoundToo) {
  declare_numbers("0,99,P,Q");
  course::SplitText split("7,Q");
  course::use_args(rt, split.args());
  course::SETNUM(rt);
  course::use_args(rt, split.args());
  EXPECT_EQ(course::lookup(rt, rt.args.field(1)), 1);
  EXPECT_EQ(course::getnum(rt, 1), 7);
  EXPECT_NE(rt.args.bindings[1].word, 0u);
}

}  // namespace
