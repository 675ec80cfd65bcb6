# The layering check, run by CTest (test "layering.IncludesAndLinksFollowTheFolderTable"):
#   cmake -DSOURCE_DIR=<repo> -DLINKS=<build>/plotwave-links.txt -P cmake/CheckLayering.cmake
#
# It reads every #include under src/ and fails on
#   1. an include of a src/ folder that the including folder's row below does not allow (directly or through
#      the rows it allows: a row's folders bring their own rows with them);
#   2. an include of another library's folder that the including folder's CMakeLists does not link directly
#      (a library names its own dependencies instead of borrowing them through another link);
#   3. a link that nothing in the folder includes (an outside library from the header table below, or one of
#      our own libraries): a library does not hand its dependencies to users that never call them.
# LINKS is written at configure time (plotwave_write_link_table): one line per target defined under src/,
# "folder|target|direct links".
#
# A folder that is not in the table takes the row of its nearest listed parent (src/story/qte reads as story),
# and an include of such a folder counts as its parent's, so a new subfolder needs no edit here unless it is a
# layer of its own. `*` at the end of a row's name matches any folder below it.

cmake_minimum_required(VERSION 3.25)

set(kRows
  # folder             may include (with everything these may include)
  "platform/core|"
  "platform/utf8|"
  "platform/fs|platform/core platform/utf8"
  "platform/codec|platform/fs"
  "platform/prefs|platform/codec"
  "platform/net|platform/codec"
  "platform/audio|platform/net platform/prefs"
  "platform/services|platform/net platform/prefs"
  "platform/render|platform/net platform/prefs"
  "platform/input|platform/render"
  "platform/text|platform/render"
  "platform/image|platform/render"
  "platform/skeleton|platform/image platform/text"
  "platform/video|platform/render platform/audio"
  "platform/ui|platform/text platform/image platform/input"
  "platform|platform/ui platform/skeleton platform/video platform/services"
  "storage|platform"
  "server/codecs|platform"
  "resources|storage server/codecs"
  "server/api|storage server/codecs story"
  "server|server/api"
  "video|resources"
  "particles|resources"
  "story|video"
  "scene2d|story particles scene2d/nodes"
  "scene2d/nodes|story particles scene2d"
  "app/core|platform storage server"
  "app/text|platform storage"
  "ui|scene2d server app/core app/text"
  "minigames/*|scene2d server app/core"
  "app|ui minigames/* app/core"
  "main|app"
  "tools/*|app"
)

# Headers that form a layer of their own inside another folder: "header|row". The UTF-8 codec sits in
# platform/text but below the rest of the platform layer (its own library, plotwave_platform_utf8).
set(kHeaderRows
  "platform/text/Utf8.h|platform/utf8"
)

# Outside libraries and the headers that show a folder uses them ("target pattern"). A linked library missing here is not checked.
set(kOutside
  "ZLIB::ZLIB ^zlib\\.h$"
  "PkgConfig::LIBZIP ^zip\\.h$"
  "OpenSSL::Crypto ^openssl/"
  "OpenSSL::SSL ^openssl/"
  "ICU::uc ^unicode/"
  "ICU::i18n ^unicode/"
  "CURL::libcurl ^curl/"
  "pugixml::pugixml ^pugixml\\.hpp$"
  "nlohmann_json::nlohmann_json ^nlohmann/"
  "PkgConfig::HTTPLIB ^httplib\\.h$"
  "SDL2::SDL2 ^SDL"
  "PkgConfig::EGL ^EGL/"
  "PkgConfig::GLES ^GLES"
  "Freetype::Freetype ^(ft2build\\.h|freetype/)"
  "PNG::PNG ^png\\.h$"
  "JPEG::JPEG ^jpeglib\\.h$"
  "PkgConfig::WEBP ^webp/"
  "PkgConfig::AVFORMAT ^lib(avformat|avcodec|avutil|swscale|swresample)/"
)

# --- the table ----------------------------------------------------------------------------------------------------

# The items of field `index` of a "a|b|c" line, split on `sep`; empty when the line has no such field.
function(field_items line index sep out)
  string(REPLACE "|" ";" parts "${line}")
  list(LENGTH parts n)
  set(items "")
  if(n GREATER index)
    list(GET parts ${index} items)
    string(REPLACE "${sep}" ";" items "${items}")
  endif()
  set(${out} ${items} PARENT_SCOPE)
endfunction()

set(rowNames)
foreach(row IN LISTS kRows)
  string(REPLACE "|" ";" parts "${row}")
  list(GET parts 0 name)
  field_items("${row}" 1 " " allowed)
  list(APPEND rowNames ${name})
  set("direct_${name}" ${allowed})
endforeach()

# The row of a folder: itself, its nearest listed parent, or a matching "x/*" row; empty when none.
function(row_of folder out)
  set(f "${folder}")
  while(NOT f STREQUAL "" AND NOT f STREQUAL ".")
    if(f IN_LIST rowNames)
      set(${out} "${f}" PARENT_SCOPE)
      return()
    endif()
    get_filename_component(parent "${f}" DIRECTORY)
    if(parent AND "${parent}/*" IN_LIST rowNames)
      set(${out} "${parent}/*" PARENT_SCOPE)
      return()
    endif()
    set(f "${parent}")
  endwhile()
  set(${out} "" PARENT_SCOPE)
endfunction()

# Everything a row may include: its own direct rows and, through them, theirs; "platform/x" rows also reach
# the bare "platform" row's members and the other way round through the table itself.
function(reach_of name out)
  set(seen "${name}")
  set(todo ${direct_${name}})
  while(todo)
    list(POP_FRONT todo next)
    if(next IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${next})
    list(APPEND todo ${direct_${next}})
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

foreach(name IN LISTS rowNames)
  reach_of("${name}" r)
  set("reach_${name}" ${r})
endforeach()

# --- the links ----------------------------------------------------------------------------------------------------

file(STRINGS "${LINKS}" linkLines)
set(libFolders)  # folders under src/ that define a target
foreach(line IN LISTS linkLines)
  string(REPLACE "|" ";" parts "${line}")
  list(GET parts 0 folder)
  list(GET parts 1 target)
  field_items("${line}" 2 "," links)
  list(APPEND libFolders ${folder})
  list(APPEND "targets_${folder}" ${target})
  list(APPEND "links_${folder}" ${links})
  set("folder_of_${target}" "${folder}")
endforeach()
list(REMOVE_DUPLICATES libFolders)

# The library folder a source folder's files are built into: itself or its nearest parent with a target.
function(library_of folder out)
  set(f "${folder}")
  while(NOT f STREQUAL "" AND NOT f STREQUAL ".")
    if(f IN_LIST libFolders)
      set(${out} "${f}" PARENT_SCOPE)
      return()
    endif()
    get_filename_component(f "${f}" DIRECTORY)
  endwhile()
  set(${out} "" PARENT_SCOPE)
endfunction()

# --- the includes -------------------------------------------------------------------------------------------------

set(failures)
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.hpp"
     "${SOURCE_DIR}/src/*.cpp" "${SOURCE_DIR}/src/*.cc")
list(SORT sources)
foreach(source IN LISTS sources)
  get_filename_component(folder "${source}" DIRECTORY)
  row_of("${folder}" row)
  foreach(entry IN LISTS kHeaderRows)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 h)
    get_filename_component(stem "${h}" NAME_WE)
    get_filename_component(hdir "${h}" DIRECTORY)
    if(folder STREQUAL hdir AND source MATCHES "/${stem}\\.(h|cpp)$")
      list(GET parts 1 row)
    endif()
  endforeach()
  library_of("${folder}" lib)
  if(row STREQUAL "")
    list(APPEND failures "src/${source}: folder '${folder}' has no row in the layering table (cmake/CheckLayering.cmake)")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/src/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS lines)
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(header "${CMAKE_MATCH_1}")
      if(NOT EXISTS "${SOURCE_DIR}/src/${header}")
        continue()  # a header beside the source or generated: not a folder edge
      endif()
      get_filename_component(target "${header}" DIRECTORY)
      row_of("${target}" targetRow)
      foreach(entry IN LISTS kHeaderRows)
        string(REPLACE "|" ";" parts "${entry}")
        list(GET parts 0 h)
        if(h STREQUAL header)
          list(GET parts 1 targetRow)
        endif()
      endforeach()
      if(targetRow STREQUAL "")
        list(APPEND failures "src/${source}: includes \"${header}\", whose folder has no row in the layering table")
        continue()
      endif()
      if(NOT targetRow IN_LIST "reach_${row}")
        list(APPEND failures "src/${source}: ${row} may not include \"${header}\" (${targetRow})")
      endif()
      library_of("${target}" targetLib)
      if(lib AND targetLib AND NOT targetLib STREQUAL lib)
        list(APPEND "uses_${lib}" "${targetLib}")
        set(named FALSE)
        foreach(t IN LISTS "targets_${targetLib}")
          if(t IN_LIST "links_${lib}")
            set(named TRUE)
          endif()
        endforeach()
        if(NOT named)
          list(APPEND failures "src/${source}: includes \"${header}\" but src/${lib}/CMakeLists.txt does not link ${targets_${targetLib}}")
        endif()
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>" AND lib)
      set(header "${CMAKE_MATCH_1}")
      foreach(entry IN LISTS kOutside)
        string(REGEX REPLACE " .*" "" outside "${entry}")
        string(REGEX REPLACE "^[^ ]+ " "" pattern "${entry}")
        if(header MATCHES "${pattern}")
          list(APPEND "uses_${lib}" "${outside}")
          if(NOT outside IN_LIST "links_${lib}" AND NOT outside MATCHES "^(ICU::i18n|OpenSSL::SSL)$")
            list(APPEND failures "src/${source}: includes <${header}> but src/${lib}/CMakeLists.txt does not link ${outside}")
          endif()
        endif()
      endforeach()
    endif()
  endforeach()
endforeach()

# Links that nothing in the folder includes.
foreach(lib IN LISTS libFolders)
  foreach(link IN LISTS "links_${lib}")
    set(used FALSE)
    if(DEFINED "folder_of_${link}")
      if(folder_of_${link} STREQUAL lib OR folder_of_${link} IN_LIST "uses_${lib}")
        set(used TRUE)
      endif()
    else()
      set(checked FALSE)
      foreach(entry IN LISTS kOutside)
        string(REGEX REPLACE " .*" "" outside "${entry}")
        if(outside STREQUAL link)
          set(checked TRUE)
        endif()
      endforeach()
      if(NOT checked OR link IN_LIST "uses_${lib}")
        set(used TRUE)
      endif()
    endif()
    if(NOT used)
      list(APPEND failures "src/${lib}/CMakeLists.txt links ${link}, which nothing in src/${lib} includes")
    endif()
  endforeach()
endforeach()

if(failures)
  list(REMOVE_DUPLICATES failures)
  list(LENGTH failures count)
  string(REPLACE ";" "\n  " text "${failures}")
  message(FATAL_ERROR "Layering: ${count} edge(s) outside the folder table or the CMake links:\n  ${text}")
endif()
message(STATUS "Layering: every include under src/ follows the folder table and the CMake links")
