// Dive records for tests, set by the groups of fields the pages and files show together, so that
// a test names only the values it checks. It starts from an empty record (or one handed in); a
// group sets every field it names, and a field a call leaves out takes its empty value.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "logbook/diverecord.h"

namespace testsupport {

class DiveBuilder {
public:
    DiveBuilder() = default;
    explicit DiveBuilder(logbook::DiveRecord start) : d_(std::move(start)) {}

    DiveBuilder& from(std::int32_t source) {
        d_.source = source;
        return *this;
    }
    DiveBuilder& startingAt(std::uint32_t startTime) {
        d_.startTime = startTime;
        return *this;
    }
    // seconds
    DiveBuilder& lasting(std::int32_t diveLength, std::int32_t bottomTime = 0) {
        d_.diveLength = diveLength;
        d_.bottomTime = bottomTime;
        return *this;
    }
    DiveBuilder& place(std::string area, std::string site) {
        d_.area = std::move(area);
        d_.site = std::move(site);
        return *this;
    }
    // altitude in metres, -1 none
    DiveBuilder& altitude(std::int32_t altitudeClass, std::int32_t altitude = -1) {
        d_.altitudeClass = altitudeClass;
        d_.altitude = altitude;
        return *this;
    }
    // metres, degrees Celsius
    DiveBuilder& depth(double maxDepth, double waterTemperature = 0.0) {
        d_.maxDepth = maxDepth;
        d_.waterTemperature = waterTemperature;
        return *this;
    }
    // weather and suit are list index + 1, 0 none; degrees Celsius
    DiveBuilder& weather(std::int32_t weather, double airTemperature, std::int32_t suit = 0) {
        d_.weather = weather;
        d_.airTemperature = airTemperature;
        d_.suit = suit;
        return *this;
    }
    // metres, -1 none
    DiveBuilder& visibility(double surface, double bottom) {
        d_.visibilitySurface = surface;
        d_.visibilityBottom = bottom;
        return *this;
    }
    // metres, -1 none
    DiveBuilder& thermoclines(double first, double second, double third = -1.0) {
        d_.thermocline1 = first;
        d_.thermocline2 = second;
        d_.thermocline3 = third;
        return *this;
    }
    // litres, bar
    DiveBuilder& tank(std::int32_t volume, std::int32_t startPressure, std::int32_t endPressure) {
        d_.tankVolume = volume;
        d_.startPressure = startPressure;
        d_.endPressure = endPressure;
        return *this;
    }
    DiveBuilder& computer(std::int32_t model, std::int32_t serial = 0, std::int32_t match = 0) {
        d_.computerModel = model;
        d_.computerSerial = serial;
        d_.computerMatch = match;
        return *this;
    }

    // The record, taken where a DiveRecord is wanted.
    operator logbook::DiveRecord() const { return d_; }  // NOLINT(google-explicit-constructor)
    // A record of its own, as a dive list takes it.
    std::unique_ptr<logbook::DiveRecord> owned() const { return std::make_unique<logbook::DiveRecord>(d_); }

private:
    logbook::DiveRecord d_;
};

}  // namespace testsupport
