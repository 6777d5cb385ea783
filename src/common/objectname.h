// A widget or other object under its design name: the name the tests and the style find it by.
#pragma once

#include <QObject>
#include <QString>
#include <string_view>

namespace common {

template <class Object>
Object* named(Object* object, std::string_view name) {
    object->setObjectName(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    return object;
}

}  // namespace common
