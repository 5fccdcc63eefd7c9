#pragma once
// Forced into every Box2D source file and included before Box2D's headers wherever the
// game includes them (physics/Box2D.h): Box2D's float sine, cosine, arc tangent and
// exponential become the engine's portable ones, so a world steps to the same bits on
// x86-64, ARM and wasm. The C library's headers come first, so their own declarations
// are read before the names are replaced.

#include <cmath>
#include <math.h>

#include "engine/PortableMath.h"

#define sinf(x) ::eng::portableSin(x)
#define cosf(x) ::eng::portableCos(x)
#define atan2f(y, x) ::eng::portableAtan2(y, x)
#define expf(x) ::eng::portableExp(x)
