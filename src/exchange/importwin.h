// The import report window.
#pragma once

class QWidget;

class importwin {
public:
};
