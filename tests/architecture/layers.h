// The layers the sources are declared in, and the include and link graphs read from the sources
// and the build, checked against them.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace layers {

// A dependency of one file on another (an include) or of one target on another (a link).
struct Edge {
  std::string from;
  std::string to;
  bool operator==(const Edge&) const = default;
  auto operator<=>(const Edge&) const = default;
};

// An edge the order does not allow, kept until the change that removes it lands.
struct AllowedEdge {
  Edge edge;
  std::string why;
};

struct Layering {
  // Bottom first: a component may depend on the components of the layers below its own.
  std::vector<std::vector<std::string>> order;
  // A path prefix ("host/", "tests/support/") and the component of the files under it; the
  // longest prefix that matches wins.
  std::vector<std::pair<std::string, std::string>> prefixes;
  std::vector<AllowedEdge> allowed_includes;
  std::vector<AllowedEdge> allowed_links;  // target -> target, or target -> file it compiles
};

// The layering of this source tree.
const Layering& declared_layering();

std::optional<std::string> component_of(const Layering& layering, const std::string& path);
// Whether a file of component `from` may include or link one of `to`.
bool may_depend(const Layering& layering, const std::string& from, const std::string& to);

// The quoted includes of the C and C++ files under `root`, each resolved to the file it names
// (relative to the including file, then to `root`, then a file of that name in the same
// component); an include that names no file of the tree (a generated or a system header) is no
// edge. `files` receives every file read.
std::vector<Edge> include_graph(const std::filesystem::path& root, const Layering& layering,
                                std::vector<std::string>& files);

// A build target: its name, the folder of the CMakeLists.txt that made it (relative to the
// source root), the targets it links or takes objects from, and the files of the tree outside
// that folder it compiles.
struct Target {
  std::string name;
  std::string folder;
  std::vector<std::string> links;
  std::vector<std::string> sources;
};
// Lines "name|folder|link;link;...|source;source;...", as the build writes them.
std::vector<Target> read_targets(std::istream& in);

struct Graph {
  std::vector<std::string> files;
  std::vector<Edge> includes;  // file -> file
  std::vector<Target> targets;
  std::vector<Edge> links;     // target -> target
  std::vector<Edge> compiles;  // target -> file of another folder
};
// The graph of the files under `root` and of `targets`.
Graph read_graph(const std::filesystem::path& root, const Layering& layering,
                 std::vector<Target> targets);

struct Findings {
  std::vector<std::string> outside;  // files in no component
  std::vector<Edge> forbidden;       // edges the order does not allow and no entry allows
  std::vector<AllowedEdge> stale;    // entries no edge needs any more
};
// `graph` checked against `layering`; a target belongs to the component of its folder.
Findings check(const Layering& layering, const Graph& graph);
void print_findings(std::ostream& out, const Findings& findings);

// The component graph: each component's layer, and the edges between components with the
// number of includes and links behind each, as text or as Graphviz DOT.
void print_graph(std::ostream& out, const Layering& layering, const Graph& graph, bool dot);

}  // namespace layers
