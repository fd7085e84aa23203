# Turns the assembled ROM image into a C++ array: cmake -DIN=rom.bin -DOUT=rom_bin.cpp -P embed.cmake
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" n)
math(EXPR bytes "${n} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
string(REGEX REPLACE "((0x..,){32})" "\\1\n" body "${body}")
file(WRITE ${OUT} "// Generated from rom.S\nnamespace pcsim {\nextern const unsigned char kRomBin[] = {\n${body}\n};\nextern const unsigned int kRomBinSize = ${bytes};\n}\n")
