// The words of the game folder check: every sentence it says, in a player's words, each kind of
// verdict to its sentence and what to do, and the lines around them. Nothing here reads a file
// or judges a fact.
#pragma once

#include <string>
#include <vector>

#include "check/verdicts.h"

struct VerdictWords {
  std::wstring file, what;
  std::wstring todo = L"";  // only for a problem
};
VerdictWords WordsOf(const Verdict& verdict);

// The report's lines of a judged folder, as they are printed, its last lines with them: the line
// to send in where the running game and the rules disagree, and what to do next.
std::vector<std::wstring> ReportLines(const FolderJudgement& judgement);

// The outcome of the whole check in one sentence, as the check's window says it first.
std::wstring OutcomeSentence(const FolderJudgement& judgement);
// What to do first, with the file it is about, when there is something to do ("" when there is not).
std::wstring FirstThingToDo(const FolderJudgement& judgement);

// The check's first line, and the lines of a check that cannot be made.
// given: the folder the player named inside the game folder, when it is not the game folder.
std::wstring CheckingLine(const std::wstring& folder, const std::wstring& given = L"");
// What a console of the program's own says before it waits for Enter.
std::wstring PressEnterLine();
enum class CannotCheck { IsAFile, NoFolder, Unreadable, TooManyFolders, CheckFailed };
std::wstring CannotCheckLine(CannotCheck why, const std::wstring& folder, unsigned long error = 0, const std::wstring& what = L"");

// What a settings file's line does, as a finding says it (file: empty).
VerdictWords SettingsFindingWords(const SettingsFinding& finding);
// A line's text as the report quotes it: at most about 60 characters.
std::wstring QuoteLine(const std::wstring& text);
// The values a key takes, in words, from the plug-in's own table: "0 (off) or 1 (on)", "a whole
// number from 0 to 255". The check, the window and --set say them alike.
std::wstring SettingValuesText(const SettingKey& key);
// The six values, by the plug-in's own table: "Enabled=1, ShowRaceArrow=1, OverrideRedColor=1,
// colour 139, 92, 246". The check and the window's title say them alike.
std::wstring SettingsValuesText(const PluginSettingsRecord& values);
// Why a file cannot be read, in a player's words, with the system's error code.
std::wstring ReadErrorText(unsigned long error);
// A setting's file and line, as the report names it.
std::wstring Where(const SettingSource& source);
// What a DLL or .asi file is when it is no 32-bit DLL, in a player's words: "0 bytes, no DLL at all".
std::wstring WhatTheFileIs(ModuleKind kind, uint64_t size);

