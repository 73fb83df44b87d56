#include "check/verdicts.h"

void JudgeExecutable(const FolderFacts& facts, std::vector<Verdict>* out) {
  const ExecutableFacts& exe = facts.executable;
  auto add = [&](VerdictKind kind, VerdictRank rank, const std::wstring& file = L"gta_sa.exe") {
    out->push_back(MakeVerdict(kind, rank, CheckRoom::Executable, file));
    return &out->back();
  };
  if (exe.isFolder) {
    add(VerdictKind::ExeIsFolder, VerdictRank::Problem);
    return;
  }
  // Only the Steam build's executable stands here (a folder without either is no game folder).
  if (!exe.present) {
    add(VerdictKind::SteamBuild, VerdictRank::Problem, L"gta-sa.exe");
    return;
  }
  if (exe.runsAsAdministrator) add(VerdictKind::RunsAsAdministrator, VerdictRank::Note);
  switch (exe.signature.kind) {
    case ExeSignature::UsBuild: add(VerdictKind::UsBuild, VerdictRank::Ok); break;
    case ExeSignature::NotFound: add(VerdictKind::NoUsSignature, VerdictRank::Problem); break;
    case ExeSignature::Broken: {
      Verdict* v = add(VerdictKind::ExeBroken, VerdictRank::Problem);
      v->exeFault = exe.signature.fault;
      v->damage = exe.signature.damage;
      break;
    }
    case ExeSignature::Unreadable: {
      add(VerdictKind::ExeUnreadable, VerdictRank::Problem)->number = exe.signature.error;
      break;
    }
  }
}
