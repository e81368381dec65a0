#pragma once

// Marks a text of the engine that the user reads: a lattice's name, a stage of a run, an
// error. The engine has no Qt and keeps the text in Japanese, the program's source language;
// the desktop program translates it where it shows it (program_texts::EngineText, context
// "engine", one line at a time). lupdate reads ZORVI_TEXT as QT_TRANSLATE_NOOP
// (-tr-function-alias QT_TRANSLATE_NOOP+=ZORVI_TEXT), so every marked text is in the
// translation sources. context is always "engine".
#define ZORVI_TEXT(context, text) text
