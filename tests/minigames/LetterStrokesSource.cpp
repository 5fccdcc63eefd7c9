// The stroke reader is compiled into this test from its own source: the asset generator's
// library is built only where Cairo is found, and the dot table must be checkable anywhere.
#include "tools/assetgen/LetterStrokes.cpp"
