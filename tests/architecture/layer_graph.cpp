// layer_graph SOURCE_ROOT [--targets=FILE] [--graph=text|dot]
//
// Reads the include graph of the sources under SOURCE_ROOT and, with --targets, the link graph
// the build wrote, and checks both against the declared layers: prints what the order does not
// allow and exits 1, or exits 0. With --graph it prints the component graph instead.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "layers.h"

int main(int argc, char** argv) {
  std::string root, targets_file, graph;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.starts_with("--targets=")) {
      targets_file = arg.substr(10);
    } else if (arg == "--graph=text" || arg == "--graph=dot") {
      graph = arg.substr(8);
    } else if (root.empty() && !arg.starts_with("-")) {
      root = arg;
    } else {
      root.clear();
      break;
    }
  }
  if (root.empty()) {
    std::fprintf(stderr, "usage: layer_graph SOURCE_ROOT [--targets=FILE] [--graph=text|dot]\n");
    return 2;
  }
  std::vector<layers::Target> targets;
  if (!targets_file.empty()) {
    std::ifstream in(targets_file);
    if (!in) {
      std::fprintf(stderr, "layer_graph: cannot read %s\n", targets_file.c_str());
      return 2;
    }
    targets = layers::read_targets(in);
  }
  const layers::Layering& layering = layers::declared_layering();
  const layers::Graph read = layers::read_graph(root, layering, std::move(targets));
  if (!graph.empty()) {
    layers::print_graph(std::cout, layering, read, graph == "dot");
    return 0;
  }
  const layers::Findings findings = layers::check(layering, read);
  layers::print_findings(std::cout, findings);
  std::printf("%zu files, %zu includes, %zu targets, %zu links, %zu files of other folders\n",
              read.files.size(), read.includes.size(), read.targets.size(), read.links.size(),
              read.compiles.size());
  return findings.outside.empty() && findings.forbidden.empty() && findings.stale.empty() ? 0 : 1;
}
