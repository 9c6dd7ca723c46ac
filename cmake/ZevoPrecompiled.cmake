# Precompiled headers shared by every target of a kind. Qt's widget headers
# take about three seconds to parse and GoogleTest's about two, once per unity
# batch: a build parses them once per kind instead.
#
# GCC takes a precompiled header only into a compile that matches the one that
# made it: the same position independence, and the same value of every macro
# the header reads (Qt's QT_*_LIB and QT_NO_DEBUG, GoogleTest's
# GTEST_HAS_PTHREAD). So each kind has a maker of its own, an object library
# with exactly those usage requirements, and a target takes the kind its links
# give it. A mismatch is reported by -Winvalid-pch, which the main build's
# -Werror makes an error. The fuzz build's clang asks the same, and the same
# sanitizers too.
#
# The header check compiles every header without them, so a header that leans
# on what they bring still fails there.

set(_ZEVO_PCH_STD <string> <vector> <cstring> <cstdint> <memory> <functional> <mutex>
  <algorithm> <cstdio> <atomic> <chrono> <map> <thread>)
set(_ZEVO_PCH_QT <QWidget> <QImage> <QApplication> <QPainter> <QMouseEvent> <QPointer> <QTimer>)
set(_ZEVO_PCH_TEST <gtest/gtest.h>)

function(_zevo_pch_maker name position headers links)
  add_library(${name} OBJECT ${CMAKE_SOURCE_DIR}/cmake/precompiled.cpp)
  target_link_libraries(${name} PRIVATE ${links})
  target_precompile_headers(${name} PRIVATE ${headers})
  if(position STREQUAL "pie")
    # An object library is built position independent for a library; test
    # programs without Qt are built for an executable.
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${name} PRIVATE -fPIE)
  endif()
  if("GTest::gtest" IN_LIST links)
    # As the tests compile: a header made at -O2 and used at -Og lets GCC warn
    # inside the standard library (<regex>'s std::function).
    target_compile_options(${name} PRIVATE ${ZEVO_TEST_COMPILE_OPTIONS})
  endif()
endfunction()

# Every target `target` takes usage requirements from: its own links and,
# through them, their interface links ($<LINK_ONLY:…> passes none).
function(_zevo_usage_closure out target)
  get_target_property(pending ${target} LINK_LIBRARIES)
  set(seen)
  while(pending)
    list(POP_FRONT pending item)
    if(NOT item OR item MATCHES "^\\$<" OR item IN_LIST seen)
      continue()
    endif()
    # Imported targets found in a subfolder (Qt's) are not seen from here:
    # their names are enough.
    list(APPEND seen ${item})
    if(TARGET ${item})
      get_target_property(next ${item} INTERFACE_LINK_LIBRARIES)
      if(next)
        list(APPEND pending ${next})
      endif()
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(_zevo_targets_below out dir)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _zevo_targets_below(more ${sub})
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The kind of precompiled header `target` can take, or "" for none.
function(_zevo_pch_kind out target)
  set(${out} "" PARENT_SCOPE)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
    return()
  endif()
  get_target_property(options ${target} COMPILE_OPTIONS)
  if("-fsanitize=fuzzer" IN_LIST options)
    return()  # clang takes a header only into a compile with the same sanitizers
  endif()
  get_target_property(sources ${target} SOURCES)
  set(has_cxx FALSE)
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.c$")
      return()  # the makers are C++ only
    elseif(source MATCHES "\\.(cpp|cxx|cc)$")
      set(has_cxx TRUE)
    endif()
  endforeach()
  if(NOT has_cxx)
    return()
  endif()
  _zevo_usage_closure(closure ${target})
  # Qt asks its users to be position independent; other programs are built as executables.
  set(qt FALSE)
  foreach(item IN LISTS closure)
    if(item MATCHES "^Qt6::")
      set(qt TRUE)
    elseif(item MATCHES "^PkgConfig::")
      return()  # its flags may define macros the standard headers read (_REENTRANT)
    endif()
  endforeach()
  if(type STREQUAL "EXECUTABLE" AND NOT qt)
    set(position pie)
  else()
    set(position pic)
  endif()
  set(widgets FALSE)
  if("Qt6::Widgets" IN_LIST closure)
    set(widgets TRUE)
  endif()
  if("GTest::gtest" IN_LIST closure)
    if(widgets)
      set(${out} qt_test PARENT_SCOPE)
    else()
      set(${out} test_${position} PARENT_SCOPE)
    endif()
  elseif(widgets)
    set(${out} qt PARENT_SCOPE)
  else()
    set(${out} std_${position} PARENT_SCOPE)
  endif()
endfunction()

# A precompiled header is made anew by every build, so the compiler cache
# cannot serve its users to another build folder: a folder built once for a
# quick look may be faster without (-DZEVO_PRECOMPILED=OFF).
option(ZEVO_PRECOMPILED "Share precompiled headers between the targets of a kind" ON)

# Called once, when every target is defined.
function(zevo_share_precompiled_headers)
  if(NOT ZEVO_PRECOMPILED)
    return()
  endif()
  # The subfolders find Qt for themselves; the makers stand at the top.
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  _zevo_targets_below(targets ${CMAKE_SOURCE_DIR})
  foreach(target IN LISTS targets)
    _zevo_pch_kind(kind ${target})
    if(NOT kind)
      continue()
    endif()
    set(maker ZevoPrecompiled_${kind})
    if(NOT TARGET ${maker})
      if(kind STREQUAL "qt")
        _zevo_pch_maker(${maker} pic "${_ZEVO_PCH_STD};${_ZEVO_PCH_QT}" Qt6::Widgets)
      elseif(kind STREQUAL "qt_test")
        _zevo_pch_maker(${maker} pic "${_ZEVO_PCH_STD};${_ZEVO_PCH_QT};${_ZEVO_PCH_TEST}" "Qt6::Widgets;GTest::gtest")
      elseif(kind MATCHES "^test_(.*)$")
        _zevo_pch_maker(${maker} ${CMAKE_MATCH_1} "${_ZEVO_PCH_STD};${_ZEVO_PCH_TEST}" GTest::gtest)
      elseif(kind MATCHES "^std_(.*)$")
        _zevo_pch_maker(${maker} ${CMAKE_MATCH_1} "${_ZEVO_PCH_STD}" "")
      endif()
    endif()
    target_precompile_headers(${target} REUSE_FROM ${maker})
  endforeach()
endfunction()
