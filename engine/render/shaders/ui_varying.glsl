// What passes between an interface pipeline's stages is declared once, with `UI_VARYING` for the
// qualifier: outputs of the vertex stage, inputs of the fragment stage.
#ifdef VERTEX
#define UI_VARYING out
#else
#define UI_VARYING in
#endif
