#pragma once

// One character of the Roman stroke font at the model-view origin, one font
// unit to a model-view unit; the matrix is then moved past it. GLUT does it on
// the desktop; the browser build has a function of its own over freeglut's data.
void strokeGlyph(unsigned char character);
