# Audio part of the engine library (included by engine/CMakeLists.txt): clips, the SDL_mixer and
# recording backends, AudioSource, the recipe synthesiser, the named clips and the components.
set(_audio ${CMAKE_CURRENT_LIST_DIR})
list(APPEND ENGINE_AUDIO_SOURCES
  ${_audio}/audio_backend.cpp
  ${_audio}/audio_clip.cpp
  ${_audio}/audio_source.cpp
  ${_audio}/mixer_backend.cpp
  ${_audio}/synth.cpp
  ${_audio}/audio_clips.cpp
  ${_audio}/audio_components.cpp
)
set(_audio_tests ${_audio}/audio_test.cpp ${_audio}/audio_clips_test.cpp ${_audio}/synth_test.cpp)

prismdrop_test(engine_audio_test SOURCES ${_audio_tests} DEPS engine)
