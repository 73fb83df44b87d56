/*
 * Judges the game's executable from the gathered facts, appending to out: a folder or a missing
 * file ends it with one Problem, otherwise the signature decides.
 */
#include "check/verdicts.h"

void JudgeExecutable(const FolderFacts& facts, std::vector<Verdict>* out) {
  const ExecutableFacts& exe = facts.executable;
  const std::wstring file = L"gta_sa.exe";
  if (exe.isFolder) {
    out->push_back(Make<VerdictKind::ExeIsFolder>(VerdictRank::Problem, file));
    return;
  }
  // Only the Steam build's executable stands here (a folder without either is no game folder).
  if (!exe.present) {
    out->push_back(Make<VerdictKind::SteamBuild>(VerdictRank::Problem, L"gta-sa.exe"));
    return;
  }
  // Added beside the signature's verdict, not instead of it: a US build run as administrator gives
  // a Note, then an Ok.
  if (exe.runsAsAdministrator) out->push_back(Make<VerdictKind::RunsAsAdministrator>(VerdictRank::Note, file));
  switch (exe.signature.kind) {
    case ExeSignature::UsBuild: out->push_back(Make<VerdictKind::UsBuild>(VerdictRank::Ok, file)); break;
    case ExeSignature::NotFound: out->push_back(Make<VerdictKind::NoUsSignature>(VerdictRank::Problem, file)); break;
    case ExeSignature::Broken:
      // KeepsTheGameFromStarting reads the fault back from this record: any but OtherProcessor
      // means the game will not start.
      out->push_back(Make<VerdictKind::ExeBroken>(VerdictRank::Problem, file, {exe.signature.fault, exe.signature.damage}));
      break;
    case ExeSignature::Unreadable:
      out->push_back(Make<VerdictKind::ExeUnreadable>(VerdictRank::Problem, file, {exe.signature.error}));
      break;
  }
}
