# cmake -DRES=<file.res> -DOUT=<file.cpp> -P embed_res.cmake
# Writes a source file that defines device::ProgramResourceImage() over the bytes of RES.
file(READ "${RES}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n"
       bytes "${bytes}")
file(WRITE "${OUT}.tmp" "// Generated from ${RES}.
#include \"device/resources.h\"

namespace {
alignas(8) const unsigned char kImage[] = {
${bytes}
};
}  // namespace

std::span<const std::byte> device::ProgramResourceImage() {
    return std::as_bytes(std::span(kImage));
}
")
file(RENAME "${OUT}.tmp" "${OUT}")
