# Sound data: DefineSound bodies with their play settings, and stream heads
# with their blocks, decoded and mixed; and files a script loads (first byte
# 0xFF: a whole MP3 file; every input: its ID3 tag). Seeds: python3 fuzz/sound/make_seeds.py DIR
swf_add_fuzzer(fuzz_sound
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sound/SoundFuzzer.cpp
  LIBS swf_player_sound swf_player_avm1)
