// Qt's own texts (the Yes/No/Cancel buttons, the file, print and colour dialogs) in the program's
// language: the translations Qt ships, installed into the application for the chosen language.
#pragma once

#include <QString>

namespace app {

// Qt's name of the language a language number stands for (as the language files are chosen:
// 1 English, 2 German, 3 French, 4 Spanish, 5 Italian, any other Czech).
QString qtLanguageCode(int languageNumber);

// Replaces the Qt translation in force by the one of languageNumber. False when Qt has none for
// that language (English needs none); Qt's texts are then its built-in English ones.
bool installQtTranslations(int languageNumber);

}  // namespace app
