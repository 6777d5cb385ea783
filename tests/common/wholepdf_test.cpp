#include "common/wholepdf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A small PDF laid out as the printer writes one: objects, their table, the trailer and the end.
std::string smallPdf(const std::string& lineEnd = "\n") {
    std::string pdf = "%PDF-1.4" + lineEnd;
    std::vector<std::size_t> offsets;
    const char* bodies[] = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                            "<< /Type /Page /Parent 2 0 R >>"};
    for (std::size_t i = 0; i < 3; ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj" + lineEnd + bodies[i] + lineEnd + "endobj" + lineEnd;
    }
    const std::size_t table = pdf.size();
    pdf += "xref" + lineEnd + "0 4" + lineEnd + "0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer" + lineEnd + "<< /Size 4 /Root 1 0 R >>" + lineEnd + "startxref" + lineEnd +
           std::to_string(table) + lineEnd + "%%EOF" + lineEnd;
    return pdf;
}

// A whole file passes, with either line end; a file cut anywhere (but for its last line end), one
// with a gap or bytes that moved the objects from their offsets, one with more after its end, and
// one whose table stands where the file has none, do not.
TEST(WholePdf, AFileCutShortOrWithAGapIsNotWhole) {
    for (const std::string lineEnd : {"\n", "\r\n"}) {
        SCOPED_TRACE(lineEnd.size());
        const std::string pdf = smallPdf(lineEnd);
        EXPECT_TRUE(common::isWholePdf(pdf));
        for (std::size_t cut = 0; cut + lineEnd.size() < pdf.size(); ++cut)
            EXPECT_FALSE(common::isWholePdf(pdf.substr(0, cut))) << cut;
        EXPECT_TRUE(common::isWholePdf(pdf.substr(0, pdf.size() - lineEnd.size())));
        const std::size_t second = pdf.find("2 0 obj");
        for (const std::size_t at : {pdf.find("/Catalog"), second, second + 1, pdf.find("3 0 obj") - 1}) {
            std::string gap = pdf;
            gap.erase(at, 1);
            EXPECT_FALSE(common::isWholePdf(gap)) << "a byte less at " << at;
        }
        std::string moved = pdf;
        moved.insert(second, "\n%\n");
        EXPECT_FALSE(common::isWholePdf(moved)) << "an object moved from where the table says";
        EXPECT_FALSE(common::isWholePdf(pdf + "more"));
        EXPECT_FALSE(common::isWholePdf(pdf + std::string(4096, '\0')));
        std::string farTable = pdf;
        const std::size_t number = farTable.rfind("startxref") + 9 + lineEnd.size();
        farTable.replace(number, farTable.find(lineEnd, number) - number, "99999999");
        EXPECT_FALSE(common::isWholePdf(farTable));
    }
    EXPECT_FALSE(common::isWholePdf(""));
    EXPECT_FALSE(common::isWholePdf("%%EOF"));
}

}  // namespace
