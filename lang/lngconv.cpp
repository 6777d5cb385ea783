// Build tool: turns a language file kept in UTF-8 in the source tree into the code page 1250
// file the program reads.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "platform/codepage.h"

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::cerr << "usage: lngconv UTF8-SOURCE LNG-OUT\n";
        return 64;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string bytes = platform::utf8ToCp1250(text);
    if (bytes.find('?') != std::string::npos && text.find('?') == std::string::npos) {
        std::cerr << argv[1] << ": a character has no place in code page 1250\n";
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return out.good() ? 0 : 1;
}
