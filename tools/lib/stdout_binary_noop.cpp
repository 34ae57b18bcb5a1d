#include "stdout_binary.h"

// A POSIX stream without pipes that grow (the browser's build): no text mode, nothing to do.
void binaryStandardOutput() {}
