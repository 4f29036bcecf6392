# Graphics part of the engine library (included by engine/CMakeLists.txt): sprites, text, UI,
# colliders, particles, the frame renderer and the window/offscreen backends.
set(_gfx ${CMAKE_CURRENT_LIST_DIR})
list(APPEND ENGINE_GRAPHICS_SOURCES
  ${_gfx}/backends.cpp
  ${_gfx}/ballistic_body.cpp
  ${_gfx}/button.cpp
  ${_gfx}/camera.cpp
  ${_gfx}/canvas.cpp
  ${_gfx}/collider2d.cpp
  ${_gfx}/display.cpp
  ${_gfx}/draw_context.cpp
  ${_gfx}/graphic.cpp
  ${_gfx}/graphics.cpp
  ${_gfx}/graphics_components.cpp
  ${_gfx}/image_source.cpp
  ${_gfx}/particle_burst.cpp
  ${_gfx}/rect_transform.cpp
  ${_gfx}/rotated_pictures.cpp
  ${_gfx}/sdl_events.cpp
  ${_gfx}/sorting_layers.cpp
  ${_gfx}/sprite.cpp
  ${_gfx}/sprite_renderer.cpp
  ${_gfx}/text_cache.cpp
  ${_gfx}/text_rasterizer.cpp
  ${_gfx}/texture_cache.cpp
  ${_gfx}/ui_input.cpp
)

prismdrop_test(engine_graphics_test
  SOURCES
    ${_gfx}/camera_test.cpp
    ${_gfx}/render_test.cpp
    ${_gfx}/rotated_pictures_test.cpp
    ${_gfx}/sdl_events_test.cpp
    ${_gfx}/text_test.cpp
    ${_gfx}/ui_test.cpp
    ${_gfx}/world_query_test.cpp
  DEPS engine engine_testing)
