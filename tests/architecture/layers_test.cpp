/*
 * Tests the graph reading and the layer check on small trees written to a temporary folder, with a
 * layering of their own. A test writes files, reads them back through read_graph and compares the
 * edges, the findings or the printed graph with what the order should give. The last test needs no
 * files: it checks the declared layering of the real tree.
 */
#include "layers.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {
namespace fs = std::filesystem;
using layers::Edge;

// A small tree of three layers: base, then mid, then top, and a second component beside top.
class LayerCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "layers-XXXXXX").string();
    // mkdtemp writes the name it made over the X's, so it needs a writable string, and pattern
    // then holds the real folder.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    layering_.order = {{"base"}, {"mid"}, {"top", "side"}};
    // "top/shared/" lies inside "top/" but belongs to mid, so that the longest prefix has to
    // decide.
    layering_.prefixes = {{"base/", "base"},
                          {"mid/", "mid"},
                          {"top/", "top"},
                          {"side/", "side"},
                          {"top/shared/", "mid"}};
  }
  void TearDown() override { fs::remove_all(root_); }

  void write(const std::string& path, const std::string& text) {
    // An ofstream does not create folders, so they are made first. The stream is a temporary and
    // closes at the end of its statement, which puts the text on disk before the tree is read.
    fs::create_directories((root_ / path).parent_path());
    std::ofstream(root_ / path) << text;
  }
  // Reads the tree anew at each call, so files written since the last call are seen.
  layers::Graph graph(std::vector<layers::Target> targets = {}) {
    return layers::read_graph(root_, layering_, std::move(targets));
  }
  std::vector<Edge> forbidden(std::vector<layers::Target> targets = {}) {
    return layers::check(layering_, graph(std::move(targets))).forbidden;
  }

  fs::path root_;
  layers::Layering layering_;
};

TEST_F(LayerCheck, IncludesResolveBesideTheFileThenAtTheRootThenInTheComponent) {
  write("base/a.h", "");
  write("base/b.cpp", "#include \"a.h\"\n");
  write("mid/m.h", "  #  include \"base/a.h\"  // the root\n");
  write("mid/deep/x.cpp", "#include \"m.h\"\n#include <vector>\n#include \"generated.h\"\n");
  write("mid/deep/y.h", "#include \"../m.h\"\n");
  // m.h finds its header at the root, y.h through "..", and x.cpp only by the search within its
  // component, since neither mid/deep/m.h nor m.h exists. <vector> and generated.h give no edge.
  EXPECT_EQ(graph().includes, (std::vector<Edge>{{"base/b.cpp", "base/a.h"},
                                                 {"mid/deep/x.cpp", "mid/m.h"},
                                                 {"mid/deep/y.h", "mid/m.h"},
                                                 {"mid/m.h", "base/a.h"}}));
}

TEST_F(LayerCheck, AnIncludeDownOrWithinAComponentPassesAndOneUpOrAcrossFails) {
  write("base/a.h", "#include \"mid/m.h\"\n");
  write("mid/m.h", "#include \"base/a.h\"\n");
  write("top/t.cpp", "#include \"mid/m.h\"\n#include \"base/a.h\"\n#include \"side/s.h\"\n");
  write("side/s.h", "#include \"top/t.h\"\n");
  // A file including itself stays within its component, so this must not be reported.
  write("top/t.h", "#include \"top/t.h\"\n");
  // One edge goes up, from base to mid. The other two run between top and side, which share a
  // layer and so may not use each other in either direction.
  EXPECT_EQ(forbidden(),
            (std::vector<Edge>{
                {"base/a.h", "mid/m.h"}, {"side/s.h", "top/t.h"}, {"top/t.cpp", "side/s.h"}}));
}

TEST_F(LayerCheck, ALongerPrefixPlacesAFolderInAnotherComponent) {
  write("top/shared/lib.h", "#include \"top/t.h\"\n");
  write("top/t.h", "#include \"top/shared/lib.h\"\n");
  // lib.h counts as mid, so its include of top goes up, while the include the other way goes down
  // and passes.
  EXPECT_EQ(forbidden(), (std::vector<Edge>{{"top/shared/lib.h", "top/t.h"}}));
}

TEST_F(LayerCheck, AnAllowedEdgePassesAndAnEntryNoLongerNeededFails) {
  write("base/a.h", "#include \"mid/m.h\"\n");
  write("mid/m.h", "");
  // The first entry matches the include written above. The second names a file that is not in the
  // tree, so no edge needs it and it comes back as stale.
  layering_.allowed_includes = {{{"base/a.h", "mid/m.h"}, "known"},
                                {{"base/gone.h", "mid/m.h"}, "fixed"}};
  const layers::Findings findings = layers::check(layering_, graph());
  EXPECT_TRUE(findings.forbidden.empty());
  ASSERT_EQ(findings.stale.size(), 1u);
  EXPECT_EQ(findings.stale[0].edge, (Edge{"base/gone.h", "mid/m.h"}));
}

TEST_F(LayerCheck, FilesOutsideEveryComponentAreReportedAndBuildFoldersAreNotRead) {
  write("stray/x.cpp", "");
  write("build/gen.cpp", "#include \"top/t.h\"\n");
  write("build-web/gen.cpp", "");
  write(".git/hook.c", "");
  write("base/notes.txt", "#include \"top/t.h\"\n");
  write("base/node_modules/p.c", "");
  // A template is read under its last ending but one, so its include from base up to mid is found.
  write("base/main.cpp.in", "#include \"mid/m.h\"\n");
  write("mid/m.h", "");
  const layers::Graph read = graph();
  // The folders starting with "build" and ".git" are skipped at the top, node_modules also below
  // it, and notes.txt for its ending.
  EXPECT_EQ(read.files, (std::vector<std::string>{"base/main.cpp.in", "mid/m.h", "stray/x.cpp"}));
  const layers::Findings findings = layers::check(layering_, read);
  EXPECT_EQ(findings.outside, (std::vector<std::string>{"stray/x.cpp"}));
  EXPECT_EQ(findings.forbidden, (std::vector<Edge>{{"base/main.cpp.in", "mid/m.h"}}));
}

TEST_F(LayerCheck, TargetsAreCheckedByTheirFolderForLinksAndCompiledFiles) {
  write("mid/m.cpp", "");
  write("top/t.cpp", "");
  // Threads::Threads is no listed target, so it gives no edge. base_lib's line has no field for
  // sources, which is allowed, while the last line has no folder and is dropped, leaving three
  // targets.
  std::istringstream lines(
      "base_lib|base|mid_lib;Threads::Threads\n"
      "mid_lib|mid|base_lib|top/t.cpp\n"
      "top_exe|top/programs|mid_lib;base_lib|mid/m.cpp\n"
      "broken line\n");
  const std::vector<layers::Target> targets = layers::read_targets(lines);
  ASSERT_EQ(targets.size(), 3u);
  EXPECT_EQ(targets[2].folder, "top/programs");
  // top_exe passes: its folder top/programs belongs to top, and what it links and compiles lies
  // below.
  EXPECT_EQ(forbidden(targets),
            (std::vector<Edge>{{"base_lib", "mid_lib"}, {"mid_lib", "top/t.cpp"}}));
  // The entry names a target and a file, which shows that allowed_links covers compiled files as
  // well as links.
  layering_.allowed_links = {{{"mid_lib", "top/t.cpp"}, "known"}};
  EXPECT_EQ(forbidden(targets), (std::vector<Edge>{{"base_lib", "mid_lib"}}));
}

TEST_F(LayerCheck, TheGraphMarksTheUsesAgainstTheOrder) {
  write("base/a.h", "#include \"mid/m.h\"\n");
  write("mid/m.h", "");
  write("top/t.cpp", "#include \"mid/m.h\"\n#include \"base/a.h\"\n");
  std::ostringstream text, dot;
  layers::print_graph(text, layering_, graph(), false);
  layers::print_graph(dot, layering_, graph(), true);
  // "1 / 0" is one include and no links or compiled files.
  EXPECT_NE(text.str().find(" ! base -> mid  1 / 0\n"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("   top -> mid  1 / 0\n"), std::string::npos) << text.str();
  EXPECT_NE(dot.str().find("\"base\" -> \"mid\" [label=\"1/0\", color=red"), std::string::npos)
      << dot.str();
  // The closing bracket right after the label shows that an edge the order allows gets no color.
  EXPECT_NE(dot.str().find("\"top\" -> \"base\" [label=\"1/0\"];"), std::string::npos) << dot.str();
}

// The tree's own declaration: every component it places is in a layer, once.
TEST(DeclaredLayering, EveryComponentIsInOneLayer) {
  const layers::Layering& layering = layers::declared_layering();
  for (const auto& [prefix, component] : layering.prefixes) {
    int layers_holding = 0;
    for (const auto& layer : layering.order) {
      // Counting over all layers catches a component that is missing, with 0, and one that is
      // listed twice, with 2, where may_depend would go by the lower layer alone.
      layers_holding += static_cast<int>(std::count(layer.begin(), layer.end(), component));
    }
    EXPECT_EQ(layers_holding, 1) << component;
  }
}

}  // namespace
