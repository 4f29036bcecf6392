// Shows only the painted map tiles near the view. A tile is rasterised the first time it is
// drawn, and a tile at a phone's resolution is several megabytes of texture, so a long map that
// showed every tile would rasterise them all on its first frame.
#pragma once

#include "engine/core/component.h"

namespace prismdrop {

// On the map's "Background": its children are the tiles, each with a sprite renderer.
class MapTiles : public engine::Component {
 public:
  // World units beyond the view's edges within which a tile is still shown, so that the tile a
  // drag or glide brings in is there before it comes into view. Default 4.
  float Margin = 4.0f;

  // After the camera has moved in the frame, before the frame is drawn.
  void LateUpdate() override;
};

}  // namespace prismdrop
