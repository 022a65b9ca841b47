swf_add_fuzzer(fuzz_package SOURCES ${CMAKE_CURRENT_LIST_DIR}/package_fuzzer.cpp LIBS swf_pakrecords)
