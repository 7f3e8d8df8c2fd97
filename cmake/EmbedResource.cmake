# Script mode: writes OUTPUT, a source that registers the bytes of INPUT as
# the resource NAME of type TYPE (numbers stay numbers, other names texts).
# The assembler copies the bytes (.incbin): the same bytes written out as a
# C++ list cost the compiler half a minute and a gigabyte for a shader
# archive. The source names the file's hash, so that new bytes make a new
# source for the build and the compiler cache to see.
file(SIZE ${INPUT} size)
file(SHA256 ${INPUT} hash)
# Escaped twice: once for the assembler's string, once for the C++ one.
set(path "${INPUT}")
foreach(round 1 2)
  string(REPLACE "\\" "\\\\" path "${path}")
  string(REPLACE "\"" "\\\"" path "${path}")
endforeach()
foreach(key NAME TYPE)
  if(${key} MATCHES "^[0-9]+$")
    set(${key}_ARG "${${key}}")
  else()
    set(${key}_ARG "\"${${key}}\"")
  endif()
endforeach()
file(WRITE ${OUTPUT}.new
"#include \"platform/Resources.h\"

// ${INPUT}
// sha256 ${hash}
extern \"C\" const unsigned char ${STEM}_bytes[];

asm(\".pushsection .rodata\\n\"
    \".balign 16\\n\"
    \"${STEM}_bytes:\\n\"
    \".incbin \\\"${path}\\\"\\n\"
    \".byte 0\\n\"
    \".popsection\\n\");

namespace {

const platform::SResourceRegistrar kRegistrar(${NAME_ARG}, ${TYPE_ARG}, ${STEM}_bytes, ${size});

} // namespace
")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
