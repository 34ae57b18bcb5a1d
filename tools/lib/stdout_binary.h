#pragma once

// Standard output writes exactly the bytes given (no CR before each LF).
void binaryStandardOutput();

// The cores this process may run on (its affinity), for kwsim's line writers.
unsigned coresToUse();
