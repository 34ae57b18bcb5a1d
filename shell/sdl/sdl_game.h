#pragma once

class Scene;

// The game on SDL, as the program kwshooter runs it: starts SDL's video with
// the game's hints, sizes the window from the desktop, runs the loop with this
// scene drawing, and ends SDL. Messages on standard error name `program`.
// Returns the exit code.
int runGameOnSdl(Scene& drawing, const char* program);
