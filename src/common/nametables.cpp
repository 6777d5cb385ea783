/*
 * Keeps the name tables the program reads as mutable globals. Each one starts as a copy of a fixed
 * default table and may be overwritten elsewhere. resetNameTables copies every default back. The
 * defaults themselves are never written, so a reset always gives the same texts whatever the
 * globals held.
 */
#include "common/nametables.h"

namespace common {

namespace {

// The blanks in front of the alarm, dive-type and activity names are part of the texts: the
// statistics window lines them up on the right (widths 10, 15 and 13 characters).
const std::array<std::string, 7> defaultProfileEventNames = {
    "Výstup",  "Dekomprese",    "Porušení stropu deko.", "Zahájení výstupu",
    "Dýchání", "Chyba přenosu", "Nízká rezerva",
};
const std::string defaultNewDivesGroupName = " Nové ponory";
// Entries 1 and 2 are empty texts.
const std::array<std::string, 6> defaultAlarmNames = {
    "    Výstup", "", "", "Dekomprese", "   Dýchání", "       SOS",
};
// The first two entries are empty texts.
const std::array<std::string, 10> defaultDiveTypeNames = {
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
const std::array<std::string, 13> defaultActivityNames = {
    "   Vyhlídkový", " Klubová akce", "       Výcvik", "   Instruktáž", "       V noci",
    " Speleologiký", "      Pod led", "      Průzkum", "         Vrak", "       V řece",
    "     V proudu", "Fotografování", "         Jiný",
};
const std::array<std::string, 12> defaultMonthNames = {
    "Leden",    "Únor",  "Březen", "Duben", "Květen",   "Červen",
    "Červenec", "Srpen", "Září",   "Říjen", "Listopad", "Prosinec",
};
// Sunday comes first, at index 0.
const std::array<std::string, 7> defaultWeekdayNames = {
    "Neděle", "Pondělí", "Úterý", "Středa", "Čtvrtek", "Pátek", "Sobota",
};

}  // namespace

// Each global has its default's exact type and size, so a reset can assign a whole table at once.
std::array<std::string, 7> ProfileEventNames = defaultProfileEventNames;
std::string NewDivesGroupName = defaultNewDivesGroupName;
std::array<std::string, 6> AlarmNames = defaultAlarmNames;
std::array<std::string, 10> DiveTypeNames = defaultDiveTypeNames;
std::array<std::string, 13> ActivityNames = defaultActivityNames;
std::array<std::string, 12> MonthNames = defaultMonthNames;
std::array<std::string, 7> WeekdayNames = defaultWeekdayNames;

// Assigns all seven globals from their defaults, the group name included, so anything written into
// them before is lost.
void resetNameTables() {
    ProfileEventNames = defaultProfileEventNames;
    NewDivesGroupName = defaultNewDivesGroupName;
    AlarmNames = defaultAlarmNames;
    DiveTypeNames = defaultDiveTypeNames;
    ActivityNames = defaultActivityNames;
    MonthNames = defaultMonthNames;
    WeekdayNames = defaultWeekdayNames;
}

}  // namespace common
