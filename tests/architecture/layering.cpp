#include "layers.h"

namespace layers {

const Layering& declared_layering() {
  static const Layering kLayering{
      .order =
          {
              // The system calls on files that every layer makes (libs/posix_files).
              {"posix_files"},
              // The emulated PC and its DOS.
              {"pc"},
              // Libraries on the PC alone that the runtime, the compiler, the tools and the host
              // share (libs/NAME).
              {"libs"},
              // PIXSHOW, and the compressed screen pictures it owns, which LOADPC reads too.
              {"pixshow"},
              // The other programs the PC runs: the course runtime, chrtab.
              {"runtime", "chrtab"},
              // The statement compiler.
              {"compiler"},
              // The statement reference and its pages, made from the statement table and the
              // compiler's diagnostics.
              {"docs"},
              // The authoring tools, the language server, the course's content and its package.
              {"tools", "coursels", "content", "packaging", "editors"},
              // The host: the PC's screen, keyboard and speaker in a window, a terminal, lines.
              {"host"},
              // The page the course runs in a browser.
              {"web"},
              // What the tests and the benchmarks share.
              {"testsupport"},
              {"tests", "bench"},
          },
      .prefixes =
          {
              {"libs/posix_files/", "posix_files"},
              {"pc/", "pc"},
              {"runtime/", "runtime"},
              {"pixshow/", "pixshow"},
              {"chrtab/", "chrtab"},
              {"libs/", "libs"},
              {"compiler/", "compiler"},
              {"docs/", "docs"},
              {"tools/", "tools"},
              {"coursels/", "coursels"},
              {"content/", "content"},
              {"packaging/", "packaging"},
              {"editors/", "editors"},
              {"host/", "host"},
              {"web/", "web"},
              {"tests/support/", "testsupport"},
              {"tests/", "tests"},
              {"bench/", "bench"},
          },
      // Uses against the order that are known and to be removed: each entry goes when the change
      // its comment names lands (the check fails on an entry no longer needed).
      .allowed_includes = {},
      .allowed_links = {},
  };
  return kLayering;
}

}  // namespace layers
