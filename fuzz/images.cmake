# Arbitrary bytes into the bitmap-file and JPEG readers. Seed it with small
# pictures: python3 fuzz/images/make_seeds.py DIR (needs cjpeg).
swf_add_fuzzer(fuzz_images
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/images/fuzz_images.cpp
  LIBS swf_images)
