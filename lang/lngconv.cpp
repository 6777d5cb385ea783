// Build tool: joins the parts of a language file, kept in UTF-8 in the source tree (one part per
// area of the program), into the code page 1250 file the program reads.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "platform/codepage.h"

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::cerr << "usage: lngconv LNG-OUT UTF8-PART...\n";
        return 64;
    }
    std::string text;
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::cerr << "cannot read " << argv[i] << "\n";
            return 1;
        }
        std::string part((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!part.empty() && part.back() != '\n') part += '\n';
        text += part;
    }
    const std::string bytes = platform::utf8ToCp1250(text);
    if (bytes.find('?') != std::string::npos && text.find('?') == std::string::npos) {
        std::cerr << argv[1] << ": a character has no place in code page 1250\n";
        return 1;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return out.good() ? 0 : 1;
}
