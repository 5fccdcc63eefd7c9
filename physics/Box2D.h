#pragma once
// Box2D as the game uses it: its headers read with the portable float functions in place
// of the C library's, as its sources were compiled (third_party/box2d/ORIGIN.md). Include
// this, never <box2d/...> directly, so that Box2D's inline code is the same everywhere.

#include "third_party/box2d_portable_math.h"

#include <box2d/box2d.h>
