#pragma once

class GameHost;
class Scene;

// The game on SDL, as the program kwshooter runs it: starts SDL's video with
// the game's hints, sizes the window from the desktop, runs the loop with
// `host` in its frame and this scene drawing, and ends SDL. Messages on
// standard error name `program`. Returns the exit code.
int runGameOnSdl(GameHost& host, Scene& drawing, const char* program);
