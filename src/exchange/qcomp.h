// The question asked when dives come from another dive computer than the logbook's.
#pragma once

class QWidget;

class qcomp {
public:
};
