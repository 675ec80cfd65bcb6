# Packs data files into a C++ source of byte arrays (the program's built-in assets, read through
# BuiltInResourceProvider):
#   cmake -DROOT=<assets folder> -DFILES=<file|file|...> -DOUTPUT=<BuiltInAssets.cpp> -P PackBuiltInAssets.cmake
# Each file is named by its path relative to ROOT, with "/" separators.

string(REPLACE "|" ";" files "${FILES}")
list(SORT files)
set(arrays "")
set(table "")
set(count 0)
foreach(file IN LISTS files)
  file(RELATIVE_PATH name "${ROOT}" "${file}")
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" digits)
  if(digits EQUAL 0)
    set(bytes "0")
    set(size 0)
  else()
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){24})" "\\1\n    " bytes "${bytes}")
    math(EXPR size "${digits} / 2")
  endif()
  string(APPEND arrays "// ${name}\nconst std::uint8_t kAsset${count}[] = {\n    ${bytes}};\n")
  string(APPEND table "    {\"${name}\", kAsset${count}, ${size}},\n")
  math(EXPR count "${count} + 1")
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "PackBuiltInAssets: no files to pack")
endif()
file(WRITE "${OUTPUT}.tmp" "// Written by cmake/PackBuiltInAssets.cmake; do not edit.\n"
  "#include \"ui/story/BuiltInResourceProvider.h\"\n\nnamespace plotwave::ui {\nnamespace {\n\n${arrays}\n}  // namespace\n\n"
  "const BuiltInAsset kBuiltInAssets[] = {\n${table}};\nconst std::size_t kBuiltInAssetCount = ${count};\n\n"
  "}  // namespace plotwave::ui\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
