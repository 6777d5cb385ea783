// The records every part of the program shares: one dive, one point of its depth profile and one
// attached file. The dive list owns its dives; a dive owns its samples and attachments by value.
// Default member values are the "empty" values a new record starts with.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace logbook {

// The note of one profile sample. Nearly every sample has none, so an empty note costs one null
// pointer (8 bytes instead of a 32-byte string in each of a dive's samples); otherwise it reads and
// compares like the string it holds. An empty text and no note are the same.
class SampleNote {
public:
    SampleNote() = default;
    SampleNote(std::string_view text) { assign(text); }
    SampleNote(const std::string& text) { assign(text); }
    SampleNote(const char* text) { assign(text); }
    SampleNote(const SampleNote& other) { assign(other.str()); }
    SampleNote(SampleNote&&) noexcept = default;
    SampleNote& operator=(const SampleNote& other) {
        if (this != &other) assign(other.str());
        return *this;
    }
    SampleNote& operator=(SampleNote&&) noexcept = default;
    SampleNote& operator=(std::string_view text) {
        assign(text);
        return *this;
    }
    SampleNote& operator=(const std::string& text) {
        assign(text);
        return *this;
    }
    SampleNote& operator=(const char* text) {
        assign(text);
        return *this;
    }

    bool empty() const { return !text_; }
    std::size_t size() const { return text_ ? text_->size() : 0; }
    void clear() { text_.reset(); }
    const std::string& str() const { return text_ ? *text_ : none(); }
    operator const std::string&() const { return str(); }

    friend bool operator==(const SampleNote& a, const SampleNote& b) { return a.str() == b.str(); }
    friend bool operator==(const SampleNote& a, const std::string& b) { return a.str() == b; }
    friend bool operator==(const SampleNote& a, std::string_view b) { return std::string_view(a.str()) == b; }
    friend bool operator==(const SampleNote& a, const char* b) { return std::string_view(a.str()) == b; }
    friend std::ostream& operator<<(std::ostream& out, const SampleNote& note) { return out << note.str(); }

private:
    static const std::string& none() {
        static const std::string empty;
        return empty;
    }
    void assign(std::string_view text) {
        if (text.empty()) {
            text_.reset();
        } else if (text_) {
            text_->assign(text);
        } else {
            text_ = std::make_unique<std::string>(text);
        }
    }

    std::unique_ptr<std::string> text_;
};

// One profile point; sample n (counting from 1) lies n x 20 s after the dive's start.
struct ProfileSample {
    double depth = 0.0;  // metres
    std::uint32_t eventBits =
        0;  // bit 0 deco, 1 low reserve, 2 ascent, 3 ceiling, 4 workload, 5 transmission error
    std::uint32_t warningWord =
        0;                        // bits 0-2 micro-bubble level, 3 chill +10, 4-6 workload level, 7 chill -10
    std::uint32_t extraByte = 0;  // extra device byte of model 164 profiles
    SampleNote note;              // shown on the profile graph
    std::int32_t attachmentId = 0;  // id of the linked attachment; 0 none
    bool reservedFlag = false;      // only saved and loaded
};
static_assert(sizeof(ProfileSample) <= 40, "a logbook holds millions of samples");

// An attached file; files are referred to by path, never copied.
struct Attachment {
    std::int32_t id = 0;  // given out as ++lastAttachmentId of the dive
    std::string path;
};

enum DiveSource : std::int32_t {
    SourceNone = 0,
    SourcePlugin = 1,
    SourceRawImage = 2,
    SourceDataTrak = 3,
    SourceUser = 5,
};

struct DiveRecord {
    static constexpr std::size_t logBytesCount = 6;
    static constexpr std::size_t profileHeadSize = 25;
    static constexpr std::int32_t sampleSeconds = 20;

    bool deleted = false;
    bool isNew = false;  // shown in the new-dives group until an area or site is entered
    std::int32_t source = SourceNone;
    std::uint32_t startTime = 0;  // seconds since 1970; sort key of the list
    std::int32_t logByte1 = 0;    // DataTrak byte carried to the export
    std::string area;
    std::string site;
    std::int32_t altitudeClass = 0;    // 1..4; 0 unset
    std::int32_t altitude = -1;        // metres above sea level
    std::int32_t surfaceInterval = 0;  // seconds; > 0 marks a repetitive dive
    std::int32_t weather = 0;          // list index + 1; 0 none
    double airTemperature = 0.0;       // degrees Celsius
    std::int32_t suit = 0;             // list index + 1; 0 none
    std::int32_t tankVolume = 0;       // litres
    std::int32_t startPressure = 0;    // bar
    std::int32_t endPressure = 0;      // bar
    double maxDepth = 0.0;             // metres
    std::int32_t profileLength = 0;    // seconds covered by the profile, 20 per sample
    std::int32_t diveLength = 0;       // seconds
    std::int32_t bottomTime = 0;       // seconds to the start of the ascent; 0 not set
    double waterTemperature = 0.0;     // lowest, degrees Celsius
    double thermocline1 = -1.0;        // metres; -1 none
    double thermocline2 = -1.0;
    double thermocline3 = -1.0;
    std::int32_t pressureUsed = 0;  // bar
    double consumption = 0.0;       // surface litres per minute
    std::uint32_t diveType =
        0;  // bit 2 no-deco, 3 deco, 4 normal ascent, 5 yo-yo, 6 fresh, 7 salt, 8 NITROX, 9 SCR
    std::uint32_t activities = 0;  // bits 0..12 of the activity table; bit 12 = otherActivity
    std::string otherActivity;
    std::string buddies;
    std::string comment;
    std::uint32_t alarms = 0;  // bit 0 ascent, 3 deco, 4 workload, 5 SOS
    std::int32_t deviceClock = 0;
    std::uint32_t downloadTime = 0;
    std::int32_t computerModel = 0;
    std::int32_t computerSerial = 0;
    std::int32_t computerMatch = 0;  // 0 the logbook's own computer; 1 or 2 the answer for another one
    std::int32_t logByte2 = 0;
    bool idealRatio = false;
    char reservedChar = ' ';
    double visibilitySurface = -1.0;  // metres
    double visibilityBottom = -1.0;
    bool reverseNotes = false;
    std::int32_t notePlacement = 1;  // 0 left, 1 by position, 2 right
    std::uint32_t mailedTime = 0;    // 0 never mailed
    bool groupExpanded = false;      // the tree group was expanded when last saved
    std::int32_t reservedInt = 0;
    std::int32_t lastAttachmentId = 0;
    std::array<std::uint8_t, logBytesCount> logBytes{};
    std::vector<ProfileSample> samples;
    std::array<std::uint8_t, profileHeadSize> profileHead{};
    std::vector<Attachment> attachments;

    // The profile covers 20 s per sample: recorded once the samples are read.
    void recordProfileLength() { profileLength = static_cast<std::int32_t>(samples.size()) * sampleSeconds; }
    // The time the profile is drawn and walked over: the profile's, else the dive's when no
    // profile was recorded.
    std::int32_t recordedLength() const { return profileLength != 0 ? profileLength : diveLength; }
};

}  // namespace logbook
