// The material picture that the ground rules read: 256 columns by 265 rows
// of RGBA numbers. The world view's builder includes this text as C++ too,
// so both sides take the layout from here: keep it to plain int constants.

const int MATERIAL_PICTURE_WIDTH = 256;
const int MATERIAL_PICTURE_HEIGHT = 265;

// Rows 0..255: the map of squares, at (square x & 255, square y & 255):
// letter, natural kind + 1, paved kind + 1, square flags.
const int SQUARE_KNOWN = 1;
const int SQUARE_SAME = 2;        // its natural ground needs no blending
const int SQUARE_WOODS_NEAR = 4;
const int SQUARE_ALONE = 8;       // all 25 squares around it share its letter

// By letter: natural kind + 1, paved kind + 1, kerb rank, 255.
const int ROW_LETTERS = 256;
// By kind: reach and lean as two-byte numbers, high byte first.
const int ROW_KIND_WANDER = 257;
// By kind: texture layer, length of the kind's name, 0, 255.
const int ROW_KIND_LOOKS = 258;
// Column 0: water, woods, beach, sand + 1; column 1: lane, road + 1 (0 for
// none), A 255; column 2: line, soft and column 3: dark, dim, two bytes each.
const int ROW_SPECIAL = 259;
// Block layer L at column L & 255 of row ROW_FLAT + (L >> 8): small layer + 1
// (two bytes), wide picture + 1, and 255 where the layer has a flat material.
const int ROW_FLAT = 260;
// By wide picture: first layer (two bytes), blocks across and down x 16.
const int ROW_WIDE = 264;

const int KINDS_MOST = 48;
const int FLAT_LAYERS_MOST = 1024;
const int WIDE_MOST = 255;
const int BUILT_LETTER = 98;  // 'b', built-on ground
// Two-byte numbers n stand for n / 65535 * TWO_BYTES_SPAN - TWO_BYTES_SPAN / 2.
const int TWO_BYTES_SPAN = 16;
