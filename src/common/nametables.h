// The name tables: profile events, the new-dives group, alarms, dive types, activities, months and
// weekdays. They start with the Czech texts below and are overwritten by the language texts: the
// main window puts in events, group, months and weekdays; the statistics window puts in alarms,
// dive types and activities each time it sets its texts. The helper object the application owns
// (WUtils) holds the one set the program uses and hands it down.
#pragma once

#include <array>
#include <string>

namespace common {

struct NameTables {
    std::array<std::string, 7> ProfileEventNames = {
        // by event 0..6
        "Výstup",  "Dekomprese",    "Porušení stropu deko.", "Zahájení výstupu",
        "Dýchání", "Chyba přenosu", "Nízká rezerva",
    };
    std::string NewDivesGroupName = " Nové ponory";
    // The blanks in front of the alarm, dive-type and activity names are part of the texts: the
    // statistics window lines them up on the right (widths 10, 15 and 13 characters).
    std::array<std::string, 6> AlarmNames = {
        // by alarm bit 0..5
        "    Výstup", "", "", "Dekomprese", "   Dýchání", "       SOS",
    };
    std::array<std::string, 10> DiveTypeNames = {
        // by dive-type bit 0..9
        "",
        "",
        " Bezdekompresní",
        "    Dekompresní",
        "Normální výstup",
        "     JoJo ponor",
        "    Sladká voda",
        "     Slaná voda",
        "         NITROX",
        "            SCR",
    };
    std::array<std::string, 13> ActivityNames = {
        // by activity bit 0..12
        "   Vyhlídkový", " Klubová akce", "       Výcvik", "   Instruktáž", "       V noci",
        " Speleologiký", "      Pod led", "      Průzkum", "         Vrak", "       V řece",
        "     V proudu", "Fotografování", "         Jiný",
    };
    // Every date shows the month after its day ("10. června"): Czech puts the month's name there in
    // the genitive.
    std::array<std::string, 12> MonthNames = {
        // January first
        "ledna",    "února", "března", "dubna", "května",    "června",
        "července", "srpna", "září",   "října", "listopadu", "prosince",
    };
    std::array<std::string, 7> WeekdayNames = {
        // Sunday first, as std::tm::tm_wday
        "Neděle", "Pondělí", "Úterý", "Středa", "Čtvrtek", "Pátek", "Sobota",
    };

    // Puts every table back to its Czech defaults.
    void reset() { *this = NameTables{}; }
};

}  // namespace common
