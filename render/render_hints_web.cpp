#include "render.h"

// WebGL has neither call: its colours are always interpolated smoothly, in perspective. Made
// anyway, the shading is one the GL emulation does not have (it says so on the console) and
// the hint one that WebGL refuses (INVALID_ENUM, and a warning on the console).
void setSmoothShading() {}

void setPerspectiveHint() {}
