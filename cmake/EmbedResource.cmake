# Script mode: writes OUTPUT, a source that registers the bytes of INPUT as
# the resource NAME of type TYPE (numbers stay numbers, other names texts).
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
foreach(key NAME TYPE)
  if(${key} MATCHES "^[0-9]+$")
    set(${key}_ARG "${${key}}")
  else()
    set(${key}_ARG "\"${${key}}\"")
  endif()
endforeach()
file(WRITE ${OUTPUT}.new
"#include \"platform/Resources.h\"\n\nnamespace {\n\n// ${INPUT}\nconst unsigned char kBytes[] = {${bytes}0};\n\nconst platform::SResourceRegistrar kRegistrar(${NAME_ARG}, ${TYPE_ARG}, kBytes, ${size});\n\n} // namespace\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
