#pragma once

// Standard output writes exactly the bytes given (no CR before each LF).
void binaryStandardOutput();
