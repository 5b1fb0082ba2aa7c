/*
 * Builds a dependency graph from the quoted includes of a source tree and a list of build targets,
 * and judges it against a declared order of layers. read_graph walks the tree, resolves the
 * includes to files and adds the links and compiled files of the targets. check and print_graph
 * then turn the ends of an edge into components, by path prefix for a file and by folder for a
 * target, and ask may_depend about the pair. Paths are kept relative to the root with forward
 * slashes, because files, includes and prefixes are matched as plain strings.
 */
#include <algorithm>
#include <fstream>
#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>

#include "layers.h"

namespace layers {
namespace fs = std::filesystem;
namespace {

// Judges by the last ending, after dropping one ".in" from a template's name: "main.cpp.in"
// becomes "main.cpp" and counts as a source. The match is case-sensitive.
bool is_source(const fs::path& path) {
  static const std::set<std::string> kEndings = {".c", ".cc", ".cpp", ".h", ".hpp", ".inc"};
  std::string name = path.filename().string();
  if (name.ends_with(".in")) name.resize(name.size() - 3);
  const std::size_t dot = name.rfind('.');
  return dot != std::string::npos && kEndings.count(name.substr(dot)) != 0;
}

// Build folders, version control and downloaded packages hold no sources of the tree.
bool is_outside_tree(const fs::path& folder, bool top) {
  const std::string name = folder.filename().string();
  // Only a folder directly under the root is skipped for starting with "build"; deeper down such a
  // folder is read like the others.
  return name.starts_with(".") || name == "node_modules" || (top && name.starts_with("build"));
}

// Lists the sources as sorted paths relative to root. A root that cannot be opened makes the
// iterator throw.
std::vector<std::string> source_files(const fs::path& root) {
  std::vector<std::string> files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    if (it->is_directory() && is_outside_tree(it->path(), it.depth() == 0)) {
      // Must come before the loop's increment, which would otherwise step into the folder.
      it.disable_recursion_pending();
    } else if (it->is_regular_file() && is_source(it->path())) {
      files.push_back(it->path().lexically_relative(root).generic_string());
    }
  }
  // Directory order is unspecified. Sorting makes the output repeatable and settles which
  // candidate include_graph finds first.
  std::sort(files.begin(), files.end());
  return files;
}

// The name a line `#include "NAME"` gives (blanks allowed before and after the '#'), if the line
// is one.
std::optional<std::string> quoted_include(const std::string& line) {
  // Works on one line of text without preprocessing, so an include under a false #if counts as
  // well.
  static const char* const kBlanks = " \t\r\f\v";
  std::size_t at = line.find_first_not_of(kBlanks);
  if (at == std::string::npos || line[at] != '#') return std::nullopt;
  at = line.find_first_not_of(kBlanks, at + 1);
  if (at == std::string::npos || line.compare(at, 7, "include") != 0) return std::nullopt;
  at = line.find_first_not_of(kBlanks, at + 7);
  // Turns away `#include <vector>`, and also `#include_next`, where the character after the seven
  // compared is '_'.
  if (at == std::string::npos || line[at] != '"') return std::nullopt;
  const std::size_t end = line.find('"', at + 1);
  if (end == std::string::npos || end == at + 1) return std::nullopt;
  return line.substr(at + 1, end - at - 1);
}

// A file that cannot be opened yields no names and no error.
std::vector<std::string> quoted_includes(const fs::path& file) {
  std::vector<std::string> names;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (std::optional<std::string> name = quoted_include(line)) names.push_back(*name);
  }
  return names;
}

}  // namespace

// Compares prefixes as plain text, so the slash at a prefix's end matters: "top/" does not match
// "topper/x.h". Of two equal prefixes the first one listed wins, since only a longer one replaces
// it.
std::optional<std::string> component_of(const Layering& layering, const std::string& path) {
  const std::pair<std::string, std::string>* best = nullptr;
  for (const auto& prefix : layering.prefixes) {
    if (path.starts_with(prefix.first) &&
        (best == nullptr || prefix.first.size() > best->first.size())) {
      best = &prefix;
    }
  }
  if (best == nullptr) return std::nullopt;
  return best->second;
}

bool may_depend(const Layering& layering, const std::string& from, const std::string& to) {
  // Comes before the layers are looked up, so a component may use itself even if the order does
  // not name it.
  if (from == to) return true;
  auto layer_of = [&](const std::string& component) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < layering.order.size(); ++i) {
      const auto& layer = layering.order[i];
      if (std::find(layer.begin(), layer.end(), component) != layer.end()) return i;
    }
    return std::nullopt;
  };
  const auto from_layer = layer_of(from), to_layer = layer_of(to);
  // The comparison is strict, so two components sharing a layer may not use each other. A
  // component in no layer may neither use another nor be used by one.
  return from_layer && to_layer && *to_layer < *from_layer;
}

// Edges come out by including file in sorted order, then by line. A file that includes the same
// header twice gives two edges, and print_graph counts both.
std::vector<Edge> include_graph(const fs::path& root, const Layering& layering,
                                std::vector<std::string>& files) {
  files = source_files(root);
  const std::set<std::string> known(files.begin(), files.end());
  std::vector<Edge> edges;
  for (const std::string& file : files) {
    const fs::path folder = fs::path(file).parent_path();
    for (const std::string& name : quoted_includes(root / file)) {
      // Normalizing folds the dots, so the text can equal a listed path: "../m.h" included from
      // mid/deep/y.h becomes "mid/m.h".
      std::string target = (folder / name).lexically_normal().generic_string();
      if (!known.count(target)) target = fs::path(name).lexically_normal().generic_string();
      if (!known.count(target)) {
        // A header found through a folder of its own component on the include path.
        target.clear();
        const auto own = component_of(layering, file);
        for (const std::string& candidate : files) {
          // The added slash keeps "m.h" from matching "mid/sum.h". Two files in no component
          // compare equal here, so they can resolve to each other. The first match in sorted order
          // is taken.
          if (candidate.ends_with("/" + name) && component_of(layering, candidate) == own) {
            target = candidate;
            break;
          }
        }
      }
      if (!target.empty()) edges.push_back({file, target});
    }
  }
  return edges;
}

namespace {

std::vector<std::string> split_list(const std::string& list) {
  std::vector<std::string> items;
  std::istringstream in(list);
  std::string item;
  while (std::getline(in, item, ';')) {
    // Drops empty items, so "a;;b;" gives a and b.
    if (!item.empty()) items.push_back(item);
  }
  return items;
}

// Adds the slash that prefixes end in: a target in folder "top" is looked up as "top/" and matches
// that prefix. The root folder stays empty.
std::string folder_path(const std::string& folder) { return folder.empty() ? "" : folder + "/"; }

}  // namespace

// A line needs a name and a folder to count. "name|folder" is enough and leaves both lists empty,
// and "name||" is a target in the root folder, while a blank line or one without a '|' is skipped.
std::vector<Target> read_targets(std::istream& in) {
  std::vector<Target> targets;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Target target;
    std::string links, sources;
    if (!std::getline(fields, target.name, '|') || !std::getline(fields, target.folder, '|')) {
      continue;
    }
    std::getline(fields, links, '|');
    // Takes the rest of the line, since this is the last field.
    std::getline(fields, sources);
    target.links = split_list(links);
    target.sources = split_list(sources);
    targets.push_back(std::move(target));
  }
  return targets;
}

Graph read_graph(const fs::path& root, const Layering& layering, std::vector<Target> targets) {
  Graph graph;
  graph.includes = include_graph(root, layering, graph.files);
  graph.targets = std::move(targets);
  std::set<std::string> names;
  // The names are gathered before the links are read, because a target may link one that is listed
  // after it.
  for (const Target& target : graph.targets) names.insert(target.name);
  // Sets drop repeated edges and leave the rest sorted, so a link counts once however often it is
  // listed.
  std::set<Edge> links, compiles;
  for (const Target& target : graph.targets) {
    for (const std::string& link : target.links) {
      // A link to a name outside the list, such as a system library, is no edge, and neither is a
      // target's link to itself.
      if (names.count(link) && link != target.name) links.insert({target.name, link});
    }
    for (const std::string& source : target.sources) compiles.insert({target.name, source});
  }
  graph.links.assign(links.begin(), links.end());
  graph.compiles.assign(compiles.begin(), compiles.end());
  return graph;
}

namespace {

using Place = std::function<std::optional<std::string>(const std::string&)>;

// The components of each edge by `from` and `to`; the edges the order does not allow.
std::vector<Edge> against_order(const Layering& layering, const std::vector<Edge>& edges,
                                const Place& from, const Place& to) {
  std::vector<Edge> against;
  for (const Edge& edge : edges) {
    const auto a = from(edge.from), b = to(edge.to);
    // An edge with an end in no component is passed over here; check reports such files
    // separately, as outside.
    if (a && b && !may_depend(layering, *a, *b)) against.push_back(edge);
  }
  return against;
}

// Those of `edges` no entry of `allowed` allows, into `forbidden`; the entries no edge needs,
// into `stale`.
void match_allowed(const std::vector<Edge>& edges, const std::vector<AllowedEdge>& allowed,
                   Findings& findings) {
  std::vector<bool> used(allowed.size());
  for (const Edge& edge : edges) {
    bool found = false;
    for (std::size_t i = 0; i < allowed.size(); ++i) {
      // Goes on after a match, so that a repeated entry is marked used as well and does not turn
      // up as stale.
      if (allowed[i].edge == edge) used[i] = found = true;
    }
    if (!found) findings.forbidden.push_back(edge);
  }
  for (std::size_t i = 0; i < allowed.size(); ++i) {
    if (!used[i]) findings.stale.push_back(allowed[i]);
  }
}

// The two ways to find a component: from a file's path, or from a target's name.
struct Places {
  Place file;
  Place target;
};

// Both functions hold a reference to layering, so they must not outlive it. The folder map is
// shared, so it lives as long as a copy of the target function does. If two targets have the same
// name, the later one's folder counts.
Places places(const Layering& layering, const Graph& graph) {
  auto folders = std::make_shared<std::map<std::string, std::string>>();
  for (const Target& target : graph.targets) (*folders)[target.name] = folder_path(target.folder);
  return {[&layering](const std::string& file) { return component_of(layering, file); },
          [&layering, folders](const std::string& name) -> std::optional<std::string> {
            const auto it = folders->find(name);
            if (it == folders->end()) return std::nullopt;
            return component_of(layering, it->second);
          }};
}

}  // namespace

// The forbidden edges are listed with the includes first, then the links, then the compiled files.
Findings check(const Layering& layering, const Graph& graph) {
  Findings findings;
  for (const std::string& file : graph.files) {
    if (!component_of(layering, file)) findings.outside.push_back(file);
  }
  const Places place = places(layering, graph);
  match_allowed(against_order(layering, graph.includes, place.file, place.file),
                layering.allowed_includes, findings);
  // Without the build's targets no link entry can be judged.
  if (graph.targets.empty()) return findings;
  // Links and compiled files are matched in one go because allowed_links covers both. Matched
  // apart, an entry for a link would look stale in the pass over the compiled files.
  std::vector<Edge> builds = against_order(layering, graph.links, place.target, place.target);
  for (const Edge& edge : against_order(layering, graph.compiles, place.target, place.file)) {
    builds.push_back(edge);
  }
  match_allowed(builds, layering.allowed_links, findings);
  return findings;
}

void print_findings(std::ostream& out, const Findings& findings) {
  for (const std::string& file : findings.outside) {
    out << file << ": in no component of the declared layers\n";
  }
  for (const Edge& edge : findings.forbidden) {
    out << edge.from << " -> " << edge.to << ": against the layer order\n";
  }
  for (const AllowedEdge& entry : findings.stale) {
    out << entry.edge.from << " -> " << entry.edge.to
        << ": allowed, but no longer there: remove the entry\n";
  }
  // Stale entries alone do not bring up this hint, as their own lines already say what to do.
  if (!findings.outside.empty() || !findings.forbidden.empty()) {
    out << "The layers and the exceptions are declared in tests/architecture/layering.cpp: use a "
           "component below, or move the code down to one.\n";
  }
}

void print_graph(std::ostream& out, const Layering& layering, const Graph& graph, bool dot) {
  struct Count {
    int includes = 0;
    int builds = 0;
  };
  std::map<std::pair<std::string, std::string>, Count> counts;
  const Places place = places(layering, graph);
  // The pointer to member lets one function fill either counter. Uses within a component are left
  // out, and a pair's first use creates its entry at zero.
  auto count = [&](const std::vector<Edge>& edges, const Place& from, const Place& to,
                   int Count::*field) {
    for (const Edge& edge : edges) {
      const auto a = from(edge.from), b = to(edge.to);
      if (a && b && *a != *b) ++(counts[{*a, *b}].*field);
    }
  };
  count(graph.includes, place.file, place.file, &Count::includes);
  count(graph.links, place.target, place.target, &Count::builds);
  // Compiled files go into the same counter as links, so `builds` is the sum of the two.
  count(graph.compiles, place.target, place.file, &Count::builds);
  if (dot) {
    out << "digraph layers {\n  rankdir=BT;\n  node [shape=box];\n";
    for (const auto& layer : layering.order) {
      out << "  { rank=same;";
      for (const std::string& component : layer) out << " \"" << component << "\";";
      out << " }\n";
    }
    for (const auto& [pair, n] : counts) {
      out << "  \"" << pair.first << "\" -> \"" << pair.second << "\" [label=\"" << n.includes
          << "/" << n.builds << "\"";
      // Asks the order alone, so an edge that an exception allows is still drawn in red; the '!'
      // of the text form works the same way.
      if (!may_depend(layering, pair.first, pair.second)) out << ", color=red, fontcolor=red";
      out << "];\n";
    }
    out << "}\n";
    return;
  }
  out << "Layers, bottom first (a component may use those of the layers below its own):\n";
  for (std::size_t i = 0; i < layering.order.size(); ++i) {
    out << "  " << i + 1 << ".";
    for (const std::string& component : layering.order[i]) out << " " << component;
    out << "\n";
  }
  out << "Uses between components (includes / links and compiled files); ! against the order:\n";
  for (const auto& [pair, n] : counts) {
    out << (may_depend(layering, pair.first, pair.second) ? "   " : " ! ") << pair.first << " -> "
        << pair.second << "  " << n.includes << " / " << n.builds << "\n";
  }
}

}  // namespace layers
