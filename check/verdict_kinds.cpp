// What each kind of verdict is, from its one line in check/verdict_kinds.def: its name, its room
// and its record.
#include "check/verdicts.h"

// The .def file is included inside the switch with VERDICT defined as one case, so a line added
// there gets its case here. The macro is undefined afterwards because the next functions give it
// another body.
const wchar_t* KindName(VerdictKind kind) {
  switch (kind) {
#define VERDICT(kind, room, record) \
  case VerdictKind::kind: return L## #kind;
#include "check/verdict_kinds.def"
#undef VERDICT
  }
  return L"";
}

CheckRoom RoomOf(VerdictKind kind) {
  switch (kind) {
#define VERDICT(kind, room, record) \
  case VerdictKind::kind: return CheckRoom::room;
#include "check/verdict_kinds.def"
#undef VERDICT
  }
  return CheckRoom::Folder;
}

VerdictRecord EmptyRecordOf(VerdictKind kind) {
  switch (kind) {
// The variant must hold the kind's own record type, even with no facts, or RecordIn's std::get
// would throw.
#define VERDICT(kind, room, record) \
  case VerdictKind::kind: return record{};
#include "check/verdict_kinds.def"
#undef VERDICT
  }
  return NoRecord{};
}

// std::get_if gives null when the variant holds another record, so a verdict of such a kind yields
// an empty SettingSource.
SettingSource LineCited(const Verdict& v) {
  if (const auto* line = std::get_if<SettingsLineFound>(&v.record)) return line->line;
  if (const auto* cause = std::get_if<CopyCause>(&v.record)) return cause->line;
  return {};
}

// The braces fill LoaderLooks in the order its fields are declared.
LoaderLooks LooksOf(const std::wstring& loader, LoaderKind kind, const LoaderSettings& settings) {
  return {loader, FoldersSearched(kind, settings), kind == LoaderKind::Classic && settings.classicExclusive == 0};
}

std::vector<LoaderLooks> LooksOf(const std::vector<FoundLoader>& loaders) {
  std::vector<LoaderLooks> looks;
  for (const FoundLoader& loader : loaders) looks.push_back(LooksOf(loader.name, loader.kind, loader.settings));
  // With no loader found, the folders every known kind searches.
  if (looks.empty()) looks.push_back(LooksOf(L"", LoaderKind::Other, LoaderSettings{}));
  return looks;
}
