# Writes the version the build is made from to OUT: the source's commit and
# its date, e.g. "92c7d2e (2026-12-14)", with a note when the source differs
# from that commit. The refresh copies it into the program folder, where it
# says which version a school runs. OUT is rewritten only when it changes, so
# that an unchanged source rebuilds nothing.
#
#   cmake -DSOURCE=<source folder> -DOUT=<file> -P version.cmake
set(version "unknown: not built from a git clone")
find_program(GIT git)
if(GIT)
  execute_process(COMMAND ${GIT} -C ${SOURCE} log -1 --format=%h%x09%cs
    OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE failed ERROR_QUIET)
  if(NOT failed AND commit MATCHES "^([0-9a-f]+)\t(.+)$")
    set(version "${CMAKE_MATCH_1} (${CMAKE_MATCH_2})")
    execute_process(COMMAND ${GIT} -C ${SOURCE} status --porcelain --untracked-files=no
      OUTPUT_VARIABLE changes OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE failed ERROR_QUIET)
    if(NOT failed AND NOT changes STREQUAL "")
      string(APPEND version ", with changes made in the source folder since")
    endif()
  endif()
endif()
set(text "${version}\n")
if(EXISTS ${OUT})
  file(READ ${OUT} before)
endif()
if(NOT before STREQUAL text)
  file(WRITE ${OUT} "${text}")
endif()
