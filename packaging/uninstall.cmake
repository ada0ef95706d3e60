# cmake -DMANIFEST=BUILD/install_manifest.txt -P uninstall.cmake
# Removes every file the last install wrote, then the programs' own
# folders where they are left empty; folders shared with other software
# (bin, share/man/man1, ...) stay.
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "Nothing to uninstall: ${MANIFEST} is missing (install first)")
endif()
file(STRINGS "${MANIFEST}" files)
set(folders)
foreach(file ${files})
  if(IS_SYMLINK "${file}" OR EXISTS "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  endif()
  # share/verbomat/..., share/psgallery/...: the programs' own folders.
  if(file MATCHES "^(.*/share/(verbomat|psgallery))/")
    list(APPEND folders "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(REMOVE_DUPLICATES folders)
foreach(folder ${folders})
  # Deepest first, and only what holds nothing any more.
  file(GLOB_RECURSE inside LIST_DIRECTORIES true "${folder}/*")
  list(SORT inside ORDER DESCENDING)
  foreach(entry ${inside} "${folder}")
    if(IS_DIRECTORY "${entry}")
      file(GLOB left "${entry}/*" "${entry}/.*")
      if(NOT left)
        file(REMOVE_RECURSE "${entry}")
      endif()
    endif()
  endforeach()
endforeach()
