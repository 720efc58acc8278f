# quivora_unity_groups(<target> [BATCH n] [PACK_FOLDERS])
# Unity (jumbo) build by folder: the target's .cpp files are compiled in batches of up to
# n files of one folder each, so the headers a folder shares are parsed once per batch.
# Batches follow folders, not the target's whole list: a file added to one folder only
# regroups that folder. Files with compile options of their own stay alone.
# PACK_FOLDERS lets neighbouring small folders share a batch (whole folders, in path order,
# up to n files): for the test suites, whose many folders of a few files each would
# otherwise pay the fixed cost of a compile (precompiled header, gtest, the screens'
# headers) once per folder. A file added there regroups the folders after it.
set(QUIVORA_UNITY ON CACHE BOOL "Compile each folder's sources in batches (unity build)")
set(QUIVORA_UNITY_BATCH 8 CACHE STRING "Source files of one folder compiled as one")
set(QUIVORA_UNITY_TEST_BATCH 12 CACHE STRING "Source files of neighbouring test folders compiled as one")

function(quivora_unity_groups target)
  if(NOT QUIVORA_UNITY)
    return()
  endif()
  cmake_parse_arguments(ARG "PACK_FOLDERS" "BATCH" "" ${ARGN})
  if(NOT ARG_BATCH)
    set(ARG_BATCH ${QUIVORA_UNITY_BATCH})
  endif()
  get_target_property(sources ${target} SOURCES)
  # The batchable sources by folder, folders in the order they first appear.
  set(folder_keys "")
  foreach(source ${sources})
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    get_source_file_property(own_options ${source} COMPILE_OPTIONS)
    get_source_file_property(own_definitions ${source} COMPILE_DEFINITIONS)
    if(own_options OR own_definitions)
      continue()
    endif()
    get_filename_component(folder ${source} DIRECTORY)
    string(MAKE_C_IDENTIFIER "${folder}" key)
    if(NOT DEFINED files_${key})
      list(APPEND folder_keys ${key})
      file(RELATIVE_PATH relative_${key} ${CMAKE_SOURCE_DIR} ${folder})
      set(files_${key} "")
    endif()
    list(APPEND files_${key} ${source})
  endforeach()

  set(pack_name "")
  set(pack_count 0)
  foreach(key ${folder_keys})
    list(LENGTH files_${key} folder_count)
    if(ARG_PACK_FOLDERS AND folder_count LESS_EQUAL ARG_BATCH)
      # A whole folder joins the open pack if it fits, else opens the next one, named
      # after its first folder.
      math(EXPR together "${pack_count} + ${folder_count}")
      if(pack_name STREQUAL "" OR together GREATER ARG_BATCH)
        string(MAKE_C_IDENTIFIER "${target}_${relative_${key}}_pack" pack_name)
        set(pack_count 0)
      endif()
      math(EXPR pack_count "${pack_count} + ${folder_count}")
      set_source_files_properties(${files_${key}} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${pack_name})
      continue()
    endif()
    set(count 0)
    foreach(source ${files_${key}})
      math(EXPR batch "${count} / ${ARG_BATCH}")
      math(EXPR count "${count} + 1")
      string(MAKE_C_IDENTIFIER "${target}_${relative_${key}}_${batch}" group)
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${group})
    endforeach()
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # A batch includes its sources, so the compiler takes a test fixture in one file's
  # anonymous namespace for a header's type and warns about every test derived from it.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()
