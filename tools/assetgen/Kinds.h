#pragma once
// The picture kinds the recipes name, grouped by area. Each area file registers its
// drawing functions; the generator looks a recipe's kind up here.

#include "tools/assetgen/Paint.h"

#include <functional>
#include <map>
#include <string>

namespace assetgen {

using DrawFn = std::function<void(Pic&)>;
using KindTable = std::map<std::string, DrawFn>;

void registerRigKinds(KindTable& kinds);
void registerSceneKinds(KindTable& kinds);
void registerItemKinds(KindTable& kinds);
void registerUiKinds(KindTable& kinds);
void registerMiniKinds(KindTable& kinds);

// The letter strokes, loaded once by the generator before any letter picture is drawn.
class LetterStrokes;
void setLetterStrokes(const LetterStrokes* strokes);

} // namespace assetgen
