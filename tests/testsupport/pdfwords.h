// The words of a PDF as poppler's pdftotext places them (-bbox: each word's box in points, page by
// page), and the checks every printout must pass on paper: each page carries a footer naming the
// logbook, no word stands over another and no word runs past the paper's edge.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

struct PdfWord {
    std::string text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

struct PdfPage {
    double width = 0;
    double height = 0;
    std::vector<PdfWord> words;
};

namespace pdfwords_detail {

inline double attribute(const std::string& tag, const std::string& name) {
    const std::size_t at = tag.find(" " + name + "=\"");
    if (at == std::string::npos) return 0;
    return std::atof(tag.c_str() + at + name.size() + 3);
}

// pdftotext writes &amp; &lt; &gt; &quot; &apos; for the characters it escapes.
inline std::string unescaped(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        const std::size_t end = s.find(';', i);
        const std::string entity = end == std::string::npos ? "" : s.substr(i, end - i + 1);
        out += entity == "&amp;"    ? "&"
               : entity == "&lt;"   ? "<"
               : entity == "&gt;"   ? ">"
               : entity == "&quot;" ? "\""
               : entity == "&apos;" ? "'"
                                    : entity;
        i = end == std::string::npos ? s.size() : end;
    }
    return out;
}

}  // namespace pdfwords_detail

// Empty when pdftotext is missing or cannot read the file.
inline std::vector<PdfPage> pdfWords(const std::string& pdf) {
    std::vector<PdfPage> pages;
    const std::string command = "pdftotext -bbox '" + pdf + "' - 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return pages;
    std::string html;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) html.append(buffer, n);
    pclose(pipe);
    for (std::size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
        const std::size_t close = html.find('>', at);
        if (close == std::string::npos) break;
        const std::string tag = html.substr(at, close - at + 1);
        if (tag.rfind("<page ", 0) == 0) {
            pages.push_back(
                {pdfwords_detail::attribute(tag, "width"), pdfwords_detail::attribute(tag, "height"), {}});
        } else if (tag.rfind("<word ", 0) == 0 && !pages.empty()) {
            const std::size_t end = html.find("</word>", close);
            PdfWord w;
            w.text = pdfwords_detail::unescaped(html.substr(close + 1, end - close - 1));
            w.xMin = pdfwords_detail::attribute(tag, "xMin");
            w.yMin = pdfwords_detail::attribute(tag, "yMin");
            w.xMax = pdfwords_detail::attribute(tag, "xMax");
            w.yMax = pdfwords_detail::attribute(tag, "yMax");
            pages.back().words.push_back(w);
        }
    }
    return pages;
}

// What is wrong with a page, one line each; empty when nothing is. footer: the word the bottom
// line must hold (the logbook's file name).
inline std::vector<std::string> pageFaults(const PdfPage& page, const std::string& footer) {
    std::vector<std::string> faults;
    const auto where = [](const PdfWord& w) {
        std::ostringstream s;
        s << "\"" << w.text << "\" (" << w.xMin << ", " << w.yMin << ")-(" << w.xMax << ", " << w.yMax << ")";
        return s.str();
    };
    bool footed = false;
    for (const PdfWord& w : page.words) {
        if (w.text == footer && w.yMin > page.height * 0.9) footed = true;
        if (w.xMin < 0 || w.yMin < 0 || w.xMax > page.width || w.yMax > page.height)
            faults.push_back("past the edge: " + where(w));
    }
    if (!footed) faults.push_back("no footer naming " + footer);
    // Two words collide when their boxes share more than a sliver: a quarter of the lower one's
    // height (the boxes run from the font's ascent to its descent, which neighbouring lines may
    // share) and half a point across.
    for (std::size_t i = 0; i < page.words.size(); ++i) {
        for (std::size_t j = i + 1; j < page.words.size(); ++j) {
            const PdfWord& a = page.words[i];
            const PdfWord& b = page.words[j];
            const double across = std::min(a.xMax, b.xMax) - std::max(a.xMin, b.xMin);
            const double down = std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin);
            const double lower = std::min(a.yMax - a.yMin, b.yMax - b.yMin);
            if (across > 0.5 && down > 0.25 * lower)
                faults.push_back("over each other: " + where(a) + " " + where(b));
        }
    }
    return faults;
}

// The words of a page's footer (the lowest tenth of the page), in reading order, joined by blanks.
inline std::string footerLine(const PdfPage& page) {
    std::string line;
    for (const PdfWord& w : page.words) {
        if (w.yMin <= page.height * 0.9) continue;
        if (!line.empty()) line += ' ';
        line += w.text;
    }
    return line;
}

// The faults of every page of a PDF, each line led by its page number; one fault when the file
// cannot be read.
inline std::vector<std::string> pdfFaults(const std::string& pdf, const std::string& footer) {
    const std::vector<PdfPage> pages = pdfWords(pdf);
    if (pages.empty()) return {"no pages read from " + pdf};
    std::vector<std::string> faults;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        for (const std::string& fault : pageFaults(pages[p], footer))
            faults.push_back("page " + std::to_string(p + 1) + ": " + fault);
    }
    return faults;
}

}  // namespace testsupport
