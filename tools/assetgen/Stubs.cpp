/*
 * Gives empty bodies to four kind registrars and the stroke setter, so calling them changes
 * nothing.
 */
#include "tools/assetgen/Kinds.h"
namespace assetgen {
void registerSceneKinds(KindTable&) {}
void registerItemKinds(KindTable&) {}
void registerUiKinds(KindTable&) {}
void registerMiniKinds(KindTable&) {}
void setLetterStrokes(const LetterStrokes*) {}
}
