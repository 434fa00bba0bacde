# libFuzzer builds: the whole tree gets coverage instrumentation and the
# address and undefined-behaviour sanitizers; fuzz/ links its targets with
# libFuzzer's driver. Only clang has libFuzzer.
if(VARNOLT_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VARNOLT_FUZZ needs clang (e.g. CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
