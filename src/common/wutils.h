// WUtils: the program's shared helper object, owned by the application and handed down. It holds
// the language lookup and the text and number services built on it (code and bit-set texts, time
// and number formatting, profile runs and warning levels) and the print grid of the page being
// printed. It borrows the language store from the program state and the canvas of a print job; it
// owns the notice callback, the grid's figures and the name tables.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/colour.h"
#include "common/printgrid.h"
#include "common/texts.h"
#include "logbook/diverecord.h"

namespace common {

class LangStore;

// A run of samples at the same whole-metre depth.
struct DepthSegment {
    int depth = 0;     // metres
    int duration = 0;  // seconds, a multiple of 20
};

struct WarningLevels {
    std::int16_t chill = 0;  // running sum: +10 per chill warning, -10 per all-clear
    std::int16_t microbubbleLevel = 0;
    std::int16_t workloadLevel = 0;
};

class WUtils : public Texts {
public:
    // Shown by the window layer; the lookup itself knows no windows.
    using Notice = std::function<void(const std::string& caption, const std::string& text)>;

    WUtils() = default;
    WUtils(const WUtils&) = delete;
    WUtils& operator=(const WUtils&) = delete;

    // Binds the language store the program state owns; it must outlive the binding.
    void Init(const LangStore* texts) { texts_ = texts; }
    void Reset();
    void SetNotice(Notice notice) { notice_ = std::move(notice); }

    // "NoOwner" before Init, "NoLangSet" with an empty store, "?" + key when missing.
    std::string GetLangText(std::string_view key) const override;
    // The name tables; the window layer puts the language's names in.
    const NameTables& names() const override { return names_; }
    NameTables& names() { return names_; }

    // Texts of codes (codetexts.h); the codes are compared as unsigned numbers, so negative ones fall through
    // to the "otherwise" text.
    std::string GetModelName(std::uint32_t model) const;
    std::string GetAltitudeClassText(std::uint32_t altitudeClass) const;
    std::string GetWeatherText(std::uint32_t weatherIndex) const;  // DiveRecord::weather - 1
    std::string GetSuitText(std::uint32_t suitIndex) const;        // DiveRecord::suit - 1
    std::string GetSourceText(std::uint32_t source) const;

    // Texts of bit sets; empty when no listed bit is set.
    std::string GetDiveTypeText(std::uint32_t diveType) const;
    std::string GetActivityText(std::uint32_t activities) const;
    std::string GetAlarmText(std::uint32_t alarms) const;

    static std::uint32_t GetHours(std::uint32_t seconds) { return seconds / 3600; }
    static std::uint32_t GetMinutes(std::uint32_t seconds) { return seconds % 3600 / 60; }
    // Halves go up: 2.5 -> 3, -2.5 -> -2.
    static std::int32_t Round(double x);
    static std::string FormatLong(std::int32_t value);
    static std::string FormatDouble(double value);  // six decimals, C locale
    // Rounds hour:minute to the nearest minute, leaving the seconds; from 23:59 on, unchanged.
    static std::tm& RoundToMinute(std::tm& time);
    static Colour ParseColor(std::string_view text) { return parseColor(text); }
    static std::string FormatColor(const Colour& colour) { return formatColor(colour); }

    static std::vector<DepthSegment> BuildDecoProfile(const std::vector<logbook::ProfileSample>& samples);
    static std::int32_t CountSamples(const std::vector<logbook::ProfileSample>& samples);
    // Sample n counted from 1; null outside 1..count.
    static const logbook::ProfileSample* GetSample(const std::vector<logbook::ProfileSample>& samples,
                                                   std::int32_t n);
    // Levels after samples 1..n (all samples when n is outside 1..count).
    static WarningLevels GetWarningLevels(const std::vector<logbook::ProfileSample>& samples, std::int32_t n);

    // The print grid (printgrid.h) of the current print job. The canvas belongs to the caller, who
    // unbinds it (null) before destroying it.
    void SetPrintCanvas(Canvas* canvas, const Font& printFont) { printGrid_.SetPrintCanvas(canvas, printFont); }
    int GetCellWidth() const { return printGrid_.GetCellWidth(); }
    int GetCellHeight() const { return printGrid_.GetCellHeight(); }
    PrintGrid::Rect GetPrintArea() const { return printGrid_.GetPrintArea(); }
    void SetFooterTexts(std::string left, std::string right) {
        printGrid_.SetFooterTexts(std::move(left), std::move(right));
    }
    void PrintText(int column, int line, std::string_view text) { printGrid_.PrintText(column, line, text); }
    void PrintLine(int column1, int line1, int column2, int line2) {
        printGrid_.PrintLine(column1, line1, column2, line2);
    }
    void PrintTextBlock(int left, int top, int right, int bottom, std::string_view text, bool cutWords) {
        printGrid_.PrintTextBlock(left, top, right, bottom, text, cutWords);
    }
    void PrintWordWrap(int left, int top, int right, int bottom, std::string_view text) {
        printGrid_.PrintWordWrap(left, top, right, bottom, text);
    }
    void PrintCharWrap(int left, int top, int right, int bottom, std::string_view text) {
        printGrid_.PrintCharWrap(left, top, right, bottom, text);
    }
    void PrintPageFooter() { printGrid_.PrintPageFooter(); }
    void PrintDiveHeader(const logbook::DiveRecord* dive, const std::string& logbookPath) {
        printGrid_.PrintDiveHeader(dive, logbookPath, *this);
    }
    PrintGrid& printGrid() { return printGrid_; }

    // The user's country as a telephone country code, for choosing the first language: 420 picks
    // Czech, another positive value English, -1 asks the user.
    static int GetCountryCode();
    // The same from a locale name such as "cs_CZ.UTF-8".
    static int CountryCodeOfLocale(std::string_view localeName);

private:
    const LangStore* texts_ = nullptr;
    Notice notice_;
    PrintGrid printGrid_;
    NameTables names_;
};

}  // namespace common
