# Writes a C++ source that holds the entries of one family text (a JSON object's members,
# the braces around them left off) as a wide array:
#   cmake -DINPUT=family.json -DOUTPUT=family.cpp -DSYMBOL=name -P embed_entries.cmake
# The texts are parsed in the ANSI code page, so only ASCII passes.
file(READ ${INPUT} text)
string(FIND "${text}" "{" open)
string(FIND "${text}" "}" close REVERSE)
if(open LESS 0 OR close LESS open)
  message(FATAL_ERROR "${INPUT}: no JSON object")
endif()
math(EXPR first "${open} + 1")
math(EXPR length "${close} - ${first}")
string(SUBSTRING "${text}" ${first} ${length} entries)
string(HEX "${entries}" hex)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," chars "${hex}")
if(chars MATCHES "0x[89a-f]")
  message(FATAL_ERROR "${INPUT}: not ASCII")
endif()
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" chars "${chars}")
file(WRITE ${OUTPUT}.tmp "// Generated from ${INPUT}; do not edit.\nextern const wchar_t ${SYMBOL}[] = {\n${chars}0x00};\n")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
