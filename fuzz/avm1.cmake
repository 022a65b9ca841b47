# Arbitrary action bytes into the ActionScript VM and its disassembler.
swf_add_fuzzer(fuzz_avm1
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/avm1/fuzz_avm1.cpp
  LIBS swf_player_avm1)
