/*
 * Holds the single ShellState that the header's reference names alias.
 */
#include "shell_state.h"

ShellState shell;
