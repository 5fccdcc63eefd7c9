// The stroke reader and the dot table's generator are compiled into this test from their
// own sources, so that the dot table is checkable wherever the tests build.
#include "tools/assetgen/LetterStrokes.cpp"
#include "tools/letterdots/LetterDotsTable.cpp"
