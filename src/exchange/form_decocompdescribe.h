// The dialog that names a newly registered download plug-in.
#pragma once

class QWidget;

class Form_decocompdescribe {
public:
};
