#include "logger/project_remove.h"

#include "logger/drive_path.h"
#include "logger/project_status.h"

namespace logger {
namespace {

/// Deletes `name`; true when it was there (deleted or not). A name that could not be
/// looked at is not taken as there: the numbered files end at it.
bool Delete(const Drive& drive, const std::string& name, std::vector<Leftover>* left) {
  const Removal r = drive.Remove(name);
  if (r != Removal::kAbsent && r != Removal::kDeleted) left->push_back({name, r});
  if (r == Removal::kLeftAlone) return PlainDriveName(name);  // else never looked at
  return r == Removal::kDeleted || r == Removal::kFailed;
}

void DeleteNumbered(const Drive& drive, const std::string& stem, const char* ext,
                    std::vector<Leftover>* left) {
  for (int i = 0; Delete(drive, stem + "_" + std::to_string(i) + ext, left); ++i) {
  }
}

}  // namespace

void RemoveRecording(const Drive& drive, const std::string& r, std::vector<Leftover>* left) {
  Delete(drive, r + ".hdr", left);
  Delete(drive, r + ".act", left);
  for (const char* ext : {".pqr", ".pqw", ".pqf", ".ev", ".evn", ".evf", ".dip", ".swl"})
    DeleteNumbered(drive, r, ext, left);
  for (const char* infix : {"en", "flk", "harm", "io", "unb"}) Delete(drive, r + infix + ".tmp", left);
}

void RemoveProject(const Drive& drive, const std::string& p, std::vector<Leftover>* left) {
  if (ActiveProject(drive) == p) Delete(drive, kLogconfName, left);
  Delete(drive, p + ".tml", left);
  Delete(drive, p + "counter.bin", left);
  DeleteNumbered(drive, p, ".txt", left);
}

}  // namespace logger
