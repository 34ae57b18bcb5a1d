#include "stdout_binary.h"

// A POSIX stream without pipes that grow (the browser's build): no text mode, nothing to do.
void binaryStandardOutput() {}

// One: the browser's build writes its lines as they come.
unsigned coresToUse() { return 1; }
