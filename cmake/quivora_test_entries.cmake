# How the test executables are run by ctest: each in several entries that ctest runs side
# by side, every entry with its own time limit and well inside it.
#
# quivora_test_entry(<entry> <executable> [ARGS args...] [ENVIRONMENT vars...] [COST seconds])
#   One ctest entry: <executable> with `args`, on the offscreen platform, with the time limit
#   of the build type. COST is the entry's expected time; ctest starts the costliest first
#   when it has no times of its own yet (a fresh build tree).
#
# quivora_test_entries(<executable> [SHARDS n] [ALONE tests...] [EXCLUDE tests...] [COST seconds])
#   The entries of one executable: each test named in ALONE (a GoogleTest filter without
#   ':', e.g. Suite.Test or Suite.*) in an entry of its own, <executable>.<filter>; the rest,
#   less the tests in EXCLUDE (given entries of their own elsewhere), in n shards
#   (GoogleTest's GTEST_TOTAL_SHARDS / GTEST_SHARD_INDEX), <executable>.<i>of<n>. GoogleTest
#   picks a shard's tests before it shuffles them, so a shuffled run keeps each shard's set.
#   COST is the expected time of one shard; the tests alone, being the longest, start first.

# The sanitizers slow the tests down about threefold; the limit grows with them.
if(CMAKE_BUILD_TYPE STREQUAL "Sanitize")
  set(QUIVORA_TEST_TIMEOUT 2700)
else()
  set(QUIVORA_TEST_TIMEOUT 900)
endif()

function(quivora_test_entry entry executable)
  cmake_parse_arguments(ARG "" "COST" "ARGS;ENVIRONMENT" ${ARGN})
  add_test(NAME ${entry} COMMAND ${executable} ${ARG_ARGS})
  set(environment QT_QPA_PLATFORM=offscreen ${ARG_ENVIRONMENT})
  set_tests_properties(${entry} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT ${QUIVORA_TEST_TIMEOUT})
  if(ARG_COST)
    set_tests_properties(${entry} PROPERTIES COST ${ARG_COST})
  endif()
endfunction()

function(quivora_test_entries executable)
  if(NOT TARGET ${executable})
    return()
  endif()
  cmake_parse_arguments(ARG "" "SHARDS;COST" "ALONE;EXCLUDE" ${ARGN})
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  set(excluded ${ARG_EXCLUDE})
  foreach(filter IN LISTS ARG_ALONE)
    string(REPLACE "*" "all" label "${filter}")
    # The tests alone are the long ones: they start first.
    quivora_test_entry(${executable}.${label} ${executable} ARGS --gtest_filter=${filter} COST 1000)
    list(APPEND excluded ${filter})
  endforeach()
  set(shard_args "")
  if(excluded)
    list(JOIN excluded ":" joined)
    set(shard_args --gtest_filter=-${joined})
  endif()
  if(ARG_SHARDS EQUAL 1)
    quivora_test_entry(${executable} ${executable} ARGS ${shard_args} COST ${ARG_COST})
    return()
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    quivora_test_entry(${executable}.${number}of${ARG_SHARDS} ${executable} ARGS ${shard_args} COST ${ARG_COST}
                       ENVIRONMENT GTEST_TOTAL_SHARDS=${ARG_SHARDS} GTEST_SHARD_INDEX=${index})
  endforeach()
endfunction()
