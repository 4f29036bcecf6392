// Registration of the graphics components with the scene loader, and field readers for the
// graphics value types. The program and tests call RegisterGraphicsComponents once at start.
#pragma once

#include <string_view>

#include "engine/core/component_registry.h"
#include "engine/graphics/sprite.h"

namespace engine {

// Camera, SpriteRenderer, Canvas, CanvasScaler, RectTransform, Image, Text, Button,
// (Image.type is written "imageType": "type" names the component in scene data),
// BoxCollider2D, CircleCollider2D, ParticleBurst, BallisticBody; data keys are the field names.
void RegisterGraphicsComponents(ComponentRegistry& registry);

// Reads a sprite written as its resource path.
bool ReadSprite(FieldReader& fields, std::string_view key, Sprite& out);

}  // namespace engine
