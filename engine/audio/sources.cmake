# Audio part of the engine library (included by engine/CMakeLists.txt): clips, the SDL_mixer and
# recording backends, AudioSource. The recipe synthesiser and what needs it join when present.
set(_audio ${CMAKE_CURRENT_LIST_DIR})
list(APPEND ENGINE_AUDIO_SOURCES
  ${_audio}/audio_backend.cpp
  ${_audio}/audio_clip.cpp
  ${_audio}/audio_source.cpp
  ${_audio}/mixer_backend.cpp
)
set(_audio_tests ${_audio}/audio_test.cpp)
if(EXISTS ${_audio}/synth.cpp)
  list(APPEND ENGINE_AUDIO_SOURCES
    ${_audio}/synth.cpp
    ${_audio}/audio_clips.cpp
    ${_audio}/audio_components.cpp)
  list(APPEND _audio_tests ${_audio}/audio_clips_test.cpp)
  if(EXISTS ${_audio}/synth_test.cpp)
    list(APPEND _audio_tests ${_audio}/synth_test.cpp)
  endif()
endif()

prismdrop_test(engine_audio_test SOURCES ${_audio_tests} DEPS engine)
