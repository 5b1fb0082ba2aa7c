// A C++ hello world: what starting any C++ program costs on this machine, beside which
// bench_host puts the host's start-up.
#include <iostream>

int main() {
  std::cout << "hello, world\n";
  return 0;
}
