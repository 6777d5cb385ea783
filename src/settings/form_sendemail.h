// The mail composer.
#pragma once

class QWidget;

class Form_sendemail {
public:
};
