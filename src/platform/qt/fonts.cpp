/*
 * Turns font description texts into QFonts and back: a text of dot-separated parts gives the point
 * size first, then the face, then any style words. Windows faces are swapped for installed
 * Liberation fonts on the way in, but describeFont writes the family as it stands. So "8.Arial"
 * reads back as "8.Liberation Sans".
 */
#include "platform/qt/fonts.h"

#include <QFontDatabase>
#include <QStringList>

#include "platform/cnumber.h"

namespace platform {

namespace {

// Faces the forms, settings and printouts name (Windows font names) mapped onto fonts a Debian
// desktop has.
QString installedFace(const QString& face) {
    // Compared in lower case, so "ARIAL" and "Arial" map alike; any face not listed passes through
    // unchanged.
    const QString lower = face.toLower();
    if (lower == QLatin1String("ms sans serif") || lower == QLatin1String("arial") ||
        lower == QLatin1String("microsoft sans serif") || lower == QLatin1String("tahoma")) {
        return QStringLiteral("Liberation Sans");
    }
    if (lower == QLatin1String("times new roman")) return QStringLiteral("Liberation Serif");
    if (lower == QLatin1String("courier new") || lower == QLatin1String("courier")) {
        return QStringLiteral("Liberation Mono");
    }
    return face;
}

}  // namespace

QFont fontFromDescription(const std::string& description) {
    const QString text = QString::fromStdString(description);
    // An empty text and "SystemFixed" (in any case) both give the system's fixed-pitch font at 10
    // points.
    if (text.isEmpty() || text.compare(QLatin1String("SystemFixed"), Qt::CaseInsensitive) == 0) {
        QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        fixed.setPointSize(10);
        return fixed;
    }
    // "14.Arial.Italic.CharSet=238" splits into 14, Arial, Italic and CharSet=238; the last part
    // matches no style word and is skipped.
    const QStringList parts = text.split(QLatin1Char('.'));
    QFont font;
    const int points = parseAtoi(parts.value(0).toStdString());
    // A size that does not parse above zero leaves QFont's default size.
    if (points > 0) font.setPointSize(points);
    if (parts.size() > 1) font.setFamily(installedFace(parts.value(1).trimmed()));
    for (int i = 2; i < parts.size(); ++i) {
        const QString part = parts[i].trimmed();
        if (part.compare(QLatin1String("Italic"), Qt::CaseInsensitive) == 0)
            font.setItalic(true);
        else if (part.compare(QLatin1String("Underline"), Qt::CaseInsensitive) == 0)
            font.setUnderline(true);
        else if (part.compare(QLatin1String("Strikeout"), Qt::CaseInsensitive) == 0)
            font.setStrikeOut(true);
        else if (part.compare(QLatin1String("Bold"), Qt::CaseInsensitive) == 0)
            font.setBold(true);
        else if (part.startsWith(QLatin1String("Weight="), Qt::CaseInsensitive)) {
            // Parts apply in order, so "Bold.Weight=400" ends not bold; 600 or more turns bold on.
            font.setBold(parseAtoi(part.mid(7).toStdString()) >= 600);
        }
    }
    return font;
}

std::string describeFont(const QFont& font) {
    std::string text =
        formatInt(font.pointSize() > 0 ? font.pointSize() : 8) + "." + font.family().toStdString();
    if (font.bold()) text += ".Bold";
    if (font.italic()) text += ".Italic";
    if (font.underline()) text += ".Underline";
    if (font.strikeOut()) text += ".Strikeout";
    return text;
}

}  // namespace platform
