#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>

#include "stdout_binary.h"

// POSIX streams have no text mode. Into a pipe, kwsim writes a megabyte at a
// time: a pipe that holds as much takes each block in one go, where the
// default 64 KiB takes it in sixteen turns with the reader.
void binaryStandardOutput() {
    struct stat out {};
    if (fstat(1, &out) == 0 && S_ISFIFO(out.st_mode)) fcntl(1, F_SETPIPE_SZ, 1 << 20);
}

unsigned coresToUse() {
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? unsigned(CPU_COUNT(&set)) : 1;
}
