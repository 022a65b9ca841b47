# Whole movie files: parse, play a few frames, draw them small.
swf_add_fuzzer(swf_movie_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/swf/MovieFuzzer.cpp
  LIBS swf_player_render_qt)
