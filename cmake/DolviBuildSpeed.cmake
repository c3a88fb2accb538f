# What keeps a fresh build short on a small machine and an edit cycle to seconds.
# None of it changes what is built, only how fast.
include(CheckLinkerFlag)
include(CheckCXXCompilerFlag)

# A faster linker when one is installed (scripts/setup.sh installs mold); the
# compiler's default linker otherwise. DOLVI_LINKER names one explicitly
# ("default" keeps the compiler's own).
set(DOLVI_LINKER "" CACHE STRING "Linker for -fuse-ld (mold, lld, gold, default); empty picks the fastest found")
if(DOLVI_LINKER STREQUAL "")
  set(_dolvi_linkers mold lld)
elseif(DOLVI_LINKER STREQUAL "default")
  set(_dolvi_linkers)
else()
  set(_dolvi_linkers ${DOLVI_LINKER})
endif()
foreach(_ld IN LISTS _dolvi_linkers)
  check_linker_flag(CXX "-fuse-ld=${_ld}" DOLVI_HAVE_LINKER_${_ld})
  if(DOLVI_HAVE_LINKER_${_ld})
    add_link_options(-fuse-ld=${_ld})
    message(STATUS "Linking with ${_ld}")
    break()
  endif()
endforeach()

# Debug info in .dwo files beside the objects: the linker then neither reads nor
# copies it, which is most of a link's work in a build with debug info.
check_cxx_compiler_flag(-gsplit-dwarf DOLVI_HAVE_SPLIT_DWARF)
if(DOLVI_HAVE_SPLIT_DWARF)
  add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-gsplit-dwarf>)
endif()

# ccache compiles a file that uses a precompiled header only under these
# sloppiness settings; without them every such file would miss the cache.
foreach(_lang C CXX)
  if(CMAKE_${_lang}_COMPILER_LAUNCHER MATCHES "ccache" AND NOT CMAKE_${_lang}_COMPILER_LAUNCHER MATCHES "CCACHE_SLOPPINESS")
    set(CMAKE_${_lang}_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros
      ${CMAKE_${_lang}_COMPILER_LAUNCHER})
  endif()
endforeach()

# A shared library's consumers are relinked only when their own objects change:
# an edit inside the library then relinks the library alone, and the test
# programs (and their test lists) stay as they are.
set(CMAKE_LINK_DEPENDS_NO_SHARED ON)

