// WUtils: the language lookup the application owns and hands down as common::Texts, with the
// texts of codes and bit sets built on it. It borrows the language store from the program state;
// it owns the notice callback and the name tables. Number formats, profile maths, the user's
// country and the print grid each have their own header.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/texts.h"

namespace common {

class LangStore;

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

    // Texts of codes; the codes are compared as unsigned numbers, so negative ones fall through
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

private:
    const LangStore* texts_ = nullptr;
    Notice notice_;
    NameTables names_;
};

// The same texts of codes and bit sets through the narrow interface, for code that holds only
// the texts (the standard header of a printed dive page).
std::string GetModelName(const Texts& texts, std::uint32_t model);
std::string GetAltitudeClassText(const Texts& texts, std::uint32_t altitudeClass);
std::string GetWeatherText(const Texts& texts, std::uint32_t weatherIndex);
std::string GetSuitText(const Texts& texts, std::uint32_t suitIndex);
std::string GetSourceText(const Texts& texts, std::uint32_t source);
std::string GetDiveTypeText(const Texts& texts, std::uint32_t diveType);
std::string GetActivityText(const Texts& texts, std::uint32_t activities);
std::string GetAlarmText(const Texts& texts, std::uint32_t alarms);

}  // namespace common
