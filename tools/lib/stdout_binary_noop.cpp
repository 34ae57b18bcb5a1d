#include "stdout_binary.h"

// POSIX streams have no text mode.
void binaryStandardOutput() {}
