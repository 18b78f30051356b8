#pragma once

#include <QString>

// The names of the menu commands: each menu item carries one as its object name, and the handler tables
// of the windows and of the application are keyed by them.
namespace CommandName {
inline constexpr QLatin1StringView FileOpen{"FileOpen"};
inline constexpr QLatin1StringView FileSaveAs{"FileSaveAs"};
inline constexpr QLatin1StringView FilePrintSelectedBooks{"FilePrintSelectedBooks"};
inline constexpr QLatin1StringView FilePrintListofBooks{"FilePrintListofBooks"};
inline constexpr QLatin1StringView FilePrintHelp{"FilePrintHelp"};
inline constexpr QLatin1StringView FileQuit{"FileQuit"};
inline constexpr QLatin1StringView EditUndo{"EditUndo"};
inline constexpr QLatin1StringView EditCut{"EditCut"};
inline constexpr QLatin1StringView EditCopy{"EditCopy"};
inline constexpr QLatin1StringView EditPaste{"EditPaste"};
inline constexpr QLatin1StringView EditClear{"EditClear"};
inline constexpr QLatin1StringView EditSelectAll{"EditSelectAll"};
inline constexpr QLatin1StringView CheckforUpdateCheckNow{"CheckforUpdateCheckNow"};
inline constexpr QLatin1StringView HelpShowHelp{"HelpShowHelp"};
inline constexpr QLatin1StringView HelpAboutBox{"HelpAboutBox"};
} // namespace CommandName
