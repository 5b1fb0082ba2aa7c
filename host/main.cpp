// pchost: the emulated PC's monitor, keyboard and speaker. Creates a machine, runs a program on
// it and ends with the program's exit status.
#include "host/course_tasks.h"
#include "host/host_main.h"

int main(int argc, char** argv) { return host::host_main(argc, argv, host::course_tasks()); }
