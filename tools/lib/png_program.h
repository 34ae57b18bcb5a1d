#pragma once

// kwsim --png draws with SDL and OpenGL, which every other run of kwsim does
// without. Where the drawing is a program of its own beside kwsim (kwsim-png:
// the same command line, with the drawing linked in), kwsim hands a --png run
// over to it before reading anything, so that the others load the world alone.
// True where this program goes on with --png itself (it draws, or says it
// cannot); where it hands over, returns (false) only after saying on standard
// error why it could not.
bool handOverToDrawingProgram(char** argv);
