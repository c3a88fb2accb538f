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

# Unity builds: CMake compiles the files of a target in batches, each batch one
# translation unit, so the headers every file includes (Qt, GoogleTest, the SDK
# stand-in) are parsed once per batch instead of once per file; parsing them was
# most of a test file's compile and half of a plug-in source's. Test files
# therefore keep their file-local helpers in a namespace of their own, so that
# files sharing a batch do not clash. OFF compiles one object per file, for
# working on a single file.
option(DOLVI_UNITY_BUILD "Compile the plug-in, the stand-in and the tests in batches of files (unity builds)" ON)
set(DOLVI_UNITY_BATCH_SIZE 8 CACHE STRING "Test files per unity batch")

# The plug-in's own sources go in smaller batches: an edit of one recompiles its
# whole batch, and four files (about 10 s for the batch around RackFill.cpp, on
# one calm core) keep the edit cycle short while still parsing the shared
# headers a quarter as often. Their file-local names must differ from those of
# every other source for the same reason the test files' do.
set(DOLVI_CORE_UNITY_BATCH_SIZE 4 CACHE STRING "Plug-in source files per unity batch")

# Turns unity builds on for a target when DOLVI_UNITY_BUILD is on, in batches of
# DOLVI_UNITY_BATCH_SIZE files or of the size given after the target.
function(dolvi_unity target)
  set(_batch ${DOLVI_UNITY_BATCH_SIZE})
  if(ARGC GREATER 1)
    set(_batch ${ARGV1})
  endif()
  if(DOLVI_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
      UNITY_BUILD_BATCH_SIZE ${_batch})
    # Inside a batch each file is an included file to GCC, which then warns about
    # a type with external linkage built on the file's anonymous-namespace types
    # as if the file were a header shared by many translation units; each file
    # is in exactly one batch, so there is nothing to warn about.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()

# Headers that most of the plug-in's and the tests' sources parse: precompiled
# once for the core and once for all test programs instead of parsed again for
# every file. Off by default: with GCC 12 each compile that loads the ~200 MB
# precompiled header spends more time on loading it than parsing the headers
# costs, measured on the shared development machine; turn it on where it pays.
option(DOLVI_PRECOMPILE_HEADERS "Precompile the common headers of the core and the test programs" OFF)
set(DOLVI_PRECOMPILED_COMMON
  <algorithm> <functional> <map> <memory> <set> <string> <vector>
  <QString> <QStringList> <QList> <QMap> <QSet> <QVariant> <QFile> <QFileInfo> <QDir>
  <QJsonArray> <QJsonDocument> <QJsonObject> <QRegularExpression> <QSettings>
  <QApplication> <QWidget> <QDialog> <QMessageBox> <QLineEdit> <QPushButton> <QCheckBox>
  <QComboBox> <QStandardItemModel> <QTableView> <QHeaderView>
  <hostsdk/sdk.h>)
