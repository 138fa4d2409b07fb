// Qt's own windows (folder chooser, colour picker, page setup and print dialogs, the buttons of
// message boxes) in the program's language, from the translations that Qt ships (Debian's
// qt6-translations-l10n).
#pragma once

namespace platform {

// 0 English: Qt's own texts; 1 French: Qt's French translation. True when Qt speaks the
// language asked for: always for English, for French when the translation could be loaded.
bool UseQtLanguage(int language);

} // namespace platform
