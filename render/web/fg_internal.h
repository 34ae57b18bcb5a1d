/* The types of freeglut's stroke font data, declared by this project so that
 * freeglut's fg_stroke_roman.c (from Debian's freeglut source package) builds
 * on its own, without the rest of freeglut: the browser build draws the
 * glyphs itself (render/glyph_web.cpp). */
#ifndef KW_STROKE_FONT_TYPES_H
#define KW_STROKE_FONT_TYPES_H

typedef struct {
    float X, Y;
} SFG_StrokeVertex;

typedef struct {
    int Number;  /* vertices in the strip */
    const SFG_StrokeVertex* Vertices;
} SFG_StrokeStrip;

typedef struct {
    float Right;  /* the advance past the glyph */
    int Number;   /* strips in the glyph */
    const SFG_StrokeStrip* Strips;
} SFG_StrokeChar;

typedef struct {
    char* Name;
    int Quantity;  /* glyphs, from character 0 */
    float Height;
    const SFG_StrokeChar** Characters;
} SFG_StrokeFont;

#endif
