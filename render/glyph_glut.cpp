/*
 * Hands the character to GLUT, which needs glutInit first; drawText ensures that through
 * initStrokeFont.
 */
#include "gl.h"
#include "glyph.h"

void strokeGlyph(unsigned char character) { glutStrokeCharacter(GLUT_STROKE_ROMAN, character); }
