// kwsim-png, and kwsim where there is no other program to draw (Windows, the
// browser, a world-only build): --png is this program's own.
#include "png_program.h"

bool handOverToDrawingProgram(char**) { return true; }
